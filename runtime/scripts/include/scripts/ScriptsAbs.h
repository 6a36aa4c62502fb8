// The script service as the runtime sees it: the project's script tables and the calls into
// them. Scripts runs them; ScriptsHWS (a web-server process) refuses to.
#pragma once

#include <cstdint>

namespace Project {
class ProjectHeader;
}
namespace Tiller::Utility {
class TextFile;
}

namespace Scripting {

class ScriptsAbs
{
public:
    virtual ~ScriptsAbs() = default;

    // Reads the script area; false (message 2 posted) when it does not fit the file.
    virtual bool Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header) = 0;
    virtual bool Execute(std::uint16_t number, bool alternate, bool* screenChanged) = 0;
    virtual bool RunCyclicScripts() = 0;
    virtual bool ExecuteWithParameters(std::uint16_t list, bool alternate, bool* screenChanged) = 0;
    // 0xFFFF for an id that is not in the id map.
    virtual std::uint16_t MapScriptId(std::uint16_t externalId) const = 0;
    virtual bool HasScript(std::uint16_t number) const = 0;
};

} // namespace Scripting
