// The log level numbers of the level names that "-debug" accepts.
#pragma once

#include <string>

// "Error" 0, "Warning" 1, "Test" 2, "Info" 3, "Debug" 4, "Debug1" to "Debug4" 5 to 8, compared
// exactly. Any other name throws ShutDownError with its message shown.
int LogLevelFromName(const std::string& name);
