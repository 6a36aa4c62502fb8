// Where a driver library named in the connection properties is looked for: the driver folders
// only, never the system's library path.
#pragma once

#include <string>
#include <vector>

namespace kc::detail {

// The folders a driver is looked for in, in order: HALYARD_DRIVER_DIR alone when it is set and
// not empty; else the folder of the running program, the plug-in folder of an installed tree
// beside it (../lib/halyard) and, when the program lies in a build tree (its parent holds
// CMakeCache.txt), that tree's library folder (../lib). Empty when the program is unknown.
std::vector<std::string> DriverDirectories();

// The driver file that a library name stands for: the name with a ".dll" ending (any case)
// replaced by ".so". Empty for a name that is not a bare file name ("/", "\\", "..", NUL).
std::string DriverFileName(const std::string& name);

// The driver file in the first of the driver folders that holds it; empty when the name is not
// a bare file name or no folder holds the file.
std::string DriverLibraryPath(const std::string& name);

} // namespace kc::detail
