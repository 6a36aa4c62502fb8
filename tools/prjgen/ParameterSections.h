// The parameter entries of a project description ("parameters"): one 60-byte record per entry,
// as prjgen writes them and prjdump reads them back.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace PrjTools {

struct ParameterConditionDescription
{
    uint32_t tag = 0xFFFFFFFF;
    bool state = false;
};

struct ParameterDescription
{
    uint16_t keyboard = 0xFFFF;
    uint8_t display = 0;
    uint32_t valueTag = 0xFFFFFFFF;
    // Up to four of each; the record's count bytes may say more ("lockCount", "hideCount").
    std::vector<ParameterConditionDescription> lock;
    std::vector<ParameterConditionDescription> hide;
    uint8_t lockCount = 0;
    uint8_t hideCount = 0;
    uint16_t format = 0;
    uint32_t id = 0;
    uint32_t description = 0xFFFF;
    uint16_t group = 0;
    uint16_t image = 0;
};

// Throws std::runtime_error with a reason for a value out of range or a fifth condition.
void ParseParameterSection(const boost::property_tree::ptree& node,
                           std::vector<ParameterDescription>& parameters);
boost::property_tree::ptree
ParameterSectionTree(const std::vector<ParameterDescription>& parameters);
std::vector<uint8_t> BuildParameterSection(const std::vector<ParameterDescription>& parameters);
// False when the section named by the header does not lie in the file.
bool ReadParameterSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                          std::vector<ParameterDescription>& parameters);

} // namespace PrjTools
