// Sizes and deletion of whole directory trees.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Utility::FileSystem {

// Bytes of the entries that match the pattern, with the matching sub-directories summed the
// same way. Linked directories are not entered.
uint64_t DirectorySize(const std::string& directory, const std::string& pattern);

// Deletes the files of the directory and, with recursive, its sub-directories, then the
// directory itself unless a sub-directory stayed. Names that begin with "." are left alone (so
// a directory holding one stays). Links are removed, never followed. 0, or the errno of the
// first failure, where it stops.
int DeleteDirectoryTree(const std::string& directory, bool recursive);

} // namespace Tiller::Utility::FileSystem
