#include <platform/StaleTemporaries.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Platform {
namespace {

// The writer's process id in "<prefix><pid>-<rest>", or 0 when the name is not of that form.
long WriterOf(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    std::size_t at = prefix.size();
    long pid = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 1000000000L) {
        pid = pid * 10 + (name[at] - '0');
        ++at;
    }
    if (at == prefix.size() || at + 1 >= name.size() || name[at] != '-') {
        return 0;
    }
    return pid;
}

bool Runs(long pid)
{
    // EPERM: it runs as another user.
    return pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

int RemoveStaleTemporaries(const std::string& target, const std::string& prefix)
{
    if (prefix.empty() || prefix.find('/') != std::string::npos) {
        return 0;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const long pid = WriterOf(name, prefix);
        if (pid <= 0 || Runs(pid)) {
            continue;
        }
        const std::string stale = folder + name;
        struct stat info
        {
        };
        if (lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            unlink(stale.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}

} // namespace Platform
