// The recipe tool's commands, callable from tests.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace RecipeTool {

// "dump PROJECTDIR RECIPE" or "check PROJECTDIR"; 0 on success, 1 on failure, 2 on bad usage.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace RecipeTool
