#include "ScriptAsmTool.h"

#include "ScriptAssembler.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ScriptAsm {

namespace {

constexpr const char* Usage = "usage: scriptasm SCRIPT.txt OUT.bin | scriptasm -d CODE.bin\n";

bool ReadFile(const std::string& path, std::string& content)
{
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return false;
        }
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    } catch (const std::ios_base::failure&) {
        // The stream buffer reports a read that fails (a folder, say) by throwing.
        return false;
    }
}

} // namespace

int RunScriptAsm(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << Usage;
        return 2;
    }
    std::string content;
    const bool disassemble = arguments[0] == "-d";
    const std::string& input = disassemble ? arguments[1] : arguments[0];
    if (!ReadFile(input, content)) {
        err << "scriptasm: cannot read " << input << "\n";
        return 1;
    }
    if (disassemble) {
        out << Disassemble(std::vector<std::uint8_t>(content.begin(), content.end()));
        return 0;
    }
    std::vector<std::uint8_t> code;
    try {
        code = Assemble(content);
    } catch (const AsmError& error) {
        err << input << ": " << error.what() << "\n";
        return 1;
    }
    std::ofstream file(arguments[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(code.data()),
               static_cast<std::streamsize>(code.size()));
    file.close();
    if (!file) {
        err << "scriptasm: cannot write " << arguments[1] << "\n";
        return 1;
    }
    return 0;
}

} // namespace ScriptAsm
