// Free and total space of the volume that holds a path, and the check before a large write.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Utility::FileSystem {

// All three 0 and false on failure.
bool GetDiskFreeSpace(const std::string& directory, uint64_t& freeToCaller, uint64_t& total,
                      uint64_t& totalFree);
// Total bytes of the volume of PathRoot of the path; 0 on failure.
uint64_t GetDriveCapacity(const std::string& path);
// Bytes free to the caller on the volume of the path, or of its nearest existing parent
// directory; 0 on failure.
uint64_t GetFreeSpace(const std::string& path);
// True when that much is free; otherwise posts "Not enough Diskspace available (<kB> kB)".
bool CheckFreeSpace(const std::string& path, uint64_t neededBytes);

} // namespace Tiller::Utility::FileSystem
