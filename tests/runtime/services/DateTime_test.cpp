/*
 * Exercises the date and time value in two roles: as plain fields that convert to timestamps, day
 * numbers, text and PLC seconds, and as a live clock that follows the system. The LocalTime tests
 * install a manual clock and a fake clock setter, so reading and changing the time both stay
 * inside the test. LiveClock adds fakes for the system values, the change log, the controls and
 * the error messages. A changed component then travels from the live value to the clock setter,
 * the log and the observing control.
 */
#include <services/DateTime.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <support/FakeClockSetter.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeClockSetter;
using Halyard::Test::ManualClock;
using Halyard::Test::ScopedClock;
using Halyard::Test::ScopedTimeZone;
using Tiller::Utility::DateTime;
using Tiller::Utility::LocalDateTime;
using Tiller::Utility::PlcDateTimeFields;

constexpr int64_t NsPerSecond = 1'000'000'000;

// Passing true forces the 24-hour, day-before-month form, so the text stays comparable when a live
// clock is in twelve-hour mode.
std::string Fields(const DateTime& t)
{
    return t.Format("YYYY-MM-DD hh:mm:ss", true);
}

// Timestamps count seconds as if each month had 31 days, so real month lengths play no part. For
// 31.12.2100 23:59:59 the days are (103 * 12 + 11) * 31 + 30 = 38687, and 38687 * 86400 + 86399 =
// 3342643199.
TEST(DateTimeTimestamp, RangeEndsAndTheRoundTrip)
{
    struct Case
    {
        DateTime value;
        uint32_t timestamp;
    };
    const Case cases[] = {
        {DateTime(0, 0, 0, 1, 1, 1997), 0},
        {DateTime(59, 59, 23, 31, 12, 2100), 3342643199u},
        {DateTime(9, 7, 14, 5, 3, 2024), (((27u * 12 + 2) * 31 + 4) * 24 + 14) * 3600 + 7 * 60 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Fields(c.value));
        EXPECT_EQ(c.value.ToTimestamp(), c.timestamp);
        EXPECT_EQ(Fields(DateTime(c.timestamp)), Fields(c.value));
    }
    // Years before 1997 count as 1997, month and day 0 as 1.
    EXPECT_EQ(DateTime(5, 4, 3, 2, 1, 1990).ToTimestamp(),
              DateTime(5, 4, 3, 2, 1, 1997).ToTimestamp());
    EXPECT_EQ(DateTime(0, 0, 0, 0, 0, 1997).ToTimestamp(), 0u);
    // The last timestamp lies in the year 2130 of 372-day years.
    const DateTime last(0xFFFFFFFFu);
    // 0xFFFFFFFF holds 133 whole years of 372 * 86400 seconds, and 1997 + 133 = 2130. The value
    // must read back unchanged, so ToTimestamp may not clamp years after 2100.
    EXPECT_EQ(last.GetYear(), 2130);
    EXPECT_EQ(last.ToTimestamp(), 0xFFFFFFFFu);
}

// Weekdays count from Sunday as 0. The last case is built from a timestamp, so that constructor
// has to work out the weekday too: 31 December 2100 is a Friday.
TEST(DateTimeTimestamp, WeekdayComesFromTheDate)
{
    EXPECT_EQ(DateTime(0, 0, 0, 1, 1, 1997).GetDayOfWeek(), 3);  // Wednesday
    EXPECT_EQ(DateTime(9, 7, 14, 5, 3, 2024).GetDayOfWeek(), 2); // Tuesday
    EXPECT_EQ(DateTime(DateTime(0, 0, 0, 31, 12, 2100).ToTimestamp()).GetDayOfWeek(), 5);
}

