#include "util/FileSystem.h"

#include <platform/TempDirectory.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace Tiller::Utility {
namespace {

using FileSystem::FileAccess;
using FileSystem::FileDisposition;

constexpr size_t MaxListDirectoryLength = 256;
constexpr size_t MaxTempPathLength = 4096;

int OpenFlags(FileAccess access, FileDisposition disposition)
{
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (disposition) {
    case FileDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileDisposition::OpenExisting:
        break;
    case FileDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case FileDisposition::TruncateExisting:
        flags |= O_TRUNC;
        break;
    }
    return flags;
}

void CloseDescriptor(intptr_t fd)
{
    close(static_cast<int>(fd));
}

// Any entry at the path, a link included whether or not its target exists.
bool FileExists(const std::string& path)
{
    struct stat info
    {
    };
    return lstat(path.c_str(), &info) == 0;
}

bool IsDriveLetterPath(const std::string& path)
{
    if (path.size() < 2 || path[1] != ':') {
        return false;
    }
    const char c = path[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The path itself when it can be opened, else its nearest existing parent ("/" at the latest).
int OpenNearestExisting(std::string path)
{
    for (;;) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || path == "/") {
            return fd;
        }
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        const size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

} // namespace

namespace FileSystem {

ScopedHandle CreateFile(const std::string& path, FileAccess access, FileDisposition disposition)
{
    int fd;
    do {
        fd = open(path.c_str(), OpenFlags(access, disposition), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return {};
    }
    return ScopedHandle(fd, CloseDescriptor);
}

bool DeleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool PathExists(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0;
}

bool ListFiles(const std::string& directory, std::vector<std::string>& names)
{
    if (directory.size() > MaxListDirectoryLength) {
        return false;
    }
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) {
        return false;
    }
    names.emplace_back(".");
    names.emplace_back("..");
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    return true;
}

bool FlushVolume(const std::string& path)
{
    if (IsDriveLetterPath(path)) {
        sync();
        return true;
    }
    if (path.empty() || path.front() != '/') {
        return false;
    }
    int fd = OpenNearestExisting(path);
    if (fd < 0) {
        return false;
    }
    const bool flushed = syncfs(fd) == 0;
    close(fd);
    return flushed;
}

FILE* OpenStdioFile(const std::string& path, const std::string& mode)
{
    std::string closeOnExec = mode;
    if (closeOnExec.find('e') == std::string::npos) {
        closeOnExec += 'e';
    }
    return std::fopen(path.c_str(), closeOnExec.c_str());
}

} // namespace FileSystem

std::string TmpDirPath()
{
    std::string path = Platform::TempDirectory();
    if (path.size() > MaxTempPathLength) {
        throw std::runtime_error("TmpDirPath: length too large");
    }
    return path;
}

namespace BinaryFile {

void Open(std::fstream& stream, const std::string& path, std::ios_base::openmode mode)
{
    stream.open(path, mode);
}

bool CreateNew(std::fstream& stream, const std::string& path, std::ios_base::openmode mode)
{
    if (FileExists(path)) {
        return false;
    }
    Open(stream, path, mode);
    return true;
}

} // namespace BinaryFile

} // namespace Tiller::Utility
