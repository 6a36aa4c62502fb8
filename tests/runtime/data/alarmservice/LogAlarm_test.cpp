/*
 * Checks which alarm records the event log writes and what their lines look like. Records reach
 * the log either directly through LogAlarm or through the service after a tag change. The log file
 * is then read back without its start entry and timestamps. The alarm text in the last column
 * needs an alarm sink at the runtime.
 */
#include "AlarmServiceFixture.h"

#include <alarms/Alarm.h>

namespace AlarmServiceTest {
namespace {

using Strings = std::vector<std::string>;

class LogAlarmTest : public AlarmServiceFixture
{
};

TEST_F(LogAlarmTest, TheCategoryFollowsTheClassAndOnlyLoggedProjectAlarmsAreWritten)
{
    HalyardLogServer& server = Start();
    MakeService();
    // Tag 5 has class 5 % 3 = 2 and would otherwise appear as a Message Log line.
    m_Tags[5]->alarmFlag0 = false; // not logged
    struct Case
    {
        const char* name;
        ::Alarm::Alarm record;
        std::string entry; // empty: nothing written
    };
    const Case cases[] = {
        {"class 0", ::Alarm::Alarm(*m_Tags[0], 1000, 2), "\t<Error Log>\tAlarm0\t\t1\ttext 0"},
        {"class 1", ::Alarm::Alarm(*m_Tags[1], 1000, 2), "\t<Warning Log>\tAlarm1\t\t1\ttext 1"},
        {"class 2", ::Alarm::Alarm(*m_Tags[2], 1000, 1), "\t<Message Log>\tAlarm2\t\t0\ttext 2"},
        {"not logged", ::Alarm::Alarm(*m_Tags[5], 1000, 2), ""},
        {"system error", ::Alarm::Alarm::MakeSystemAlarm(0, 7, 1000), ""},
        {"system message", ::Alarm::Alarm::MakeSystemAlarm(1, 8, 1000), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries pile up in one file over all cases, so a skipped record shows as an unchanged
        // count.
        const std::size_t before = AlarmEntries().size();
        server.LogAlarm(c.record);
        const Strings entries = AlarmEntries();
        if (c.entry.empty()) {
            EXPECT_EQ(entries.size(), before);
        } else {
            ASSERT_EQ(entries.size(), before + 1);
            EXPECT_EQ(entries.back(), c.entry);
        }
    }
}

TEST_F(LogAlarmTest, SuppressionLevelOneStillLogsAlarmsLevelTwoDoesNot)
{
    HalyardLogServer& server = Start();
    MakeService();
    server.SetSuppressionLevel(1);
    // The came change is made at level 1 and the gone change at level 2, so one line with state 1
    // remains.
    Set(1, true);
    server.SetSuppressionLevel(2);
    Set(1, false);
    server.SetSuppressionLevel(0);
    EXPECT_EQ(AlarmEntries(), (Strings{"\t<Warning Log>\tAlarm1\t\t1\ttext 1"}));
}

TEST_F(LogAlarmTest, WithoutAnAlarmSinkTheTextColumnStaysEmpty)
{
    HalyardLogServer& server = Start();
    // No service was made, so the line ends right after the tab that precedes the text.
    server.LogAlarm(::Alarm::Alarm(*m_Tags[1], 1000, 2));
    EXPECT_EQ(AlarmEntries(), (Strings{"\t<Warning Log>\tAlarm1\t\t1\t"}));
}

} // namespace
} // namespace AlarmServiceTest
