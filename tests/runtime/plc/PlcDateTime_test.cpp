/*
 * Tests the conversion between the panel clock and the date/time formats a PLC can hold. GetClock
 * reads the panel clock and encodes it into the value's data objects; SetClock decodes them,
 * checks the result and passes it to the clock setter. Time comes from a manual clock and settings
 * end in a fake setter that records them, so a test can compare exact nanoseconds. Refused values
 * and failed settings are followed through the recorded system messages.
 */
#include <plc/PlcDateTime.h>

#include <support/FakeClockSetter.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeClockSetter;
using Halyard::Test::ManualClock;

// timegm reads the parts as UTC whatever zone is in force, so the result stays right while a test
// switches to another zone. A tm counts years from 1900 and months from 0, hence the two
// subtractions.
std::int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&parts));
}

constexpr std::int64_t NsPerSecond = 1'000'000'000;

// The cast holds for values made of Word objects. Seconds keeps its count in a wider object and
// must not be passed here.
std::vector<std::uint16_t> Words(const PlcDateTime::Value& value)
{
    std::vector<std::uint16_t> words;
    for (DataModel::DataAbs* data : value.GetDataList()) {
        words.push_back(static_cast<PlcDateTime::Word*>(data)->GetValue());
    }
    return words;
}

void SetWords(PlcDateTime::Value& value, const std::vector<std::uint16_t>& words)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        // at() throws if more words are given than the value has; with fewer, the remaining words
        // keep their contents.
        static_cast<PlcDateTime::Word*>(value.GetDataList().at(i))->SetValue(words[i]);
    }
}

// The panel clock runs on a manual clock in UTC; setting it goes to a fake setter.
class PlcDateTimeTest : public ::testing::Test
{
protected:
    PlcDateTimeTest() { Now(2024, 3, 9, 13, 45, 31); }

    void Now(int year, int month, int day, int hour, int minute, int second)
    {
        clock.SetRealtimeNs(Utc(year, month, day, hour, minute, second) * NsPerSecond);
    }

    Halyard::Test::ScopedTimeZone zone{"UTC"};
    // The clock has to be declared before the two members below, which refer to it.
    ManualClock clock;
    Halyard::Test::ScopedClock scopedClock{clock};
    FakeClockSetter setter{&clock};
    Halyard::Test::SystemMessageRecorder messages;
};

TEST_F(PlcDateTimeTest, GetClockEncodesThePanelClockPerKind)
{
    PlcDateTime::TimeWord time;
    PlcDateTime::TimeAndDateWords timeAndDate;
    PlcDateTime::FourWords four;
    ASSERT_TRUE(time.GetClock());
    ASSERT_TRUE(timeAndDate.GetClock());
    ASSERT_TRUE(four.GetClock());
    // Hour * 2048 + minute * 32 + second / 2: 13 * 2048 + 45 * 32 + 15 = 28079. The halved seconds
    // turn 31 into 15.
    EXPECT_EQ(Words(time), (std::vector<std::uint16_t>{28079}));
    // The date word is (year - 2000) * 512 + month * 32 + day: 24 * 512 + 3 * 32 + 9 = 12393.
    EXPECT_EQ(Words(timeAndDate), (std::vector<std::uint16_t>{28079, 12393}));
    // Two bytes per word where needed: 0x2D1F is minute 45 and second 31, 0x000D is hour 13,
    // 0x0309 is month 3 and day 9, 0x07E8 is 2024.
    EXPECT_EQ(Words(four), (std::vector<std::uint16_t>{0x2D1F, 0x000D, 0x0309, 0x07E8}));
}

TEST_F(PlcDateTimeTest, SecondsCountFrom1970OfTheLocalTime)
{
    PlcDateTime::Seconds seconds;
    Now(1970, 1, 1, 0, 0, 0);
    ASSERT_TRUE(seconds.GetClock());
    EXPECT_EQ(seconds.GetData().GetValue(), 0u);
    Now(2000, 3, 1, 0, 0, 0);
    ASSERT_TRUE(seconds.GetClock());
    // 11017 days of 86400 seconds. The date lies just after 29 February 2000, so a missed leap day
    // would show.
    EXPECT_EQ(seconds.GetData().GetValue(), 951868800u);

    // Local time, not UTC: in another zone the same local time gives the same count.
    Halyard::Test::ScopedTimeZone berlin("Europe/Berlin");
    // Berlin is one hour ahead of UTC on this date, so its local midnight comes 3600 seconds
    // earlier.
    clock.SetRealtimeNs((Utc(2000, 3, 1, 0, 0, 0) - 3600) * NsPerSecond);
    ASSERT_TRUE(seconds.GetClock());
    EXPECT_EQ(seconds.GetData().GetValue(), 951868800u);
}

