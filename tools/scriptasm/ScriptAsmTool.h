// The scriptasm program's work, callable by tests: arguments without the program name, exit
// code 0, 1 for a script or file that fails, 2 for a bad command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ScriptAsm {

//   scriptasm SCRIPT.txt OUT.bin     assembles the text into script code bytes
//   scriptasm -d CODE.bin            prints the code as text
int RunScriptAsm(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace ScriptAsm
