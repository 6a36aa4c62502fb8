/*
 * Reads the visualisation records of a binary file into a map keyed by urlPath. Each record has a
 * fixed head, with the offset of the next record, three text lengths and a digest, followed by the
 * three texts. ParseVisuConfig walks this chain until an offset of 0, and ReadVisuConfig loads the
 * file and passes its content on.
 */
#include <webserver/VisuConfig.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace WebInterface {

namespace {

std::uint32_t U32(const std::string& data, std::size_t at)
{
    // Little-endian: the bytes 78 56 34 12 give 0x12345678. The caller has to make sure that four
    // bytes are there.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
}

} // namespace

bool ParseVisuConfig(const std::string& content, VisuMap& visualisations)
{
    std::size_t position = 0;
    for (;;) {
        // position never exceeds the size here, so the subtraction cannot wrap; empty content
        // fails at once.
        if (content.size() - position < VisuRecordHeadSize) {
            return false;
        }
        const std::uint32_t next = U32(content, position);
        const std::uint32_t nameLength = U32(content, position + 4);
        const std::uint32_t groupLength = U32(content, position + 8);
        const std::uint32_t pathLength = U32(content, position + 12);
        if (nameLength > MaxVisuTextLength || groupLength > MaxVisuTextLength ||
            pathLength > MaxVisuTextLength) {
            return false;
        }
        const std::size_t texts = position + VisuRecordHeadSize;
        const std::size_t end = texts + nameLength + groupLength + pathLength;
        if (end > content.size()) {
            return false;
        }
        VisuConfig visu;
        visu.name = content.substr(texts, nameLength);
        visu.group = content.substr(texts + nameLength, groupLength);
        visu.urlPath = content.substr(texts + nameLength + groupLength, pathLength);
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(position + 16), 20,
                    visu.passwordDigest.begin());
        visu.authenticationRequired =
            std::any_of(visu.passwordDigest.begin(), visu.passwordDigest.end(),
                        [](std::uint8_t b) { return b != 0; });
        // A later record with the same urlPath replaces the earlier one.
        visualisations[visu.urlPath] = visu;
        if (next == 0) {
            return true;
        }
        // A chain that points back or outside would loop for ever or read past the end.
        if (next < end || next >= content.size()) {
            return false;
        }
        position = next;
    }
}

bool ReadVisuConfig(const std::string& path, VisuMap& visualisations)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return false;
    }
    // Offsets in the records count from after the byte order mark, so it has to go first.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        content.erase(0, 3);
    }
    // A parse that fails midway may already have filled in some records; the local map keeps them
    // from the caller.
    VisuMap read;
    if (!ParseVisuConfig(content, read)) {
        return false;
    }
    visualisations = std::move(read);
    return true;
}

} // namespace WebInterface
