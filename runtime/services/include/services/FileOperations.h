// Directory chains, copying, moving and deleting files, sizes and reachability of targets.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Utility {
class DateTime;
}

namespace Tiller::Utility::FileSystem {

// Every path goes through the path mapper: drive letters, UNC names and "\\" are accepted, and
// an existing name is found whatever its letter case.

bool IsDirectory(const std::string& path);
// A file or a directory.
bool FileExists(const std::string& path);
// Both exist and are one file (same device and inode), whatever their names.
bool IsSameFile(const std::string& a, const std::string& b);

// One level.
bool CreateDirectory(const std::string& path);
// Every missing directory of the path; true when it exists or the path is empty.
bool CreateDirectories(const std::string& path);
// CreateDirectories of AbsolutePath of the path.
bool CreatePath(const std::string& path);
// prefix + the directory, put below base when it is not absolute, then CreatePath; an empty
// result is true.
bool CreatePathUnder(const std::string& directory, const std::string& prefix,
                     const std::string& base);

// Replaces an existing target as a whole (a reader never sees half a copy); a source and target
// that are one file succeed without copying.
bool CopyFile(const std::string& source, const std::string& target);
// Creates the target's directory first; posts "Cannot create path '<dir>'!" when it cannot.
bool CopyFileCreatingPath(const std::string& source, const std::string& target);
// Copy, then remove the source.
bool MoveFile(const std::string& source, const std::string& target);
bool RemoveFile(const std::string& path);
// Creates or empties the file; failures are ignored.
void CreateEmptyFile(const std::string& path);
// -1 for a directory or a file that cannot be opened.
int64_t FileSize(const std::string& path);
// The last-write time in local time, whole seconds; false when the file cannot be opened.
bool GetModificationTime(const std::string& path, DateTime& time);

// A TCP connection to port 445 of the host of a UNC path, within the time-out.
bool IsNetworkShareReachable(const std::string& path, uint32_t timeoutMs);
// UNC paths: IsNetworkShareReachable; others: their directories exist or can be created.
bool IsPathReachable(const std::string& path, uint32_t timeoutMs);

} // namespace Tiller::Utility::FileSystem
