// Changing a few bytes of a large file so that a power loss or a kill leaves either the old or
// the new content, never a mix.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Utility::FileSystem {

// Copies the file into a temporary file in the same folder, puts the bytes at the offset there,
// syncs it, renames it over the path and syncs the folder. The bytes must lie inside the file.
// False, with the old file untouched and the temporary file removed, on any failure.
bool PatchFileAtomically(const std::string& path, uint64_t offset, const std::string& bytes);

} // namespace Tiller::Utility::FileSystem
