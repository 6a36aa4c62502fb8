// The special-function table of a run mode as text, callable from tests.
#pragma once

#include <sf/SpecialFunctions.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace SfTable {

// "runtime", "daemon" or "webserver": the registry that the run mode's factory builds, with no
// project, window or link behind it. Null for any other name.
std::shared_ptr<SF::SpecialFunctions> BuildTable(const std::string& mode);

// One line per entry, main table first, each in id order: the table ("main" or "PLC"), the id in
// decimal and as "0x" and four hexadecimal digits, the function's type, and for a function
// that is not supported in the mode its display name in double quotes, for a backlight level
// its percentage in brackets. A last line counts the entries of both tables.
void Print(const SF::SpecialFunctions& registry, std::ostream& out);

// "MODE": prints the mode's table; 0 on success, 2 on bad usage.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace SfTable
