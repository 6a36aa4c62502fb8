// Where a driver library named in the connection properties is looked for: the driver directory
// only.
#pragma once

#include <string>

namespace kc::detail {

// HALYARD_DRIVER_DIR when set and not empty, else the folder of the running program; empty when
// neither is known.
std::string DriverDirectory();

// The file in the driver directory that a library name stands for, a ".dll" ending (any case)
// replaced by ".so". Empty for a name that is not a bare file name ("/", "\\", "..", NUL) or
// when the driver directory is unknown.
std::string DriverLibraryPath(const std::string& name);

} // namespace kc::detail
