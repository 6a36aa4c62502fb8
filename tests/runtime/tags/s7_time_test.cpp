/*
 * Checks the conversion between durations in milliseconds and 16-bit S7 time words, in which bits
 * 12 and 13 hold the code of the time base and the low twelve bits a count of three BCD digits.
 * Tables and a run over all valid words cover the good cases through the helpers WordOf and
 * MillisecondsOf. The error tests then check the type, class, text and stored message of each
 * failure, and the last test covers the BCD functions on their own.
 */
#include <tags/S7Time.h>

#include <error/Manager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Tag {
namespace {

namespace S7 = kc::Driver::SiemensS7;

std::uint16_t WordOf(std::int64_t milliseconds)
{
    return DurationToS7Time(DataModel::Duration(0, milliseconds));
}

// Takes a vector so that a test can also pass no word or two words and reach the size check.
std::int64_t MillisecondsOf(std::vector<std::uint16_t> words)
{
    // No word reads as -1, so a conversion that returned without writing the duration would show.
    DataModel::Duration duration(0, -1);
    S7TimeToDuration(words, duration);
    return duration.GetValue();
}

TEST(S7TimeTest, DurationsBecomeTheWordOfTheSmallestFittingBase)
{
    // The bases are 10, 100, 1000 and 10000 ms for the codes 0 to 3. 9990 ms is 999 times 10 ms
    // and gives 0x0999; 10000 ms would need a count of 1000, which three digits cannot hold, so it
    // becomes 100 times 100 ms, 0x1100.
    const struct
    {
        std::int64_t milliseconds;
        std::uint16_t word;
    } cases[] = {
        {0, 0x0000},       {10, 0x0001},      {990, 0x0099},     {1000, 0x0100},   {1230, 0x0123},
        {9990, 0x0999},    {10000, 0x1100},   {99900, 0x1999},   {100000, 0x2100}, {999000, 0x2999},
        {1000000, 0x3100}, {9990000, 0x3999}, {1230000, 0x3123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordOf(c.milliseconds), c.word) << c.milliseconds << " ms";
}

TEST(S7TimeTest, WordsBecomeBaseTimesCountAndTheTopBitsAreIgnored)
{
    // In 0xC123 bits 14 and 15 are dropped, which leaves 0x0123, or 123 times 10 ms. 0x1010 is
    // code 1 with count 10, so 10 times 100 ms gives the same 1000 ms as 0x2001.
    const struct
    {
        std::uint16_t word;
        std::int64_t milliseconds;
    } cases[] = {
        {0x0000, 0},     {0x0123, 1230}, {0xC123, 1230},    {0x4001, 10},
        {0x1100, 10000}, {0x2001, 1000}, {0x3999, 9990000}, {0x1010, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MillisecondsOf({c.word}), c.milliseconds) << std::hex << c.word;
}

// Every word with valid digits reads as a duration that converts back to a word of the same
// duration (not always the same word: 0x1010 and 0x0100 are both 1000 ms).
TEST(S7TimeTest, EveryValidWordSurvivesTheRoundTrip)
{
    for (unsigned int code = 0; code < 4; ++code) {
        for (int count = 0; count <= 999; ++count) {
            // The shift binds tighter than the or: code 2 and count 123 give 0x2000 | 0x0123 =
            // 0x2123.
            const auto word =
                static_cast<std::uint16_t>(code << 12 | Tiller::Utility::DecToBcd(count));
            const std::int64_t milliseconds = MillisecondsOf({word});
            // An assertion ends the test at the first bad word, instead of reporting up to 4000 of
            // them.
            ASSERT_EQ(milliseconds, static_cast<std::int64_t>(S7TimeBase(code)) * count);
            ASSERT_EQ(MillisecondsOf({WordOf(milliseconds)}), milliseconds) << std::hex << word;
        }
    }
}

TEST(S7TimeTest, ReadingKeepsTheFormatCodeAndAFailedReadChangesNothing)
{
    // A format other than 0 shows whether the conversion keeps it or resets it.
    DataModel::Duration duration(3, 777);
    const std::uint16_t good = 0x0123;
    S7TimeToDuration({&good, 1}, duration);
    EXPECT_EQ(duration.GetFormat(), 3);
    EXPECT_EQ(duration.GetValue(), 1230);

    // The middle digit is A, which is no decimal digit. The duration must still hold 1230 after
    // the throw, so the word has to be checked before the duration is written.
    const std::uint16_t bad = 0x00A0;
    EXPECT_ANY_THROW(S7TimeToDuration({&bad, 1}, duration));
    EXPECT_EQ(duration.GetFormat(), 3);
    EXPECT_EQ(duration.GetValue(), 1230);
}

class S7TimeErrorTest : public ::testing::Test
{
protected:
    // The error manager is shared by the whole process; destroying it before and after each test
    // keeps stored messages from passing between tests.
    void SetUp() override { kc::Error::Manager::Destroy(); }
    void TearDown() override { kc::Error::Manager::Destroy(); }
};

// Each error is its own exception type with its class and text; asking for its number stores a
// message with that number and the text under language 145.
TEST_F(S7TimeErrorTest, EachFailureThrowsItsKindWithClassAndText)
{
    const struct
    {
        const char* what;
        // The conversion is wrapped in a function so that it throws inside the try block of the
        // loop, not while the table is built.
        std::function<void()> run;
        // May be a reference, because the object that typeid yields lives until the program ends.
        const std::type_info& kind;
        int ecl;
        // For a negative duration the multiple of 10 ms is checked first: -15 ms fails there,
        // while -50 ms passes with a count of -5 and then fails in the BCD conversion.
        const char* text;
    } cases[] = {
        {"10 000 000 ms", [] { WordOf(10000000); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_NO_SUITABLE_REPRESENATION>), 6,
         "Duration: no suitable representation"},
        {"15 ms", [] { WordOf(15); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_NO_SUITABLE_REPRESENATION>), 6,
         "Duration: no suitable representation"},
        {"-15 ms", [] { WordOf(-15); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_NO_SUITABLE_REPRESENATION>), 6,
         "Duration: no suitable representation"},
        {"-50 ms", [] { WordOf(-50); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_DEC_TO_BCD_FAILED>), 6,
         "Duration: conversion decimal -> BCD failed"},
        // As a 16-bit count these would wrap to 5536 and 0: words of 53 600 ms and 0 ms.
        {"-600 000 ms", [] { WordOf(-600000); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_DEC_TO_BCD_FAILED>), 6,
         "Duration: conversion decimal -> BCD failed"},
        {"-655 360 ms", [] { WordOf(-655360); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_DEC_TO_BCD_FAILED>), 6,
         "Duration: conversion decimal -> BCD failed"},
        {"word 0x00A0", [] { MillisecondsOf({0x00A0}); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_BCD_TO_DEC_FAILED>), 5,
         "Duration: conversion BCD -> decimal failed"},
        {"word 0x0F00", [] { MillisecondsOf({0x0F00}); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_BCD_TO_DEC_FAILED>), 5,
         "Duration: conversion BCD -> decimal failed"},
        {"two words",
         [] {
             // Each of the two words would be valid alone; it is their number that is refused.
             MillisecondsOf({0x0001, 0x0002});
         },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_SIZE_MISMATCH>), 5,
         "Duration: size mismatch"},
        {"no word", [] { MillisecondsOf({}); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_SIZE_MISMATCH>), 5,
         "Duration: size mismatch"},
        {"time base code 4", [] { S7TimeBase(4); },
         typeid(kc::Error::ExceptionT0<S7::E_DURATION_INVALID_TIME_BASE_CODE>), 5,
         "Duration: invalid time base code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const kc::Error::Exception& error) {
            // Applied to a reference to a polymorphic class, typeid gives the type actually
            // thrown, so another error caught through the same base class fails here.
            EXPECT_EQ(typeid(error), c.kind);
            EXPECT_STREQ(error.what(), c.text);
            // Report returns the number under which the manager then holds the message; the lookup
            // below depends on this call.
            const int ecn = error.Report();
            const auto message = kc::Error::Manager::Instance().GetErrorMessage(ecn);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->GetECN(), ecn);
            EXPECT_EQ(message->GetECL(), c.ecl);
            EXPECT_EQ(message->GetMessageW(145), c.text);
        }
    }
}

TEST_F(S7TimeErrorTest, DurationNotSupportedCarriesClassFiveAndItsText)
{
    // Never thrown: a constructed exception is enough to report the error.
    const kc::Error::ExceptionT0<kc::Core::E_DURATION_NOT_SUPPORTED> error;
    EXPECT_STREQ(error.what(), "Duration not supported");
    const auto message = kc::Error::Manager::Instance().GetErrorMessage(error.Report());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetECL(), 5);
    EXPECT_EQ(message->GetMessageW(145), "Duration not supported");
}