TEST(DateTimeDayNumber, OneJanuary1997IsDayOneAndEveryDayAddsOne)
{
    EXPECT_EQ(DateTime(0, 0, 0, 1, 1, 1997).GetDayNumber(), 1u);
    EXPECT_EQ(DateTime(0, 0, 0, 31, 1, 1997).GetDayNumber(), 31u);
    EXPECT_EQ(DateTime(0, 0, 0, 1, 2, 1997).GetDayNumber(), 32u);
    EXPECT_EQ(DateTime(0, 0, 0, 1, 1, 1998).GetDayNumber(), 366u);
    // Day numbers follow the real calendar, unlike timestamps: three years of 365 days, then 31 +
    // 29 days, then 1 gives 1156.
    EXPECT_EQ(DateTime(0, 0, 0, 1, 3, 2000).GetDayNumber(), 3u * 365 + 31 + 29 + 1);

    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned expected = 0;
    // Walks each calendar day of the range. It holds both century cases: 2000 is a leap year by
    // the 400 rule, 2100 is none by the 100 rule.
    for (int year = 1997; year <= 2100; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int month = 1; month <= 12; ++month) {
            const int length = month == 2 && leap ? 29 : Days[month - 1];
            for (int day = 1; day <= length; ++day) {
                ++expected;
                const DateTime date(0, 0, 0, static_cast<uint8_t>(day), static_cast<uint8_t>(month),
                                    static_cast<uint16_t>(year));
                // Stops at the first wrong day, because one slip would repeat for all the days
                // after it.
                ASSERT_EQ(date.GetDayNumber(), expected) << Fields(date);
            }
        }
    }
}

struct FormatCase
{
    DateTime value;
    const char* pattern;
    // A std::string rather than a C string, because some results end in NUL characters that have
    // to be compared too.
    std::string expected;
};

TEST(DateTimeFormat, PatternsFieldsAndInvalidValues)
{
    const DateTime march(9, 7, 14, 5, 3, 2024);
    // Case matters: mm is the minute, MM the month, and dd is no token at all. One field out of
    // range blanks the others as well, as month 13 does for day and time. The result keeps the
    // pattern's length: "dd.mm" writes ".07" and leaves two NULs.
    const FormatCase cases[] = {
        {march, "DD.MM.YY hh:mm:ss", "05.03.24 14:07:09"},
        {march, "YYYY-MM-DD", "2024-03-05"},
        {march, "hh_mm;ss\\DD/MM,YY", "14_07;09\\05/03,24"},
        {DateTime(9, 7, 14, 5, 13, 2024), "DD.MM.YY hh:mm:ss", "??.??.?? ??:??:??"},
        {DateTime(0, 0, 0, 1, 1, 1996), "YYYY", "????"},
        {DateTime(60, 0, 0, 1, 1, 2000), "ss", "??"},
        // Unknown tokens write nothing; their room stays NUL at the end.
        {march, "Day DD", std::string(" 05") + std::string(3, '\0')},
        {march, "", ""},
        {march, "dd.mm", std::string(".07") + std::string(2, '\0')},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(c.value.Format(c.pattern), c.expected);
    }
}

struct ParseCase
{
    const char* text;
    const char* pattern;
    const char* fields;
};

