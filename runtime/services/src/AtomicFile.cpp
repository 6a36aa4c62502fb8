#include "services/AtomicFile.h"

#include <util/FileSystem.h>

#include <platform/StaleTemporaries.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Tiller::Utility::FileSystem {
namespace {

bool WriteAll(int fd, const std::string& content)
{
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t put = write(fd, content.data() + written, content.size() - written);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int CreateTemporaryFor(const std::string& path, unsigned mode, std::string& temporary)
{
    return Platform::CreateLockedTemporary(path + ".tmp", mode, temporary);
}

void RemoveStaleTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    Platform::RemoveStaleTemporaries(
        path, (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp");
}

bool WriteFileAtomically(const std::string& path, const std::string& content, unsigned newMode)
{
    if (path.empty() || path.back() == '/') {
        return false;
    }
    auto mode = static_cast<mode_t>(newMode & 07777);
    struct stat existing
    {
    };
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return false;
        }
        mode = existing.st_mode & 07777;
    }
    std::string temporary;
    const int fd = CreateTemporaryFor(path, mode, temporary);
    if (fd < 0) {
        return false;
    }
    // Renamed while its lock is still held: a clean-up never takes a temporary that is in use.
    const bool renamed =
        WriteAll(fd, content) && fsync(fd) == 0 && rename(temporary.c_str(), path.c_str()) == 0;
    if (!renamed) {
        unlink(temporary.c_str());
    }
    close(fd);
    if (!renamed) {
        return false;
    }
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace Tiller::Utility::FileSystem