TEST(BcdTest, DigitsConvertBothWaysAndBadInputNamesTheReason)
{
    // Each decimal digit takes four bits. DecToBcd is tried up to four digits, BcdToDec with
    // eight.
    EXPECT_EQ(Tiller::Utility::DecToBcd(0), 0x0000);
    EXPECT_EQ(Tiller::Utility::DecToBcd(9999), 0x9999);
    EXPECT_EQ(Tiller::Utility::DecToBcd(1230), 0x1230);
    EXPECT_EQ(Tiller::Utility::BcdToDec(0x12345678), 12345678u);
    EXPECT_EQ(Tiller::Utility::BcdToDec(0x99999999), 99999999u);

    // 10000 needs a fifth digit. A negative number is refused with the same text about a value
    // that is too large.
    for (const std::int64_t bad : {std::int64_t{10000}, std::int64_t{-1}}) {
        try {
            Tiller::Utility::DecToBcd(bad);
            ADD_FAILURE() << bad;
        } catch (const Tiller::Utility::BadDecToBcdConversion& error) {
            EXPECT_STREQ(error.what(), "Bad DEC -> BCD conversion: value too large");
        }
    }
    // The bad digit is in the lowest, the highest and a middle place, so a check of one end alone
    // would not pass.
    for (const std::uint32_t bad : {0x0000000Au, 0xA0000000u, 0x000F0000u}) {
        try {
            Tiller::Utility::BcdToDec(bad);
            ADD_FAILURE() << std::hex << bad;
        } catch (const Tiller::Utility::BadBcdToDecConversion& error) {
            EXPECT_STREQ(error.what(), "Bad BCD -> DEC conversion: invalid format");
        }
    }
}

} // namespace
} // namespace Tag
