// Reads the tag rows section ("data cells") and the address-area names of the project file.
#pragma once

#include <plc/TagRow.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Plc {

class TagRowReader
{
public:
    // count rows from offset (header fields 272 and 276).
    TagRowReader(Project::SectionStream& stream, std::uint32_t offset, std::uint32_t count)
        : m_Stream(stream), m_Offset(offset), m_Count(count)
    {}

    // False on a short read, or when the rows cannot all lie inside the file; the rows read
    // before stay in the list. The caller posts "Wrong file structure (data cells)".
    bool ReadAll(std::vector<TagRow>& rows);

private:
    bool ReadRow(std::vector<TagRow>& rows);
    bool ReadElementDescriptions(std::uint16_t count, std::vector<ElementDescription>& elements);

    Project::SectionStream& m_Stream;
    std::uint32_t m_Offset;
    std::uint32_t m_Count;
};

// The tag rows that the header names (count at 272, offset at 276); false after posting
// "Wrong file structure (data cells)", and the project cannot be used.
bool ReadProjectTagRows(Project::SectionStream& stream, const Project::ProjectHeader& header,
                        std::vector<TagRow>& rows);
// The area names that the header names (table at 496, count at 500); damaged names are left out.
std::vector<std::string> ReadProjectAreaNames(Project::SectionStream& stream,
                                              const Project::ProjectHeader& header);

// The names that numeric tag addresses refer to by an 8-bit area number.
class AddressAreaNames
{
public:
    // False with the names read so far when the table or a name cannot be read; the loader goes
    // on without the rest.
    bool Read(Project::SectionStream& stream, std::uint32_t tableOffset, std::uint8_t count);

    const std::vector<std::string>& Names() const { return m_Names; }
    std::vector<std::string>& Names() { return m_Names; }

private:
    std::vector<std::string> m_Names;
};

} // namespace Plc
