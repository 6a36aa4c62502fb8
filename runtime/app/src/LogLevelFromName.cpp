/*
 * Turns a log level's name into its number through a fixed table, from Error at 0 to Debug4 at 8.
 * The match is exact and case-sensitive, so "error" or an empty name throws ShutDownError with the
 * valid names.
 */
#include "app/LogLevelFromName.h"

#include <services/RuntimeExceptions.h>

#include <array>
#include <utility>

int LogLevelFromName(const std::string& name)
{
    static constexpr std::array<std::pair<const char*, int>, 9> Levels{{
        {"Error", 0},
        {"Warning", 1},
        {"Test", 2},
        {"Info", 3},
        {"Debug", 4},
        {"Debug1", 5},
        {"Debug2", 6},
        {"Debug3", 7},
        {"Debug4", 8},
    }};
    for (const auto& [levelName, level] : Levels) {
        if (name == levelName) {
            return level;
        }
    }
    throw ShutDownError(
        "Log level '" + name +
        "' is invalid. Available levels are Error, Warning, Info, Test, Debug, Debug1, Debug2, "
        "Debug3, Debug4");
}
