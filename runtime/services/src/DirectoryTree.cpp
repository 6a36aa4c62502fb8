#include "services/DirectoryTree.h"

#include "services/DirectoryListing.h"
#include "services/PathMapper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace Tiller::Utility::FileSystem {
namespace {

bool IsLink(const std::string& path)
{
    struct stat info
    {
    };
    const std::string native = PathMapper::Instance()->Resolve(path);
    return lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int DeleteNative(const std::string& directory, bool recursive)
{
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) {
        return 0;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    const int listError = errno;
    closedir(listing);
    if (listError != 0) {
        return listError;
    }
    bool subdirectoryStays = false;
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) != 0) {
            return errno;
        }
        if (S_ISDIR(info.st_mode)) {
            if (!recursive) {
                subdirectoryStays = true;
                continue;
            }
            if (const int error = DeleteNative(path, true); error != 0) {
                return error;
            }
            continue;
        }
        if (unlink(path.c_str()) != 0) {
            return errno;
        }
    }
    if (subdirectoryStays) {
        return 0;
    }
    return rmdir(directory.c_str()) == 0 ? 0 : errno;
}

} // namespace

uint64_t DirectorySize(const std::string& directory, const std::string& pattern)
{
    if (directory.empty()) {
        return 0;
    }
    std::string base = directory;
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.back() != '/') {
        base += '/';
    }
    DirectoryListing listing;
    if (!listing.Open(base, {pattern}, true)) {
        return 0;
    }
    uint64_t total = 0;
    for (const DirectoryListing::Entry& entry : listing.GetEntries()) {
        if (!entry.isDirectory) {
            total += entry.size;
        } else if (!IsLink(base + entry.name)) {
            total += DirectorySize(base + entry.name, pattern);
        }
    }
    return total;
}

int DeleteDirectoryTree(const std::string& directory, bool recursive)
{
    std::string native = PathMapper::Instance()->Resolve(directory);
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    if (native.empty()) {
        return 0;
    }
    return DeleteNative(native, recursive);
}

} // namespace Tiller::Utility::FileSystem
