/*
 * Checks the text given for system error numbers, both for a number passed in and for the current
 * errno. A number the system does not know returns false but still yields a text with the number
 * in hexadecimal.
 */
#include <util/SystemErrorText.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct ErrorCase
{
    int code;
    bool known;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c)
{
    return out << c.code;
}

class SystemErrorText : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(SystemErrorText, GivesTheSystemTextOrNamesTheNumber)
{
    // Old contents show that the text is replaced in the failing cases too.
    std::string text = "stale";
    EXPECT_EQ(Tiller::Utility::GetSystemErrorText(GetParam().code, text), GetParam().known);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemErrorText,
                         testing::Values(ErrorCase{ENOENT, true, "No such file or directory"},
                                         ErrorCase{ECONNREFUSED, true, "Connection refused"},
                                         ErrorCase{0x20000001, false, "Unknow error (0x20000001)"},
                                         ErrorCase{-1, false, "Unknow error (0xffffffff)"}));

TEST(LastErrorText, ReadsErrno)
{
    // Set directly before the call, since other library calls may change errno.
    errno = EACCES;
    EXPECT_EQ(Tiller::Utility::GetLastErrorText(), "Permission denied");
}

} // namespace
