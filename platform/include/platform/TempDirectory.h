// The user's directory for temporary files.
#pragma once

#include <string>

namespace Platform {

// TMPDIR when it is set and not empty, else "/tmp"; always ends in "/".
std::string TempDirectory();

} // namespace Platform
