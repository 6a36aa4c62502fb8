// The visualisations a web daemon serves, read from the project's visu.cnf: a chain of records
// (32-bit little-endian integers, raw texts) that the engineering tool writes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace WebInterface {

struct VisuConfig
{
    std::string name;
    std::string urlPath; // "/" + name of the first path segment, or "/"
    std::string group;
    std::array<std::uint8_t, 20> passwordDigest{};
    bool authenticationRequired = false;
};

// Keyed by URL path.
using VisuMap = std::map<std::string, VisuConfig>;

constexpr std::size_t VisuRecordHeadSize = 36;
constexpr std::uint32_t MaxVisuTextLength = 255;

// False for a file that is missing or damaged: a record cut short, a length above 255, or a
// next-record position that does not lie after its record and inside the file. A leading
// UTF-8 byte-order mark is not counted in the positions.
bool ReadVisuConfig(const std::string& path, VisuMap& visualisations);
bool ParseVisuConfig(const std::string& content, VisuMap& visualisations);

} // namespace WebInterface
