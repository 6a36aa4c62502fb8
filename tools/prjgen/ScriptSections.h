// The script area of a project description ("scripts"): the four script tables with their code
// as script text (assembled by the script assembler), names, tag lists, the cyclic-script tags,
// the id map, the parameter lists and the number of time-trigger slots.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
}

namespace PrjTools {

struct ScriptDescription
{
    // The project text id of the script's name.
    uint32_t name = 0;
    std::vector<uint8_t> code;
    // Main and alternate scripts only: the tags read before a run.
    std::vector<uint32_t> tags;
};

struct ScriptParameterDescription
{
    uint32_t parameter = 0;
    uint32_t argument = 0;
    uint32_t writeBack = 0;
};

struct ScriptParameterList
{
    uint16_t script = 0;
    std::vector<ScriptParameterDescription> entries;
};

struct ScriptSections
{
    bool present = false;
    std::vector<ScriptDescription> cyclic;
    std::vector<ScriptDescription> resident;
    std::vector<ScriptDescription> main;
    std::vector<ScriptDescription> alternate;
    std::vector<uint32_t> cyclicTags;
    // External id → main-table script number.
    std::vector<std::pair<uint16_t, uint16_t>> idMap;
    std::vector<ScriptParameterList> parameterLists;
    uint16_t slots = 0;
};

// Throws std::runtime_error with a reason for a value out of range or a script that does not
// assemble ("scripts.main[0]: line 2: ...").
void ParseScriptSections(const boost::property_tree::ptree& node, ScriptSections& scripts);

// Appends the script area to the file's bytes and points the header at it.
void AppendScriptSections(const ScriptSections& scripts, std::vector<uint8_t>& file,
                          Project::ProjectHeader& header);

} // namespace PrjTools