TEST(DateTimeParse, FieldsAtTheirCodesAndDefaultsForAbsentOnes)
{
    // Two-digit years get their century from the number: 98 gives 1998, 05 gives 2005. Fields
    // without a code fall back to 1 January 1997, 00:00:00, and not to what the value held before,
    // here the year 2000.
    const ParseCase cases[] = {
        {"12.06.98", "DD.MM.YY", "1998-06-12 00:00:00"},
        {"12.06.05", "DD.MM.YY", "2005-06-12 00:00:00"},
        {"2024-03-05 14:07:09", "YYYY-MM-DD hh:mm:ss", "2024-03-05 14:07:09"},
        {"14:07", "hh:mm", "1997-01-01 14:07:00"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime value(0, 0, 0, 1, 1, 2000);
        const uint32_t timestamp = value.ParseText(c.text, c.pattern);
        EXPECT_EQ(Fields(value), c.fields);
        EXPECT_EQ(timestamp, value.ToTimestamp());
    }
}

TEST(DateTimeParse, NonDigitsReadAsZero)
{
    DateTime value(1, 2, 3, 4, 5, 2006);
    // The fields keep the 0 that was read, but the timestamp counts day and month 0 as 1, so it
    // equals that of 1 January 2000.
    EXPECT_EQ(value.ParseText("ab.cd.ef", "DD.MM.YY"), DateTime(0, 0, 0, 1, 1, 2000).ToTimestamp());
    EXPECT_EQ(value.GetDay(), 0);
    EXPECT_EQ(value.GetMonth(), 0);
    EXPECT_EQ(value.GetYear(), 2000);
    EXPECT_EQ(value.Format("DD.MM.YY"), "??.??.??");
}

// Zero is also the timestamp of 1 January 1997 at midnight, so the return value alone does not
// prove a rejection; the untouched fields do. The first text has 8 characters against a pattern of
// 10.
TEST(DateTimeParse, TextsThatDoNotFitTheirPatternGiveZeroAndChangeNothing)
{
    for (const auto& [text, pattern] : std::vector<std::pair<std::string, std::string>>{
             {"12.06.98", "DD.MM.YYYY"}, {"", "DD"}, {"12", ""}, {"", ""}}) {
        DateTime value(1, 2, 3, 4, 5, 2006);
        EXPECT_EQ(value.ParseText(text, pattern), 0u) << text << " / " << pattern;
        EXPECT_EQ(Fields(value), "2006-05-04 03:02:01");
    }
}

// Unlike ParseText, which resets absent fields, this leaves the year and the time of day as they
// were.
TEST(DateTimeParse, ParseDateTextKeepsFieldsWithoutCodes)
{
    DateTime value(9, 7, 14, 5, 3, 2024);
    value.ParseDateText("24.12.", "DD.MM.");
    EXPECT_EQ(Fields(value), "2024-12-24 14:07:09");
}

TEST(PlcDateTimeFields, SecondsSince1970AndBack)
{
    PlcDateTimeFields fields;
    fields.year = 2024;
    fields.month = 3;
    fields.day = 5;
    fields.hour = 14;
    fields.minute = 7;
    fields.second = 9;
    // 5 March 2024 is 19787 days after 1 January 1970, and 19787 * 86400 + 14 * 3600 + 7 * 60 + 9
    // = 1709647629.
    EXPECT_EQ(fields.SecondsSince(1970), 1709647629u);

    // The last sample is 31 December 2100, 23:59:59.
    for (uint32_t seconds : {0u, 1709647629u, 951782400u /* 2000-02-29 */, 4133980799u}) {
        SCOPED_TRACE(seconds);
        PlcDateTimeFields back;
        back.FromSecondsSince(1970, 4, seconds); // 1 January 1970 was a Thursday
        EXPECT_EQ(back.SecondsSince(1970), seconds);
    }
    PlcDateTimeFields back;
    back.FromSecondsSince(1970, 4, 1709647629u);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 5);
    EXPECT_EQ(back.hour, 14);
    EXPECT_EQ(back.minute, 7);
    EXPECT_EQ(back.second, 9);
    // The weekday is counted on from the one passed in for 1 January of the base year: (4 + 19787)
    // % 7 = 2, a Tuesday.
    EXPECT_EQ(back.dayOfWeek, 2);

    back.FromSecondsSince(1970, 4, 951782400u);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);

    back.Clear();
    EXPECT_EQ(back.year, 0);
    EXPECT_EQ(back.dayOfWeek, 0);
}

// The process clock and the clock setter are fakes; the zone is set per test.
class LocalTime : public ::testing::Test
{
protected:
    // Takes UTC seconds, whatever zone the test has set.
    void SetAt(int64_t unixSeconds) { clock.SetRealtimeNs(unixSeconds * NsPerSecond); }

    // Declared before the two members that are given it, so it is built first and destroyed last.
    ManualClock clock;
    ScopedClock installed{clock};
    FakeClockSetter setter{&clock};
};

