#include "services/FileOperations.h"

#include "services/AtomicFile.h"
#include "services/DateTime.h"
#include "services/DirectoryListing.h"
#include "services/PathMapper.h"
#include "services/Paths.h"
#include "services/SystemMessages.h"
#include "services/TextHelpers.h"

#include <util/FileSystem.h>
#include <util/TcpProbe.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Tiller::Utility::FileSystem {
namespace {

constexpr uint16_t SmbPort = 445;
constexpr int64_t UnixEpochIn1601Ms = 11644473600000;

std::string Native(const std::string& path)
{
    return PathMapper::Instance()->Resolve(path);
}

bool StatNative(const std::string& native, struct stat& info)
{
    return !native.empty() && stat(native.c_str(), &info) == 0;
}

bool CopyContent(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        ssize_t written = 0;
        while (written < got) {
            const ssize_t put = write(to, buffer + written, static_cast<size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            written += put;
        }
    }
}

} // namespace

bool IsDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return StatNative(Native(path), info) && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info
    {
    };
    return StatNative(Native(path), info);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return StatNative(Native(a), first) && StatNative(Native(b), second) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CreateDirectory(const std::string& path)
{
    const std::string native = Native(path);
    if (native.empty()) {
        return false;
    }
    if (mkdir(native.c_str(), 0777) == 0) {
        return true;
    }
    // Another process may have made it meanwhile.
    struct stat info
    {
    };
    return errno == EEXIST && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectories(const std::string& path)
{
    if (path.empty() || IsDirectory(path)) {
        return true;
    }
    std::string trimmed = path;
    if (trimmed.back() == '/' || trimmed.back() == '\\') {
        trimmed.pop_back();
    }
    const size_t last = trimmed.find_last_of("/\\");
    if (last != std::string::npos && last > 0 && !CreateDirectories(trimmed.substr(0, last))) {
        return false;
    }
    return CreateDirectory(trimmed);
}

bool CreatePath(const std::string& path)
{
    return CreateDirectories(AbsolutePath(path));
}

bool CreatePathUnder(const std::string& directory, const std::string& prefix,
                     const std::string& base)
{
    std::string path = prefix + Text::WithTrailingSlash(directory);
    if (path.empty()) {
        return true;
    }
    if (!IsAbsolutePath(path)) {
        path = Text::WithTrailingSlash(base) + path;
    }
    return CreatePath(path);
}

bool CopyFile(const std::string& source, const std::string& target)
{
    const std::string from = Native(source);
    const std::string to = Native(target);
    struct stat info
    {
    };
    if (!StatNative(from, info) || S_ISDIR(info.st_mode) || to.empty()) {
        return false;
    }
    if (IsSameFile(source, target)) {
        return true;
    }
    struct stat existing
    {
    };
    if (stat(to.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return false;
    }
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    std::string temporary;
    const int out = CreateTemporaryFor(to, info.st_mode & 07777, temporary);
    if (out < 0) {
        close(in);
        return false;
    }
    // Synced before the rename, so that a power loss leaves the old target or the whole copy.
    const bool renamed =
        CopyContent(in, out) && fsync(out) == 0 && rename(temporary.c_str(), to.c_str()) == 0;
    close(in);
    if (!renamed) {
        unlink(temporary.c_str());
    }
    close(out);
    if (!renamed) {
        return false;
    }
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

bool CopyFileCreatingPath(const std::string& source, const std::string& target)
{
    if (!FileExists(source)) {
        return false;
    }
    if (IsSameFile(source, target)) {
        return true;
    }
    const std::string directory = DirectoryOf(target);
    if (!CreatePathUnder(directory, "", "")) {
        SystemMessage::PostError("Cannot create path '" + directory + "'!",
                                 SystemMessage::Action::Continue);
        return false;
    }
    return CopyFile(source, target);
}

bool MoveFile(const std::string& source, const std::string& target)
{
    if (IsSameFile(source, target)) {
        return true;
    }
    return CopyFileCreatingPath(source, target) && RemoveFile(source);
}

bool RemoveFile(const std::string& path)
{
    const std::string resolved = ResolvePath(path);
    const size_t last = resolved.rfind('/');
    if (last == std::string::npos || last + 1 >= resolved.size()) {
        return false;
    }
    DirectoryListing listing;
    return listing.Open(DirectoryOf(resolved)) && listing.DeleteFile(resolved.substr(last + 1));
}

void CreateEmptyFile(const std::string& path)
{
    const std::string native = Native(path);
    if (!native.empty()) {
        CreateFile(native, FileAccess::Write, FileDisposition::CreateAlways);
    }
}

int64_t FileSize(const std::string& path)
{
    const std::string native = Native(path);
    struct stat info
    {
    };
    if (!StatNative(native, info) || S_ISDIR(info.st_mode)) {
        return -1;
    }
    ScopedHandle file = CreateFile(native, FileAccess::Read, FileDisposition::OpenExisting);
    if (!file.IsValid()) {
        return -1;
    }
    const off_t end = lseek(static_cast<int>(file.Get()), 0, SEEK_END);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

bool GetModificationTime(const std::string& path, DateTime& time)
{
    const std::string native = Native(path);
    ScopedHandle file = native.empty()
                            ? ScopedHandle()
                            : CreateFile(native, FileAccess::Read, FileDisposition::OpenExisting);
    struct stat info
    {
    };
    if (!file.IsValid() || fstat(static_cast<int>(file.Get()), &info) != 0) {
        return false;
    }
    DateTime::FromFileTimeMs(static_cast<int64_t>(info.st_mtime) * 1000 + UnixEpochIn1601Ms, true,
                             time);
    return true;
}

bool IsNetworkShareReachable(const std::string& path, uint32_t timeoutMs)
{
    if (!IsUncPath(path)) {
        return false;
    }
    const size_t hostEnd = path.find_first_of("/\\", 2);
    const std::string host =
        path.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2);
    TcpProbe probe(SmbPort, timeoutMs);
    const bool reached = probe.Connect(host);
    probe.Close();
    return reached;
}

bool IsPathReachable(const std::string& path, uint32_t timeoutMs)
{
    if (IsUncPath(path)) {
        return IsNetworkShareReachable(path, timeoutMs);
    }
    // Rooted paths are the normal form here; on Windows a rooted path without a drive is not.
    return CreateDirectories(AbsolutePath(path));
}

} // namespace Tiller::Utility::FileSystem
