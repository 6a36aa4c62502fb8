// Label texts of trend-graph axes: number rounding and arrangement, texts by index and the
// date and time kinds in local time.
#include <trend/AxisLabelFormat.h>

#include <graphs/GraphArchive.h>

#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Graphs;

namespace {

// Takes the fields as UTC, whatever zone a test has set. The result is dereferenced without a
// check, so pass only dates and times that exist.
std::int64_t UtcMs(int year, int month, int day, int hour, int minute, int second)
{
    CivilTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return static_cast<std::int64_t>(*MsFromCivil(t));
}

// A value is first brought to a multiple of 0.00001: 2.5e-6 is a quarter of that and becomes 0,
// while 0.00005 is five of them and prints as 5E-005. The exponent has at least three digits. A
// small negative value that rounds away prints as 0, without a minus sign.
TEST(AxisLabelFormatNumber, RoundsToFiveDecimalsAndPrintsFifteenDigits)
{
    const struct
    {
        double value;
        const char* label;
    } cases[] = {
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {-0.000001, "0"},
        {1.0 / 3.0, "0.33333"},
        {2.5e-6, "0"},
        {0.00005, "5E-005"},
        {-0.00001, "-1E-005"},
        {50, "50"},
        {-7.25, "-7.25"},
        {1e20, "1E+020"},
        {123456789012.5, "123456789012.5"},
    };
    AxisLabelFormatNumber plain(0, "");
    for (const auto& c : cases)
        EXPECT_EQ(c.label, plain.Format(c.value)) << c.value;
}

// Mode 1 puts the unit after the number, mode 2 puts it on a line above, and an unknown mode such
// as 7 gives an empty label. Percent signs in the unit are plain text and must not be read as
// format directives.
TEST(AxisLabelFormatNumber, ArrangesTheLabelByMode)
{
    EXPECT_EQ("12 bar", AxisLabelFormatNumber(1, "bar").Format(12));
    EXPECT_EQ("bar\n12", AxisLabelFormatNumber(2, "bar").Format(12));
    EXPECT_EQ("50 %", AxisLabelFormatNumber(1, "%").Format(50));
    EXPECT_EQ("3 100%d%s", AxisLabelFormatNumber(1, "100%d%s").Format(3));
    EXPECT_EQ("", AxisLabelFormatNumber(7, "bar").Format(12));
}

// Only a non-empty text is asked for, not its wording. The largest finite double belongs here
// because multiplying it by 100000 for the rounding would overflow to infinity.
TEST(AxisLabelFormatNumber, NonFiniteValuesGiveATextWithoutCrashing)
{
    AxisLabelFormatNumber plain(0, "");
    EXPECT_FALSE(plain.Format(std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_FALSE(plain.Format(std::numeric_limits<double>::infinity()).empty());
    EXPECT_FALSE(plain.Format(-std::numeric_limits<double>::max()).empty());
}

// The index is cut, not rounded, so 2.9 picks entry 2. Converting NaN or 1e30 to an integer is
// undefined in C++, so the range has to be checked on the double first.
TEST(AxisLabelFormatTexts, TextListByTruncatedIndexAndEmptyOutside)
{
    const std::vector<std::string> list{"A", "B", "C"};
    AxisLabelFormatTextList texts(&list);
    EXPECT_EQ("C", texts.Format(2.9));
    EXPECT_EQ("A", texts.Format(0));
    for (double outside : {3.0, -1.0, std::nan(""), 1e30})
        EXPECT_EQ("", texts.Format(outside)) << outside;
    AxisLabelFormatTextId ids([](std::uint32_t id) { return id == 7 ? "seven" : ""; });
    EXPECT_EQ("seven", ids.Format(7.6));
    EXPECT_EQ("", ids.Format(8));
    EXPECT_EQ("", ids.Format(-1));
}

TEST(AxisLabelFormatTime, EveryFormatNameInLocalTime)
{
    Halyard::Test::ScopedTimeZone zone("Europe/Berlin");
    // 2024-03-05 14:07:09 CET is 13:07:09 UTC.
    const std::int64_t t = UtcMs(2024, 3, 5, 13, 7, 9) + 999;
    const struct
    {
        const char* name;
        const char* label;
    } cases[] = {
        {"hh:mm:ss", "14:07:09"},
        {"hh:mm.ss", "14:07.09"},
        {"hh:mm", "14:07"},
        {"DD.MM.YY", "05.03.24"},
        {"DD.MM.YY hh:mm", "05.03.24 14:07"},
        {"DD.MM.YY hh:mm:ss", "05.03.24 14:07:09"},
        {"DD.MM.YY hh:mm.ss", "05.03.24 14:07.09"},
        {"DD.MM.YYYY", "05.03.2024"},
        {"DD.MM.YYYY hh:mm", "05.03.2024 14:07"},
        {"DD.MM.YYYY hh:mm:ss", "05.03.2024 14:07:09"},
        {"DD.MM.YYYY hh:mm.ss", "05.03.2024 14:07.09"},
        {"YY/MM/DD", "24/03/05"},
        {"YY-MM-DD", "24-03-05"},
    };
    Halyard::Test::SystemMessageRecorder messages;
    for (const auto& c : cases) {
        auto format = MakeTimeLabelFormat(c.name);
        EXPECT_EQ(c.label, format->FormatTime(t)) << c.name;
        EXPECT_EQ(c.label, format->Format(static_cast<double>(t) + 0.7)) << c.name;
    }
    // A known name must not post the message for unknown formats.
    EXPECT_TRUE(messages.All().empty());
}

// Berlin changes its clocks at 01:00 UTC. In spring one second leads from 01:59:59 to 03:00:00. In
// autumn 00:30 and 01:30 UTC both read 02:30:00, so equal labels can stand for different times.
TEST(AxisLabelFormatTime, ClockTimesAcrossTheSpringSwitch)
{
    Halyard::Test::ScopedTimeZone zone("Europe/Berlin");
    auto format = MakeTimeLabelFormat("DD.MM.YYYY hh:mm:ss");
    const std::int64_t before = UtcMs(2024, 3, 31, 0, 59, 59);
    EXPECT_EQ("31.03.2024 01:59:59", format->FormatTime(before));
    EXPECT_EQ("31.03.2024 03:00:00", format->FormatTime(before + 1000));
    const std::int64_t autumn = UtcMs(2024, 10, 27, 0, 30, 0);
    EXPECT_EQ("27.10.2024 02:30:00", format->FormatTime(autumn));
    EXPECT_EQ("27.10.2024 02:30:00", format->FormatTime(autumn + 3600 * 1000));
}

TEST(AxisLabelFormatTime, UnknownNamePostsItsMessageAndShowsSeconds)
{
    Halyard::Test::ScopedTimeZone zone("UTC");
    Halyard::Test::SystemMessageRecorder messages;
    auto format = MakeTimeLabelFormat("hh-mm");
    // Stops the test unless exactly one message came, so the index below is valid.
    ASSERT_EQ(1u, messages.All().size());
    EXPECT_EQ("Graph time format not found. Using hh:mm:ss instead.", messages.All()[0].text);
    EXPECT_EQ(SystemMessage::Action::Continue, messages.All()[0].action);
    EXPECT_EQ("12:34:56", format->FormatTime(UtcMs(2020, 1, 2, 12, 34, 56)));
    // Not a time: the start of the time base.
    EXPECT_EQ("00:00:00", format->Format(std::nan("")));
    // A time before the start of the time base is held at that start instead of wrapping to a huge
    // value.
    EXPECT_EQ("00:00:00", format->FormatTime(-5));
}

} // namespace
