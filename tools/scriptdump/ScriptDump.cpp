#include "ScriptDump.h"

#include <ScriptAssembler.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <scripts/ScriptTables.h>
#include <services/TextFile.h>

#include <ostream>

namespace ScriptDump {

namespace {

void PrintCode(std::ostream& out, const std::vector<std::uint8_t>& code)
{
    out << ScriptAsm::Disassemble(code);
}

std::string NameOf(Scripting::ScriptTables& tables, Project::SectionStream& stream, bool resident,
                   bool alternate, std::uint16_t n)
{
    std::uint32_t id = 0;
    return tables.ReadNameId(stream, resident, alternate, n, id) ? std::to_string(id) : "?";
}

} // namespace

int RunScriptDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 1) {
        err << "usage: scriptdump PROJECT.gfx\n";
        return 2;
    }
    const std::string& path = arguments[0];
    Tiller::Utility::TextFile file;
    if (!file.Open(path, Tiller::Utility::TextFile::ModeRead, Tiller::Utility::TextFile::NoMark)) {
        err << "scriptdump: cannot open " << path << "\n";
        return 1;
    }
    Project::SectionStream stream(file);
    Project::ProjectHeader header;
    if (!stream.ReadAt(0, header.Data(), Project::ProjectHeader::Size)) {
        err << "scriptdump: " << path << " is shorter than a project header\n";
        return 1;
    }
    Scripting::ScriptTables tables;
    if (!tables.Read(stream, header, path, true)) {
        err << "scriptdump: the script area of " << path << " does not lie in the file\n";
        return 1;
    }
    const Scripting::ScriptTables::Layout& layout = tables.GetLayout();
    out << "slots " << layout.slotCount << "\n";
    out << "cyclic tags";
    for (std::uint32_t id : tables.CyclicTagIds()) {
        out << " " << id;
    }
    out << "\n";
    const auto inMemory = [&](const char* what, bool alternate,
                              const std::vector<std::vector<std::uint8_t>>& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto n = static_cast<std::uint16_t>(i);
            out << "\n"
                << what << " " << i << " name " << NameOf(tables, stream, true, alternate, n)
                << " (" << codes[i].size() << " bytes)\n";
            PrintCode(out, codes[i]);
        }
    };
    inMemory("cyclic", false, tables.CyclicCode());
    inMemory("resident", true, tables.ResidentCode());
    int status = 0;
    for (const bool alternate : {false, true}) {
        const std::uint16_t count = alternate ? layout.alternateCount : layout.mainCount;
        for (std::uint16_t n = 0; n < count; ++n) {
            const char* what = alternate ? "alternate" : "main";
            Scripting::LoadedScript script;
            if (!tables.LoadScript(stream, alternate, n, path, script)) {
                err << "scriptdump: " << what << " script " << n << " does not lie in the file\n";
                status = 1;
                continue;
            }
            out << "\n"
                << what << " " << n << " name " << NameOf(tables, stream, false, alternate, n)
                << " (" << script.code.size() << " bytes) tags";
            for (std::uint32_t id : script.tagIds) {
                out << " " << id;
            }
            out << "\n";
            PrintCode(out, script.code);
        }
    }
    bool heading = false;
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        const std::uint16_t number = tables.MapScriptId(static_cast<std::uint16_t>(id));
        if (number != Scripting::ScriptTables::NoScript) {
            out << (heading ? "" : "\nid map\n") << id << " -> " << number << "\n";
            heading = true;
        }
    }
    const auto& index = tables.ParameterIndex();
    const auto& lists = tables.ParameterLists();
    for (std::size_t k = 0; k < lists.size(); ++k) {
        out << "\nparameter list " << k << " script " << (k < index.size() ? index[k] : 0xFFFF)
            << "\n";
        for (const Scripting::ScriptParameterEntry& entry : lists[k]) {
            out << "  " << entry.parameterTag << " <- " << entry.argumentTag
                << (entry.writeBack != 0 ? " write-back" : "") << "\n";
        }
    }
    return status;
}

} // namespace ScriptDump
