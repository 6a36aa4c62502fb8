// The system-message section of a project description ("systemMessages"): how many seconds a
// message banner stays, and per message number the tag it sets and its flags. A project written
// without one gets the defaults, so that its messages stay long enough to be read.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace PrjTools {

struct SystemMessageEntryDescription
{
    int32_t tag = -1;
    // Bit 0 history record, bit 1 the value set, bit 2 history kind, bit 3 message list.
    uint8_t flags = 0;
    bool operator==(const SystemMessageEntryDescription&) const = default;
};

struct SystemMessageSection
{
    static constexpr uint16_t DefaultDisplayTime = 5;

    uint16_t displayTime = DefaultDisplayTime;
    // Index = message number. The reader takes the display time only from a section with
    // entries, so there is always one.
    std::vector<SystemMessageEntryDescription> entries{SystemMessageEntryDescription{}};
    bool operator==(const SystemMessageSection&) const = default;
};

// Throws std::runtime_error with a reason for a value out of range or an empty entry list.
void ParseSystemMessageSection(const boost::property_tree::ptree& node,
                               SystemMessageSection& section);
boost::property_tree::ptree SystemMessageSectionTree(const SystemMessageSection& section);

// Appends the section (display time, an unused word, 8-byte entries) and points the header at it.
void AppendSystemMessageSection(const SystemMessageSection& section, std::vector<uint8_t>& file,
                                Project::ProjectHeader& header);

// Reads it back; a file without the section gives the defaults. False when it does not lie in
// the file.
bool ReadSystemMessageSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                              SystemMessageSection& section);

} // namespace PrjTools
