#include "logger/Level.h"

#include "logger/Exception.h"

#include <array>
#include <string_view>

namespace kc::Logger {

namespace {

constexpr std::array<std::string_view, 9> LevelNames = {
    "Error", "Warning", "Test", "Info", "Debug", "Debug1", "Debug2", "Debug3", "Debug4",
};

} // namespace

std::string LevelToString(Log::Level_t level)
{
    const auto index = static_cast<int32_t>(level);
    if (index < 0 || index >= static_cast<int32_t>(LevelNames.size())) {
        return {};
    }
    return std::string(LevelNames[static_cast<std::size_t>(index)]);
}

Log::Level_t StringToLevel(const std::string& text)
{
    for (std::size_t i = 0; i < LevelNames.size(); ++i) {
        if (LevelNames[i] == text) {
            return static_cast<Log::Level_t>(i);
        }
    }
    throw InvalidLevel();
}

} // namespace kc::Logger
