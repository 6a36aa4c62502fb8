// The script service of a web-server process: it knows the id map and the parameter lists, so
// that callers can name scripts, but runs none of them.
#pragma once

#include <scripts/ScriptTables.h>
#include <scripts/ScriptsAbs.h>

#include <string>

namespace Scripting {

class ScriptsHWS : public ScriptsAbs
{
public:
    explicit ScriptsHWS(std::string projectFile) : m_ProjectFile(std::move(projectFile)) {}

    bool Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header) override;
    // A script of the table posts "Script execution is not supported by remote access!"; an
    // unknown number is refused quietly. False in every case.
    bool Execute(std::uint16_t number, bool alternate, bool* screenChanged) override;
    bool RunCyclicScripts() override { return false; }
    bool ExecuteWithParameters(std::uint16_t list, bool alternate, bool* screenChanged) override;
    std::uint16_t MapScriptId(std::uint16_t externalId) const override
    {
        return m_Tables.MapScriptId(externalId);
    }
    bool HasScript(std::uint16_t) const override { return false; }

private:
    std::string m_ProjectFile;
    ScriptTables m_Tables;
};

} // namespace Scripting
