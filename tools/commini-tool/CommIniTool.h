// The commands of commini-tool, writing to the streams they are given.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace CommIniTool {

// arguments without the program name: "parse FILE" or "bag FILE INDEX". Returns the exit code:
// 0 done, 1 the library refused the file or the communication (its text on err), 2 usage.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace CommIniTool
