#include <platform/StaleTemporaries.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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

std::string RandomSuffix()
{
    static constexpr char Letters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::array<unsigned char, 12> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    std::string suffix;
    for (unsigned char byte : bytes) {
        suffix += Letters[byte % (sizeof(Letters) - 1)];
    }
    return suffix;
}

// Removes the temporary when it is a dead writer's: a plain file whose lock nobody holds. The
// lock is held while the name goes, so that a writer that has just made the file and not yet
// locked it finds it taken and chooses another name.
bool RemoveIfAbandoned(const std::string& path, long pid)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {
    };
    bool abandoned = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            abandoned = true;
        } else if (errno != EWOULDBLOCK) {
            // No locks on this file system: only the process id is left to go by.
            abandoned = !Runs(pid);
        }
    }
    const bool removed = abandoned && unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

} // namespace

int CreateLockedTemporary(const std::string& stem, unsigned mode, std::string& path)
{
    const std::string start = stem + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = start + RandomSuffix();
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                            static_cast<mode_t>(mode & 07777));
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // A start-up clean-up may have taken the unlocked file in the moment between open and
        // flock: it holds the lock or has removed the name, and another name is taken.
        struct stat info
        {
        };
        if ((flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && fstat(fd, &info) == 0 &&
            info.st_nlink > 0) {
            return fd;
        }
        close(fd);
    }
    path.clear();
    errno = EEXIST;
    return -1;
}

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
        if (pid <= 0) {
            continue;
        }
        if (RemoveIfAbandoned(folder + name, pid)) {
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}

} // namespace Platform