TEST_F(LocalTime, BerlinAcrossBothDaylightSavingChanges)
{
    const ScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        int64_t utc;
        const char* local;
    };
    // In spring 01:59:59 is followed by 03:00:00. In autumn 02:59:59 is followed by 02:00:00, so
    // that hour occurs twice and its local text no longer names a single instant.
    const Case cases[] = {
        {1711846799, "2024-03-31 01:59:59"}, {1711846800, "2024-03-31 03:00:00"},
        {1729990799, "2024-10-27 02:59:59"}, {1729990800, "2024-10-27 02:00:00"},
        {1709647629, "2024-03-05 15:07:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        SetAt(c.utc);
        EXPECT_EQ(Fields(DateTime()), c.local);

        // The argument 0 selects the timestamp constructor; without an argument the value would be
        // read from the clock.
        DateTime converted(0);
        DateTime::FromFileTimeMs(c.utc * 1000 + 11'644'473'600'000, true, converted);
        EXPECT_EQ(Fields(converted), c.local);
        DateTime utc(0);
        DateTime::FromFileTimeMs(c.utc * 1000 + 11'644'473'600'000, false, utc);
        // The way back is checked on the UTC value because ToFileTimeMs applies no zone; the
        // Berlin fields would come out one or two hours off.
        EXPECT_EQ(DateTime::ToFileTimeMs(utc), c.utc * 1000 + 11'644'473'600'000);
    }
    SetAt(1709647629);
    EXPECT_EQ(Tiller::Utility::Clock::GetSystemTimeMs(), 1709647629LL * 1000 + 11'644'473'600'000);
}

TEST_F(LocalTime, SettingTheTimeOfDayIsRefusedAroundMidnight)
{
    const ScopedTimeZone zone("UTC");
    // Three seconds on either side of midnight are refused, while five seconds after it, tried
    // below, is accepted.
    for (int64_t now : {1717286397LL /* 23:59:57 */, 1717286403LL /* 00:00:03 */}) {
        SetAt(now);
        EXPECT_FALSE(DateTime::SetSystemTimeOfDay(0, 30, 12)) << now;
    }
    EXPECT_TRUE(setter.requests.empty());

    SetAt(1717286405); // 00:00:05
    EXPECT_TRUE(DateTime::SetSystemTimeOfDay(0, 30, 12));
    ASSERT_EQ(setter.requests.size(), 1u);
    // The date is kept: 1717286405 - 5 is the midnight just past, and adding 12:30:00 gives
    // 1717331400. The arguments run second, minute, hour.
    EXPECT_EQ(setter.requests[0], (1717286405LL - 5 + 12 * 3600 + 30 * 60) * NsPerSecond);

    EXPECT_FALSE(DateTime::SetSystemTimeOfDay(60, 0, 0));
    EXPECT_FALSE(DateTime::SetSystemTimeOfDay(0, 0, 24));
    EXPECT_EQ(setter.requests.size(), 1u);
}

TEST_F(LocalTime, SettingTheDateFromPlcValuesChecksTheFields)
{
    const ScopedTimeZone zone("Europe/Berlin");
    PlcDateTimeFields fields;
    fields.year = 2024;
    fields.month = 3;
    fields.day = 5;
    fields.hour = 15;
    fields.minute = 7;
    fields.second = 9;
    EXPECT_TRUE(DateTime::SetSystemDateTimeFromPlc(fields));
    ASSERT_EQ(setter.requests.size(), 1u);
    // 15:07:09 in Berlin is 14:07:09 UTC in early March. The PLC path requests half a second on
    // top of the whole second.
    EXPECT_EQ(setter.requests[0], 1709647629LL * NsPerSecond + 500'000'000);

    // Each row is second, minute, hour, day, month. In the last one both numbers are in range, but
    // 31 February does not exist.
    const uint8_t bad[][5] = {{60, 0, 0, 1, 1}, {0, 60, 0, 1, 1}, {0, 0, 24, 1, 1},
                              {0, 0, 0, 0, 1},  {0, 0, 0, 32, 1}, {0, 0, 0, 1, 0},
                              {0, 0, 0, 1, 13}, {0, 0, 0, 31, 2}};
    for (const auto& b : bad) {
        EXPECT_FALSE(DateTime::SetSystemDateTime(b[0], b[1], b[2], b[3], b[4], 2024));
    }
    EXPECT_EQ(setter.requests.size(), 1u);

    // Valid fields can still fail, because a refusal by the clock setter is passed back to the
    // caller.
    setter.refuse = true;
    EXPECT_FALSE(DateTime::SetSystemDateTime(0, 0, 12, 1, 6, 2024));
}

