#include "ScriptSections.h"

#include "ProjectDescription.h"

#include <ScriptAssembler.h>

#include <project/ProjectHeader.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>
#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

uint32_t U32(const ptree& node, const std::string& key, uint32_t fallback = 0)
{
    return static_cast<uint32_t>(DescriptionNumber(node, key, 0, UINT32_MAX, fallback));
}

uint16_t U16(const ptree& node, const std::string& key, uint16_t fallback = 0)
{
    return static_cast<uint16_t>(DescriptionNumber(node, key, 0, 0xFFFF, fallback));
}

// A list of numbers: ["1", "2"] in the description's JSON.
std::vector<uint32_t> Numbers(const ptree& node, const std::string& key)
{
    std::vector<uint32_t> numbers;
    if (const auto list = node.get_child_optional(key)) {
        for (const auto& item : *list) {
            ptree single;
            single.put("v", item.second.data());
            numbers.push_back(U32(single, "v"));
        }
    }
    return numbers;
}

// "code" is one text or a list of lines.
std::string CodeText(const ptree& node)
{
    const auto code = node.get_child_optional("code");
    if (!code) {
        return {};
    }
    if (code->empty()) {
        return code->data();
    }
    std::string text;
    for (const auto& line : *code) {
        text += line.second.data() + "\n";
    }
    return text;
}

std::vector<ScriptDescription> ParseTable(const ptree& node, const std::string& key, bool withTags)
{
    std::vector<ScriptDescription> scripts;
    const auto table = node.get_child_optional(key);
    if (!table) {
        return scripts;
    }
    for (const auto& item : *table) {
        ScriptDescription script;
        script.name = U32(item.second, "name");
        try {
            script.code = ScriptAsm::Assemble(CodeText(item.second));
        } catch (const ScriptAsm::AsmError& error) {
            throw std::runtime_error("scripts." + key + "[" + std::to_string(scripts.size()) +
                                     "]: " + error.what());
        }
        if (withTags) {
            script.tags = Numbers(item.second, "tags");
        }
        scripts.push_back(std::move(script));
    }
    if (scripts.size() > 0xFFFF) {
        throw std::runtime_error("scripts." + key + ": more than 65535 scripts");
    }
    return scripts;
}

class Writer
{
public:
    Writer(std::vector<uint8_t>& file, Project::ProjectHeader& header)
        : m_File(file), m_Header(header)
    {}

    uint32_t Here() const { return static_cast<uint32_t>(m_File.size()); }
    void U16(uint16_t value)
    {
        m_File.push_back(static_cast<uint8_t>(value));
        m_File.push_back(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Raw(const std::vector<uint8_t>& bytes)
    {
        m_File.insert(m_File.end(), bytes.begin(), bytes.end());
    }

    void Names(std::size_t field, const std::vector<ScriptDescription>& scripts)
    {
        m_Header.SetU32(field, Here());
        for (const ScriptDescription& script : scripts) {
            U32(script.name);
        }
    }

    // Cyclic and resident scripts: the entries, then the code of each right behind the table.
    void InMemory(std::size_t countField, std::size_t tableField, std::size_t nameField,
                  const std::vector<ScriptDescription>& scripts)
    {
        m_Header.SetU16(countField, static_cast<uint16_t>(scripts.size()));
        m_Header.SetU32(tableField, Here());
        for (const ScriptDescription& script : scripts) {
            U32(static_cast<uint32_t>(script.code.size()));
            U32(0);
        }
        for (const ScriptDescription& script : scripts) {
            Raw(script.code);
        }
        Names(nameField, scripts);
    }

    // Main and alternate scripts: the code anywhere, the entries with their offsets, the tag
    // lists relative to the end of their entry table.
    void FromFile(std::size_t countField, std::size_t tableField, std::size_t nameField,
                  std::size_t tagListField, const std::vector<ScriptDescription>& scripts)
    {
        std::vector<uint32_t> offsets;
        for (const ScriptDescription& script : scripts) {
            offsets.push_back(Here());
            Raw(script.code);
        }
        m_Header.SetU16(countField, static_cast<uint16_t>(scripts.size()));
        m_Header.SetU32(tableField, Here());
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            U32(static_cast<uint32_t>(scripts[i].code.size()));
            U32(offsets[i]);
        }
        m_Header.SetU32(tagListField, Here());
        uint32_t relative = 0;
        for (const ScriptDescription& script : scripts) {
            U32(static_cast<uint32_t>(script.tags.size()));
            U32(relative);
            relative += static_cast<uint32_t>(4 * script.tags.size());
        }
        for (const ScriptDescription& script : scripts) {
            for (uint32_t id : script.tags) {
                U32(id);
            }
        }
        Names(nameField, scripts);
    }

private:
    std::vector<uint8_t>& m_File;
    Project::ProjectHeader& m_Header;
};

} // namespace

