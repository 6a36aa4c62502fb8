// scriptdump PROJECT.gfx: lists the project file's scripts and disassembles them.
#include "ScriptDump.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ScriptDump::RunScriptDump(arguments, std::cout, std::cerr);
}
