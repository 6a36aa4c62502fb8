// Reads a project directory with the project reader and turns what it read into a description.
#pragma once

#include "ProjectDescription.h"

#include <string>

namespace PrjTools {

enum DumpResult : int
{
    DumpOk = 0,
    DumpReadFailed = 2, // a section could not be read (the runtime's exit code 2)
    DumpOpenFailed = 6, // the file was not found, not opened or its head refused (exit code 6)
};

// projectDir ends with "/" or not; the system messages posted meanwhile go to the hub's observers.
DumpResult DumpProject(const std::string& projectDir, const std::string& visualization,
                       Description& description);

} // namespace PrjTools
