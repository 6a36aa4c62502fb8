/*
 * Checks the conversion between log levels and their names in both directions, with a table as the
 * reference, and the results for numbers and names outside that table.
 */
#include <logger/Exception.h>
#include <logger/Level.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

using kc::Logger::LevelToString;
using kc::Logger::StringToLevel;
namespace Log = kc::Logger::Log;

// The order matters: the test takes the position as the expected number, from 0 for Error to 8 for
// Debug4.
const std::pair<Log::Level_t, const char*> LevelNames[] = {
    {Log::Error, "Error"},   {Log::Warning, "Warning"}, {Log::Test, "Test"},
    {Log::Info, "Info"},     {Log::Debug, "Debug"},     {Log::Debug1, "Debug1"},
    {Log::Debug2, "Debug2"}, {Log::Debug3, "Debug3"},   {Log::Debug4, "Debug4"},
};

TEST(LogLevel, NamesAndNumbersMatchBothWays)
{
    int number = 0;
    for (const auto& [level, name] : LevelNames) {
        EXPECT_EQ(static_cast<int>(level), number++);
        EXPECT_EQ(LevelToString(level), name);
        EXPECT_EQ(StringToLevel(name), level);
    }
    EXPECT_EQ(StringToLevel("Debug3"), 7);
}

TEST(LogLevel, ValueOutsideTheTableHasNoName)
{
    // 9 is the first number past the table and -1 lies before it; both give an empty text instead
    // of an exception.
    EXPECT_EQ(LevelToString(static_cast<Log::Level_t>(9)), "");
    EXPECT_EQ(LevelToString(static_cast<Log::Level_t>(-1)), "");
}

TEST(LogLevel, UnknownNameThrowsInvalidLevel)
{
    // Names must match exactly: other case, a trailing blank or a number written as text are all
    // refused.
    for (const char* text : {"debug", "INFO", "", "Info ", "Debug5", "3"}) {
        SCOPED_TRACE(text);
        try {
            StringToLevel(text);
            ADD_FAILURE() << "no exception";
        } catch (const kc::Logger::InvalidLevel& error) {
            EXPECT_STREQ(error.what(), "Invalid level");
        }
    }
    // Callers that convert configuration texts catch the base class.
    EXPECT_THROW(StringToLevel("debug"), kc::Logger::Exception);
    EXPECT_THROW(StringToLevel("debug"), std::runtime_error);
}

} // namespace
