// The one entry of Halyard.Core: runs the runtime over the program's arguments.
#pragma once

#include <halyardcore/export.h>

// The exit code: 0 after the main loop, -help and -quit; 2 a project that cannot be read; 3 the
// web visualisation cannot start; 4 a rejected command line; 5 a shut-down error; 6 no project
// file. Any other exception is shown in the fatal box and passed on.
HALYARD_CORE_EXPORT int Run(int argc, char** argv);
