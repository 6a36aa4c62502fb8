#include "services/DiskSpace.h"

#include "services/FileOperations.h"
#include "services/PathMapper.h"
#include "services/Paths.h"
#include "services/SystemMessages.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace Tiller::Utility::FileSystem {

bool GetDiskFreeSpace(const std::string& directory, uint64_t& freeToCaller, uint64_t& total,
                      uint64_t& totalFree)
{
    freeToCaller = total = totalFree = 0;
    const std::string native = PathMapper::Instance()->Resolve(directory);
    struct statvfs info
    {
    };
    if (native.empty() || statvfs(native.c_str(), &info) != 0) {
        return false;
    }
    freeToCaller = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    total = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    totalFree = static_cast<uint64_t>(info.f_bfree) * info.f_frsize;
    return true;
}

uint64_t GetDriveCapacity(const std::string& path)
{
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
    GetDiskFreeSpace(PathRoot(path), freeToCaller, total, totalFree);
    return total;
}

uint64_t GetFreeSpace(const std::string& path)
{
    std::string existing = path;
    std::replace(existing.begin(), existing.end(), '\\', '/');
    while (!IsDirectory(existing)) {
        const size_t last = existing.rfind('/');
        if (last == std::string::npos) {
            break;
        }
        if (last == 0) {
            existing = "/";
            break;
        }
        existing.erase(last);
    }
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
    GetDiskFreeSpace(existing, freeToCaller, total, totalFree);
    return freeToCaller;
}

bool CheckFreeSpace(const std::string& path, uint64_t neededBytes)
{
    if (GetFreeSpace(path) >= neededBytes) {
        return true;
    }
    SystemMessage::PostDiskSpaceLow(static_cast<int>(static_cast<uint32_t>(neededBytes / 1024)),
                                    SystemMessage::Action::Continue);
    return false;
}

} // namespace Tiller::Utility::FileSystem
