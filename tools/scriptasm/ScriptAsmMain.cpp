// scriptasm SCRIPT.txt OUT.bin | scriptasm -d CODE.bin: script text to code bytes and back.
#include "ScriptAsmTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ScriptAsm::RunScriptAsm(arguments, std::cout, std::cerr);
}
