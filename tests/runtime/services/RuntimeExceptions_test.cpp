#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RuntimeExceptions, ShutDownErrorShowsMessageOnlyWithText)
{
    const ShutDownError silent;
    EXPECT_STREQ(silent.what(), "");
    EXPECT_FALSE(silent.ShowMessage());

    const ShutDownError loud("Invalid log level");
    EXPECT_STREQ(loud.what(), "Invalid log level");
    EXPECT_TRUE(loud.ShowMessage());

    const ShutDownError copy(loud);
    EXPECT_STREQ(copy.what(), "Invalid log level");
    EXPECT_TRUE(copy.ShowMessage());
}

TEST(RuntimeExceptions, ShutDownErrorIsCaughtAsRuntimeError)
{
    try {
        throw ShutDownError("stop");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "stop");
    }
}

TEST(RuntimeExceptions, ExceptionReturnsItsText)
{
    const std::string text = "Cannot create input media";
    const Exception error(text);
    EXPECT_STREQ(error.what(), text.c_str());
    const std::exception& base = error;
    EXPECT_STREQ(base.what(), text.c_str());
}

} // namespace
