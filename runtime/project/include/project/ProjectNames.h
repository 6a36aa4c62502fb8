// The check of visualization and group names from the command line before they become file names.
#pragma once

#include <string_view>

namespace Project {

// Letters, digits, "_", "-" and "." only, not empty and without "..".
bool IsSafeName(std::string_view name);

} // namespace Project
