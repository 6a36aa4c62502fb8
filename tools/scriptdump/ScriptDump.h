// The scriptdump program's work, callable by tests: lists a project file's script area and
// disassembles every script. Exit code 0, 1 when the file or its script area cannot be read,
// 2 for a bad command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ScriptDump {

//   scriptdump PROJECT.gfx
int RunScriptDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace ScriptDump
