// The bytes of a project image that a browser asks for: the name is confined to the project's
// image folder, and files above the size limit are not read (the browser gets "not available").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WebInterface {

constexpr uint64_t MaxImageFileSize = 32ull * 1024 * 1024;

// Empty when the name leaves the folder, the file is missing, empty, larger than the limit or
// cannot be read whole (an Error line with the system's error number).
std::optional<std::vector<uint8_t>> ReadProjectImage(const std::string& imageFolder,
                                                     const std::string& fileName,
                                                     uint64_t limit = MaxImageFileSize);

} // namespace WebInterface
