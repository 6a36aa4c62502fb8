// Log levels and their names.
#pragma once

#include <logger/export.h>

#include <cstdint>
#include <string>

namespace kc::Logger {

namespace Log {

// A line is written when the reporting level is at least the line's level.
enum Level_t : int32_t
{
    Error = 0,
    Warning = 1,
    Test = 2,
    Info = 3,
    Debug = 4,
    Debug1 = 5,
    Debug2 = 6,
    Debug3 = 7,
    Debug4 = 8,
};

} // namespace Log

// The level's name ("Error" ... "Debug4"); empty for a value outside 0 to 8.
KC_LOGGER_EXPORT std::string LevelToString(Log::Level_t level);

// Exact, case-sensitive match of a level name; any other text throws InvalidLevel.
KC_LOGGER_EXPORT Log::Level_t StringToLevel(const std::string& text);

} // namespace kc::Logger