TEST_F(LocalTime, WindowsFormatPictures)
{
    const ScopedTimeZone zone("UTC");
    const DateTime march(9, 7, 14, 5, 3, 2024);
    // These pictures use other codes than Format: dd is the day here, HH the 24-hour and h the
    // 12-hour clock, tt the AM or PM mark, and text in single quotes is copied.
    EXPECT_EQ(march.FormatWithWindowsFormats("dd.MM.yyyy", "HH:mm:ss", " "), "05.03.2024 14:07:09");
    EXPECT_EQ(march.FormatWithWindowsFormats("dddd, d MMMM yy", "h:mm tt", " - "),
              "Tuesday, 5 March 24 - 2:07 PM");
    EXPECT_EQ(march.FormatWithWindowsFormats("'Day' ddd MMM", "", "|"), "Day Tue Mar");
    EXPECT_EQ(march.FormatWithWindowsFormats("", "HH'h'", "|"), "14h");
    // A date picture of 120 characters produces nothing and is treated like an empty one: the
    // separator goes too and just the time remains.
    EXPECT_EQ(march.FormatWithWindowsFormats(std::string(120, 'x'), "HH", "|"), "14");
    SetAt(1709647629);
    EXPECT_EQ(DateTime::FormatNow("yyyy-MM-dd", "HH:mm", "T"), "2024-03-05T14:07");
}

// The live clock with its neighbours faked.
class FakeSystemValues : public Tiller::Utility::SystemValuesAbs
{
public:
    FakeSystemValues() { Tiller::Utility::SetSystemValues(this); }
    ~FakeSystemValues() override { Tiller::Utility::SetSystemValues(nullptr); }

