#include <util/DigitPairs.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace DigitPairs = Tiller::Utility::DigitPairs;

namespace {

template <typename T> using Writer = void (*)(T, std::string&, std::size_t, std::size_t, bool);

template <typename T> std::string Plain(Writer<T> write, T value)
{
    std::string text = "previous content";
    write(value, text, 0, 0, false);
    return text;
}

TEST(DigitPairs, EveryWriterGivesThePlainDecimalText)
{
    using L8 = std::numeric_limits<int8_t>;
    using L16 = std::numeric_limits<int16_t>;
    using L32 = std::numeric_limits<int32_t>;
    using L64 = std::numeric_limits<int64_t>;

    EXPECT_EQ(Plain<int8_t>(DigitPairs::WriteInt8, L8::min()), "-128");
    EXPECT_EQ(Plain<int8_t>(DigitPairs::WriteInt8, -1), "-1");
    EXPECT_EQ(Plain<uint8_t>(DigitPairs::WriteUInt8, 255), "255");
    EXPECT_EQ(Plain<int16_t>(DigitPairs::WriteInt16, L16::min()), "-32768");
    EXPECT_EQ(Plain<uint16_t>(DigitPairs::WriteUInt16, 65535), "65535");
    EXPECT_EQ(Plain<int32_t>(DigitPairs::WriteInt32, L32::min()), "-2147483648");
    EXPECT_EQ(Plain<int32_t>(DigitPairs::WriteInt32, L32::max()), "2147483647");
    EXPECT_EQ(Plain<uint64_t>(DigitPairs::WriteUInt64, std::numeric_limits<uint64_t>::max()),
              "18446744073709551615");
    EXPECT_EQ(Plain<int64_t>(DigitPairs::WriteInt64, L64::min()), "-9223372036854775808");
    EXPECT_EQ(Plain<int64_t>(DigitPairs::WriteInt64, L64::max()), "9223372036854775807");
}

// Digits come out two at a time; the boundaries between one and two digits of the top pair are
// where a dropped or doubled zero would show.
TEST(DigitPairs, PairBoundaries)
{
    const uint64_t values[] = {0,    1,     9,      10,          11,
                               99,   100,   101,    999,         1000,
                               1009, 10000, 100001, 4294967295u, 10000000000000000000u};
    for (const uint64_t value : values) {
        EXPECT_EQ(DigitPairs::FormatUInt64(value, 0, 0, false), std::to_string(value));
        const int64_t negative = -static_cast<int64_t>(value % 1000000000000000000u);
        EXPECT_EQ(DigitPairs::FormatInt64(negative, 0, 0, false), std::to_string(negative));
    }
    EXPECT_EQ(DigitPairs::FormatInt32(-7, 0, 0, false), "-7");
    EXPECT_EQ(DigitPairs::FormatInt32(2147483647, 0, 0, false), "2147483647");
    EXPECT_EQ(DigitPairs::FormatUInt16(0, 0, 0, false), "0");
}

TEST(DigitPairs, RightAlignedInAFieldKeepsTheRest)
{
    std::string field = "00";
    DigitPairs::WriteUInt16(5, field, 0, 2, true);
    EXPECT_EQ(field, "05");

    std::string date = "2024-00-00 00:00";
    DigitPairs::WriteUInt8(7, date, 5, 2, true);
    DigitPairs::WriteUInt8(31, date, 8, 2, true);
    DigitPairs::WriteInt32(9, date, 11, 2, true);
    EXPECT_EQ(date, "2024-07-31 09:00");

    std::string text = "abcdef";
    DigitPairs::WriteInt16(-12, text, 2, 0, true);
    EXPECT_EQ(text, "ab-12f");

    std::string sized = "xxxxxxxx";
    DigitPairs::WriteUInt64(42, sized, 0, 0, false);
    EXPECT_EQ(sized, "42");
}

// Caller errors: the writers still stay inside the string (ASan watches).
TEST(DigitPairs, AFieldTooSmallNeverWritesOutsideTheString)
{
    std::string narrow = "00";
    DigitPairs::WriteUInt16(12345, narrow, 0, 2, true);
    EXPECT_EQ(narrow, "12345");

    std::string shortText = "ab";
    DigitPairs::WriteInt32(7, shortText, 5, 0, true);
    EXPECT_EQ(shortText, std::string("ab\0\0\0"
                                     "7",
                                     6));

    EXPECT_EQ(DigitPairs::FormatUInt16(5, 0, 3, false), std::string("\0\0"
                                                                    "5",
                                                                    3));
}

} // namespace