TEST_F(PlcDateTimeTest, SetClockSetsThePanelClockFromTheWords)
{
    Now(2023, 1, 2, 10, 0, 0);
    PlcDateTime::TimeWord time;
    SetWords(time, {28079});
    ASSERT_TRUE(time.SetClock());
    // Two-second resolution: 13:45:31 comes back as 13:45:30, on the panel's own date.
    ASSERT_EQ(setter.requests.size(), 1u);
    // A time without a date is set on the full second, without the half second added to the
    // complete dates below.
    EXPECT_EQ(setter.requests[0], Utc(2023, 1, 2, 13, 45, 30) * NsPerSecond);

    PlcDateTime::TimeAndDateWords timeAndDate;
    SetWords(timeAndDate, {28079, 12393});
    ASSERT_TRUE(timeAndDate.SetClock());
    PlcDateTime::FourWords four;
    SetWords(four, {0x2D1F, 0x000D, 0x0309, 0x07E8});
    ASSERT_TRUE(four.SetClock());
    PlcDateTime::Seconds seconds;
    seconds.GetData().SetValue(951868800u);
    ASSERT_TRUE(seconds.SetClock());

    ASSERT_EQ(setter.requests.size(), 4u);
    // A full date and time is set in the middle of its second.
    const std::int64_t half = NsPerSecond / 2;
    // The time word has lost the odd second, so this gives 30, while the four words keep 31.
    EXPECT_EQ(setter.requests[1], Utc(2024, 3, 9, 13, 45, 30) * NsPerSecond + half);
    EXPECT_EQ(setter.requests[2], Utc(2024, 3, 9, 13, 45, 31) * NsPerSecond + half);
    EXPECT_EQ(setter.requests[3], Utc(2000, 3, 1, 0, 0, 0) * NsPerSecond + half);
    EXPECT_TRUE(messages.Texts().empty());
}

// Impossible dates and times never reach the clock setter; each is reported.
TEST_F(PlcDateTimeTest, ImpossibleValuesAreRefusedWithAMessage)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint16_t> words;
        const char* message;
    };
    // The bad numbers still fit their bit fields, so they arrive as written: minute 61 fits in six
    // bits and does not spill into the hour. In the four-word cases 0x041F is month 4, day 31 and
    // 0x2D3C is minute 45, second 60.
    const Case cases[] = {
        {"minute 61", {13 * 2048 + 61 * 32 + 15}, "PLC date/time is invalid: 13:61:30"},
        {"hour 24", {24 * 2048}, "PLC date/time is invalid: 24:00:00"},
        {"30 February",
         {28079, 24 * 512 + 2 * 32 + 30},
         "PLC date/time is invalid: 2024-02-30 13:45:30"},
        {"29 February 2023",
         {28079, 23 * 512 + 2 * 32 + 29},
         "PLC date/time is invalid: 2023-02-29 13:45:30"},
        {"month 13",
         {28079, 24 * 512 + 13 * 32 + 1},
         "PLC date/time is invalid: 2024-13-01 13:45:30"},
        {"day 0", {28079, 24 * 512 + 3 * 32}, "PLC date/time is invalid: 2024-03-00 13:45:30"},
        {"31 April",
         {0x2D1F, 0x000D, 0x041F, 0x07E8},
         "PLC date/time is invalid: 2024-04-31 13:45:31"},
        {"second 60",
         {0x2D3C, 0x000D, 0x0309, 0x07E8},
         "PLC date/time is invalid: 2024-03-09 13:45:60"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlcDateTime::Value> value;
        // The number of words picks the kind: one, two or four.
        if (c.words.size() == 1) {
            value = std::make_unique<PlcDateTime::TimeWord>();
        } else if (c.words.size() == 2) {
            value = std::make_unique<PlcDateTime::TimeAndDateWords>();
        } else {
            value = std::make_unique<PlcDateTime::FourWords>();
        }
        SetWords(*value, c.words);
        EXPECT_FALSE(value->SetClock()) << c.what;
        // Guards the call of back(), which needs a list that is not empty.
        ASSERT_FALSE(messages.Texts().empty()) << c.what;
        // Messages pile up over the cases, so the last one belongs to the current case.
        EXPECT_EQ(messages.Texts().back(), c.message) << c.what;
    }
    EXPECT_TRUE(setter.requests.empty());
    // 29 February of a leap year is a real date.
    PlcDateTime::TimeAndDateWords leap;
    // Same day and month as the refused 2023 case; only the year differs.
    SetWords(leap, {28079, 24 * 512 + 2 * 32 + 29});
    EXPECT_TRUE(leap.SetClock());
}

TEST_F(PlcDateTimeTest, AClockTheProcessMayNotSetIsAFailure)
{
    setter.refuse = true;
    PlcDateTime::FourWords four;
    // These words are a valid date and time, so the failure can only come from the setter.
    SetWords(four, {0x2D1F, 0x000D, 0x0309, 0x07E8});
    EXPECT_FALSE(four.SetClock());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Setting the clock failed: Operation not permitted");
}

TEST_F(PlcDateTimeTest, NoneDoesNothingAndClonesKeepTheContents)
{
    PlcDateTime::None none;
    EXPECT_TRUE(none.GetClock());
    // Having nothing to set counts as success, which lets callers treat a missing tag like any
    // other value.
    EXPECT_TRUE(none.SetClock());
    EXPECT_TRUE(none.GetDataList().empty());
    EXPECT_TRUE(setter.requests.empty());

    PlcDateTime::FourWords four;
    ASSERT_TRUE(four.GetClock());
    const std::unique_ptr<PlcDateTime::Value> copy = four.Clone();
    EXPECT_EQ(Words(*copy), Words(four));
    // The clone owns separate data objects, so changing one value leaves the other as it is.
    EXPECT_NE(copy->GetDataList()[0], four.GetDataList()[0]);
}

} // namespace