    bool Read(uint32_t id, int& value) override
    {
        const auto found = values.find(id);
        if (found == values.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    // Stores first and then calls the handler directly, so the handler can read the new value and
    // a test can check the live clock as soon as Write returns.
    bool Write(uint32_t id, int value) override
    {
        values[id] = value;
        if (handlers.count(id) != 0) {
            handlers[id](true);
        }
        return true;
    }
    // There is one handler per id, so a second registration replaces the first. The id doubles as
    // the handle, which is why RemoveObserver can ignore its second argument.
    uintptr_t AddObserver(uint32_t id, ChangeHandler handler) override
    {
        handlers[id] = std::move(handler);
        return id;
    }
    void RemoveObserver(uint32_t id, uintptr_t) override { handlers.erase(id); }

    // Both ids need an entry, since Read fails for an id that is not in the map.
    std::map<uint32_t, int> values{{DateTime::SummerTimeValueId, 0},
                                   {DateTime::TwelveHourValueId, 0}};
    std::map<uint32_t, ChangeHandler> handlers;
};

class FakeClockChangeLog : public Tiller::Utility::ClockChangeLogAbs
{
public:
    FakeClockChangeLog() { Tiller::Utility::SetClockChangeLog(this); }
    ~FakeClockChangeLog() override { Tiller::Utility::SetClockChangeLog(nullptr); }

    int TimeChangeSuppression() override { return suppression; }
    void SetTimeChangeSuppression(int value) override { suppression = value; }
    // Notes the suppression in force at the moment of logging, so a test can see a value that is
    // raised for one change and then put back.
    void LogChangeSystemTime(const DateTime& before, const DateTime& after) override
    {
        changes.push_back(Fields(before) + " -> " + Fields(after) + " @" +
                          std::to_string(suppression));
    }

    int suppression = 0;
    std::vector<std::string> changes;
};

class CountingControl : public Tiller::Utility::DateTimeControlAbs
{
public:
    void SetValue(uint16_t v) override { value = v; }
    void SetMinimum(uint16_t v) override { minimum = v; }
    void SetMaximum(uint16_t v) override { maximum = v; }
    void OnDateTimeChanged() override { ++changes; }

    uint16_t value = 0;
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    int changes = 0;
};

class ErrorObserver : public SystemMessage::Observer
{
public:
    void Show(int, const std::string& text, bool, SystemMessage::Action) override
    {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

class LiveClock : public LocalTime
{
protected:
    // The clock is set before the tables are built, because tests read 23:30 from the live value
    // without a Refresh. The control joins last and its count is still 0 when the test starts.
    void SetUp() override
    {
        SystemMessage::DestroyHub();
        SystemMessage::AddObserver(errors);
        SetAt(1717284600); // 2024-06-01 23:30:00 UTC
        live.InitComponentTables();
        live.AddObserver(&control);
    }
    void TearDown() override
    {
        // Detaches the live value while its fakes still exist. A test may have done so already, so
        // DestroyHelpers has to tolerate a second call.
        live.DestroyHelpers();
        SystemMessage::DestroyHub();
    }

    ScopedTimeZone zone{"UTC"};
    FakeSystemValues values;
    FakeClockChangeLog log;
    std::shared_ptr<ErrorObserver> errors = std::make_shared<ErrorObserver>();
    DateTime live{0};
    CountingControl control;
};

TEST_F(LiveClock, ComponentsReadTheirValueAndRange)
{
    struct Case
    {
        int id;
        uint16_t value;
        uint16_t minimum;
        uint16_t maximum;
    };
    // The columns are id, value, minimum and maximum. The highest day is 31 although June has 30,
    // so the range does not follow the month shown.
    const Case cases[] = {{0, 0, 0, 999}, {1, 0, 0, 59}, {2, 30, 0, 59},       {3, 23, 0, 23},
                          {4, 1, 1, 31},  {5, 6, 1, 12}, {6, 2024, 1997, 2100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        live.GetComponent(control, c.id);
        live.GetComponentRange(control, c.id);
        EXPECT_EQ(control.value, c.value);
        EXPECT_EQ(control.minimum, c.minimum);
        EXPECT_EQ(control.maximum, c.maximum);
    }
}

TEST_F(LiveClock, ChangingAComponentSetsTheClockLogsAndNotifies)
{
    live.SetComponent(DateTime::Minute, 45);
    ASSERT_EQ(setter.requests.size(), 1u);
    EXPECT_EQ(setter.requests[0], (1717284600LL + 15 * 60) * NsPerSecond);
    // Minute 45 replaces 30, which moves the clock by 15 * 60 seconds. The @0 says that no
    // suppression was active.
    EXPECT_THAT(log.changes,
                ::testing::ElementsAre("2024-06-01 23:30:00 -> 2024-06-01 23:45:00 @0"));
    EXPECT_EQ(control.changes, 1);
    EXPECT_TRUE(errors->texts.empty());

    // Ids without a setter change nothing.
    live.SetComponent(42, 1);
    live.SetComponent(-1, 1);
    live.SetComponent(255, 1);
    EXPECT_EQ(setter.requests.size(), 1u);
}

TEST_F(LiveClock, SummerTimeCarriesIntoTheNextAndThePreviousDay)
{
    // The write alone moves the live clock by an hour. 23:30 on Saturday becomes 00:30 on Sunday,
    // so date and weekday have to change along with the hour.
    values.Write(DateTime::SummerTimeValueId, 1);
    EXPECT_EQ(Fields(live), "2024-06-02 00:30:00");
    EXPECT_EQ(live.GetDayOfWeek(), 0);
    values.Write(DateTime::SummerTimeValueId, 0);
    EXPECT_EQ(Fields(live), "2024-06-01 23:30:00");

    SetAt(1717200000); // 2024-06-01 00:00:00
    live.Refresh();
    // Taking an hour off midnight on 1 June crosses the start of the month, so day, month and hour
    // all change.
    live.SetComponent(DateTime::SummerTime, 0);
    EXPECT_EQ(Fields(live), "2024-05-31 23:00:00");
    EXPECT_TRUE(errors->texts.empty());
}

TEST_F(LiveClock, TwelveHourModeFormatsUsDatesAndSuppressesTheChangeLog)
{
    SetAt(1709647629); // 2024-03-05 14:07:09
    live.Refresh();
    values.Write(DateTime::TwelveHourValueId, 1);
    EXPECT_TRUE(live.IsTwelveHourClock());
    // In this mode DD.MM.YY prints the month first, and a pattern with hh gets am or pm appended.
    // Passing true switches both off.
    EXPECT_EQ(live.Format("DD.MM.YY hh:mm:ss"), "03.05.24 02:07:09 pm");
    EXPECT_EQ(live.Format("DD.MM.YY hh:mm:ss", true), "05.03.24 14:07:09");
    EXPECT_EQ(live.Format("DD.MM.YY"), "03.05.24");
    // Suppression is 2 while the change is logged and back at 0 afterwards.
    EXPECT_THAT(log.changes, ::testing::ElementsAre(::testing::EndsWith("@2")));
    EXPECT_EQ(log.suppression, 0);

    // A copy is a plain value: 24-hour clock, day before month.
    const DateTime copy(live);
    EXPECT_EQ(copy.Format("DD.MM.YY hh"), "05.03.24 14");

    SetAt(1709596800); // midnight
    live.Refresh();
    // Hour 0 is written as 12.
    EXPECT_EQ(live.Format("hh:mm"), "12:00 am");
}

TEST_F(LiveClock, ARefusedClockChangePostsTheSystemError)
{
    setter.refuse = true;
    live.SetComponent(DateTime::Hour, 7);
    ASSERT_EQ(errors->texts.size(), 1u);
    EXPECT_THAT(errors->texts[0], ::testing::StartsWith("Setting time failed: "));
    // The wording of the reason is left open; the length just proves that some text follows the
    // prefix.
    EXPECT_GT(errors->texts[0].size(), std::string("Setting time failed: ").size());
    EXPECT_TRUE(log.changes.empty());
    // The control is notified even though the change failed and nothing was logged.
    EXPECT_EQ(control.changes, 1);
}

TEST_F(LiveClock, ControlsThatLeaveAreNotToldAgain)
{
    // The manual clock has not moved, so Refresh notifies without a change of time.
    live.Refresh();
    EXPECT_EQ(control.changes, 1);
    live.RemoveObserver(&control);
    live.Refresh();
    EXPECT_EQ(control.changes, 1);
}

TEST_F(LiveClock, SystemValueSettersGoThroughTheValues)
{
    DateTime::SetTwelveHourValue(1);
    EXPECT_EQ(values.values[DateTime::TwelveHourValueId], 1);
    EXPECT_TRUE(live.IsTwelveHourClock());
    // From here on the live value no longer listens: the static setter still stores the new value,
    // but the time stays at 23:30.
    live.DestroyHelpers();
    DateTime::SetSummerTimeValue(1);
    EXPECT_EQ(values.values[DateTime::SummerTimeValueId], 1);
    EXPECT_EQ(Fields(live), "2024-06-01 23:30:00");
}

// No fake clock or values are installed here. The control keeps its initial zeros, and the hour
// stays 14.
TEST(PlainDateTime, ComponentAccessWithoutTablesDoesNothing)
{
    DateTime plain(9, 7, 14, 5, 3, 2024);
    CountingControl control;
    plain.GetComponent(control, DateTime::Hour);
    plain.GetComponentRange(control, DateTime::Hour);
    plain.SetComponent(DateTime::Hour, 3);
    EXPECT_EQ(control.value, 0);
    EXPECT_EQ(control.maximum, 0);
    EXPECT_EQ(plain.GetHour(), 14);
}

} // namespace