void ParseScriptSections(const ptree& node, ScriptSections& scripts)
{
    scripts = ScriptSections();
    scripts.present = true;
    scripts.cyclic = ParseTable(node, "cyclic", false);
    scripts.resident = ParseTable(node, "resident", false);
    scripts.main = ParseTable(node, "main", true);
    scripts.alternate = ParseTable(node, "alternate", true);
    scripts.cyclicTags = Numbers(node, "cyclicTags");
    if (const auto map = node.get_child_optional("idMap")) {
        for (const auto& item : *map) {
            scripts.idMap.emplace_back(U16(item.second, "id"), U16(item.second, "script"));
        }
    }
    if (const auto lists = node.get_child_optional("parameterLists")) {
        for (const auto& item : *lists) {
            ScriptParameterList list;
            list.script = U16(item.second, "script");
            if (const auto entries = item.second.get_child_optional("entries")) {
                for (const auto& entry : *entries) {
                    list.entries.push_back({U32(entry.second, "parameter"),
                                            U32(entry.second, "argument"),
                                            U32(entry.second, "writeBack")});
                }
            }
            scripts.parameterLists.push_back(std::move(list));
        }
    }
    scripts.slots = U16(node, "slots");
    if (scripts.cyclicTags.size() > 0xFFFF || scripts.idMap.size() > 0xFFFF ||
        scripts.parameterLists.size() > 0xFFFF) {
        throw std::runtime_error("scripts: a list has more than 65535 entries");
    }
}

void AppendScriptSections(const ScriptSections& scripts, std::vector<uint8_t>& file,
                          Project::ProjectHeader& header)
{
    Writer out(file, header);
    header.SetU16(158, static_cast<uint16_t>(scripts.cyclicTags.size()));
    header.SetU32(160, out.Here());
    for (uint32_t id : scripts.cyclicTags) {
        out.U32(id);
    }
    out.InMemory(400, 404, 408, scripts.cyclic);
    out.InMemory(402, 412, 416, scripts.resident);
    out.FromFile(420, 424, 428, 444, scripts.main);
    out.FromFile(422, 432, 436, 448, scripts.alternate);
    header.SetU16(456, static_cast<uint16_t>(scripts.idMap.size()));
    header.SetU32(452, out.Here());
    for (const auto& [id, script] : scripts.idMap) {
        out.U16(script);
        out.U16(id);
    }
    header.SetU16(458, static_cast<uint16_t>(scripts.parameterLists.size()));
    header.SetU32(460, out.Here());
    for (const ScriptParameterList& list : scripts.parameterLists) {
        out.U16(list.script);
    }
    if (scripts.parameterLists.size() % 2 != 0) {
        out.U16(0);
    }
    for (const ScriptParameterList& list : scripts.parameterLists) {
        out.U32(static_cast<uint32_t>(list.entries.size()));
        for (const ScriptParameterDescription& entry : list.entries) {
            out.U32(entry.parameter);
            out.U32(entry.argument);
            out.U32(entry.writeBack);
        }
    }
    header.SetU16(468, scripts.slots);
}

} // namespace PrjTools
