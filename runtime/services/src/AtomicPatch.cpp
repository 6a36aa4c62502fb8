#include "services/AtomicPatch.h"

#include "services/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Tiller::Utility::FileSystem {
namespace {

bool CopyAll(int in, int out, uint64_t size)
{
    loff_t from = 0;
    loff_t to = 0;
    while (static_cast<uint64_t>(from) < size) {
        const ssize_t moved = copy_file_range(in, &from, out, &to, size - from, 0);
        if (moved > 0) {
            continue;
        }
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL) {
            break;
        }
        return false;
    }
    // Some file systems refuse the in-kernel copy: the rest goes through a buffer.
    std::vector<char> buffer(1 << 16);
    while (static_cast<uint64_t>(from) < size) {
        const ssize_t got = pread(in, buffer.data(), buffer.size(), from);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = pwrite(out, buffer.data() + done, got - done, from + done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += put;
        }
        from += got;
    }
    return true;
}

bool PutAt(int fd, uint64_t offset, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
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

bool PatchFileAtomically(const std::string& path, uint64_t offset, const std::string& bytes)
{
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat info
    {
    };
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode) ||
        offset + bytes.size() > static_cast<uint64_t>(info.st_size)) {
        close(in);
        return false;
    }
    std::string temporary;
    const int out = CreateTemporaryFor(path, info.st_mode & 07777, temporary);
    if (out < 0) {
        close(in);
        return false;
    }
    const bool renamed = CopyAll(in, out, static_cast<uint64_t>(info.st_size)) &&
                         PutAt(out, offset, bytes) && fsync(out) == 0 &&
                         rename(temporary.c_str(), path.c_str()) == 0;
    close(in);
    if (!renamed) {
        unlink(temporary.c_str());
    }
    close(out);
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
