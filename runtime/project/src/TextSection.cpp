/*
 * Copies the texts of a section into a string map under their ids, and extracts the project name
 * from the place the header gives. The entry table is read as one block first; each entry then
 * leads to its text at an offset of its own.
 */
#include "project/TextSection.h"

#include "project/SectionStream.h"

#include <util/StringMap.h>

#include <cstring>
#include <vector>

namespace Project {

bool TextSection::Read(SectionStream& stream, SectionRef section, Tiller::Utility::StringMap& texts,
                       const std::string& name)
{
    if (section.count == 0) {
        return true;
    }
    if (!stream.FitsRecords(section.offset, section.count, EntrySize)) {
        ReportWrongStructure(name);
        return false;
    }
    std::vector<uint8_t> entries(static_cast<std::size_t>(section.count) * EntrySize);
    if (!stream.ReadAt(section.offset, entries.data(), entries.size())) {
        ReportWrongStructure(name);
        return false;
    }
    std::string text;
    text.reserve(200);
    for (uint32_t i = 0; i < section.count; ++i) {
        const uint8_t* entry = entries.data() + static_cast<std::size_t>(i) * EntrySize;
        const uint32_t id = Le32(entry);
        const uint32_t offset = Le32(entry + 4);
        const uint16_t length = Le16(entry + 8);
        // The stored length is one more than the bytes taken: 6 reads 5. Lengths 0 and 1 both give
        // an empty text, and the test for 0 keeps the subtraction from wrapping.
        const std::size_t bytes = length == 0 ? 0 : length - 1u;
        text.resize(bytes);
        if (bytes != 0 && !stream.ReadAt(offset, text.data(), bytes)) {
            // Texts inserted before the damaged entry stay in the map.
            ReportWrongStructure(name);
            return false;
        }
        texts.Insert(id, text);
    }
    return true;
}

bool ReadProjectName(SectionStream& stream, const ProjectHeader& header, std::string& name)
{
    std::string bytes(header.ProjectNameLength(), '\0');
    if (!bytes.empty() && !stream.ReadAt(header.ProjectNameOffset(), bytes.data(), bytes.size())) {
        ReportWrongStructure("project name");
        return false;
    }
    // Cuts the name at its first zero byte, so padding behind it is dropped.
    name.assign(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
    return true;
}

} // namespace Project
