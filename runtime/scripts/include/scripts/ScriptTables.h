// The script area of the project file: the four script tables, the id map, the parameter lists
// and the code that cyclic and resident scripts keep in memory. Every count, length and offset
// is checked against the file before anything is reserved.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Scripting {

struct ScriptParameterEntry
{
    std::uint32_t parameterTag = 0;
    std::uint32_t argumentTag = 0;
    std::uint32_t writeBack = 0;
};

// A main or alternate script as one call needs it.
struct LoadedScript
{
    std::vector<std::uint8_t> code;
    std::vector<std::uint32_t> tagIds;
};

class ScriptTables
{
public:
    static constexpr std::uint16_t NoScript = 0xFFFF;

    // Header fields.
    struct Layout
    {
        std::uint16_t cyclicTagCount = 0;
        std::uint32_t cyclicTagList = 0;
        std::uint16_t cyclicCount = 0;
        std::uint16_t residentCount = 0;
        std::uint32_t cyclicTable = 0;
        std::uint32_t cyclicNames = 0;
        std::uint32_t residentTable = 0;
        std::uint32_t residentNames = 0;
        std::uint16_t mainCount = 0;
        std::uint16_t alternateCount = 0;
        std::uint32_t mainTable = 0;
        std::uint32_t mainNames = 0;
        std::uint32_t alternateTable = 0;
        std::uint32_t alternateNames = 0;
        std::uint32_t mainTagLists = 0;
        std::uint32_t alternateTagLists = 0;
        std::uint32_t idMap = 0;
        std::uint16_t idMapCount = 0;
        std::uint16_t parameterListCount = 0;
        std::uint32_t parameterIndex = 0;
        std::uint16_t slotCount = 0;
    };

    static Layout FromHeader(const Project::ProjectHeader& header);

    // The whole area (withCode) or, for a web-server process, the id map and the parameter
    // lists only. A read outside the file posts message 2 with fileName and gives false.
    bool Read(Project::SectionStream& stream, const Project::ProjectHeader& header,
              const std::string& fileName, bool withCode);

    // Code and tag list of script n of the main or the alternate table; false (message 2) when
    // they lie outside the file. n must be below the table's count.
    bool LoadScript(Project::SectionStream& stream, bool alternate, std::uint16_t n,
                    const std::string& fileName, LoadedScript& script) const;
    // The project text id of a script's name, or false outside the file or the table.
    bool ReadNameId(Project::SectionStream& stream, bool resident, bool alternate, std::uint16_t n,
                    std::uint32_t& textId) const;

    std::uint16_t MapScriptId(std::uint16_t externalId) const;

    const Layout& GetLayout() const { return m_Layout; }
    const std::vector<std::uint32_t>& CyclicTagIds() const { return m_CyclicTagIds; }
    const std::vector<std::vector<std::uint8_t>>& CyclicCode() const { return m_CyclicCode; }
    const std::vector<std::vector<std::uint8_t>>& ResidentCode() const { return m_ResidentCode; }
    const std::vector<std::uint16_t>& ParameterIndex() const { return m_ParameterIndex; }
    const std::vector<std::vector<ScriptParameterEntry>>& ParameterLists() const
    {
        return m_ParameterLists;
    }

private:
    bool ReadInMemoryTable(Project::SectionStream& stream, std::uint32_t table, std::uint16_t count,
                           std::vector<std::vector<std::uint8_t>>& codes);
    bool ReadParameters(Project::SectionStream& stream);

    Layout m_Layout;
    std::vector<std::uint32_t> m_CyclicTagIds;
    std::vector<std::vector<std::uint8_t>> m_CyclicCode;
    std::vector<std::vector<std::uint8_t>> m_ResidentCode;
    std::map<std::uint16_t, std::uint16_t> m_IdMap;
    std::vector<std::uint16_t> m_ParameterIndex;
    std::vector<std::vector<ScriptParameterEntry>> m_ParameterLists;
};

} // namespace Scripting
