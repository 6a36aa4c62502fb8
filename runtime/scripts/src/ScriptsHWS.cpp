#include <scripts/ScriptsHWS.h>

#include <project/SectionStream.h>
#include <services/SystemMessages.h>

namespace Scripting {

bool ScriptsHWS::Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header)
{
    Project::SectionStream stream(file);
    return m_Tables.Read(stream, header, m_ProjectFile, false);
}

bool ScriptsHWS::Execute(std::uint16_t number, bool alternate, bool*)
{
    const ScriptTables::Layout& layout = m_Tables.GetLayout();
    if (number < (alternate ? layout.alternateCount : layout.mainCount)) {
        SystemMessage::PostError("Script execution is not supported by remote access!");
    }
    return false;
}

bool ScriptsHWS::ExecuteWithParameters(std::uint16_t list, bool, bool*)
{
    const auto& index = m_Tables.ParameterIndex();
    return Execute(list < index.size() ? index[list] : ScriptTables::NoScript, false, nullptr);
}

} // namespace Scripting
