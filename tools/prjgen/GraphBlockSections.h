// The graph block section of a project description: each definition record with its tag
// entries, as prjgen writes them and prjdump reads them back.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace PrjTools {

struct GraphTriggerDescription
{
    uint32_t tag = 0xFFFFFFFF;
    uint32_t value = 0;
    uint8_t op = 0;
};

struct GraphTagDescription
{
    uint32_t tag = 0;
    uint32_t label = 0xFFFFFFFF;
};

// The fields of one definition record; the tag count is the number of tags.
struct GraphBlockDescription
{
    uint16_t id = 0;
    uint8_t optionsA = 0;
    uint32_t samples = 0;
    uint32_t period = 1;
    GraphTriggerDescription start;
    GraphTriggerDescription stop;
    uint16_t stopDelay = 0;
    uint16_t confirmSaveAs = 0xFFFF;
    uint16_t confirmLoad = 0xFFFF;
    uint16_t confirmDelete = 0xFFFF;
    uint16_t confirmSave = 0xFFFF;
    uint8_t optionsB = 0;
    uint16_t archiveFiles = 0;
    uint32_t directoryText = 0xFFFFFFFF;
    uint32_t templateText = 0xFFFFFFFF;
    uint32_t thirdText = 0xFFFFFFFF;
    std::vector<GraphTagDescription> tags;
};

// Throws std::runtime_error with a reason for a value out of range.
void ParseGraphBlocks(const boost::property_tree::ptree& node,
                      std::vector<GraphBlockDescription>& blocks);
boost::property_tree::ptree GraphBlocksTree(const std::vector<GraphBlockDescription>& blocks);

// The section as it lies in the file: 68-byte records, each followed by its 8-byte tag entries.
std::vector<uint8_t> BuildGraphBlockSection(const std::vector<GraphBlockDescription>& blocks);

// Reads them back from the header's count and offset; false when they do not lie in the file.
bool ReadGraphBlockSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                           std::vector<GraphBlockDescription>& blocks);

} // namespace PrjTools
