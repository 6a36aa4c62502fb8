/*
 * Follows alarm-tag changes through the complete service: a tag's change is queued, the queue's
 * run turns it into a history record, and from there it reaches the ring, the log, the indicator
 * and the registered window. Set changes a tag and runs the queue at once; tests that need the
 * moment in between set the tag themselves. Calling MakeService again replaces the service but
 * keeps the ring, so the new one starts with the stored records. A window is a local object of its
 * test, and the recorded calls show what the service told it.
 */
#include "AlarmServiceFixture.h"

#include <alarms/Alarm.h>

#include <thread>

namespace AlarmServiceTest {
namespace {

using Halyard::Test::RecordingAlarmWindow;
using Strings = std::vector<std::string>;

class ServiceTest : public AlarmServiceFixture
{
};

TEST_F(ServiceTest, ATransitionBecomesARecordAndALogLine)
{
    Start();
    MakeService();
    Set(1, true);
    Set(1, false);
    EXPECT_EQ(Records(), (Strings{"1:1", "1:0"}));
    EXPECT_EQ(AlarmEntries(), (Strings{"\t<Warning Log>\tAlarm1\t\t1\ttext 1",
                                       "\t<Warning Log>\tAlarm1\t\t0\ttext 1"}));
}

TEST_F(ServiceTest, ASecondCameAddsNothingAndAFirstGoneIsRefused)
{
    Start();
    MakeService();
    // Called directly, past the tag and the queue, to reach transitions that a tag might not
    // report. The second came repeats the current state, and alarm 3 has never come, so its gone
    // has nothing to end.
    Service().OnAlarmTagChanged(*m_Tags[0], true, 1000);
    Service().OnAlarmTagChanged(*m_Tags[0], true, 1001);
    Service().OnAlarmTagChanged(*m_Tags[3], false, 1002);
    EXPECT_EQ(Records(), (Strings{"0:1"}));
    EXPECT_EQ(AlarmEntries(), (Strings{"\t<Error Log>\tAlarm0\t\t1\ttext 0"}));
}

// The data object is only read on the GUI thread after all three changes: each change must
// still become its own record, in order.
TEST_F(ServiceTest, TogglesFromAnotherThreadBeforeTheGuiThreadRunsAreAllKept)
{
    MakeService();
    std::thread writer([this] {
        m_Tags[2]->Set(true);
        m_Tags[2]->Set(false);
        m_Tags[2]->Set(true);
    });
    writer.join();
    // The writer has finished, yet there is no record: records are made when the queue runs, not
    // on the thread that sets the tag.
    EXPECT_TRUE(Records().empty());
    RunQueue();
    EXPECT_EQ(Records(), (Strings{"2:1", "2:0", "2:1"}));
}

TEST_F(ServiceTest, ChangesQueuedForAServiceThatIsGoneDoNothing)
{
    MakeService();
    // The change is still queued when the service goes away, so running the queue must not reach
    // the destroyed service.
    m_Tags[2]->Set(true);
    m_Runtime.SetAlarmSink(nullptr);
    RunQueue();
    m_Tags[2]->Set(false); // no observer left
    RunQueue();
    // The new service reads the ring, which would show a record if one of the changes had still
    // got through.
    MakeService();
    EXPECT_EQ(Records(), Strings{});
}

TEST_F(ServiceTest, ConfirmAllSkipsAnActiveAlarmButAConfirmationIsRecorded)
{
    MakeService();
    // Alarm 0 has an even id and so needs confirmation.
    Set(0, true);
    ASSERT_TRUE(Indicator()) << "a new unconfirmed alarm sets the indicator";
    Service().ConfirmAll(false);
    EXPECT_EQ(Records(), (Strings{"0:1"}));
    // Confirming the record itself works while the alarm is active and adds a record with state X;
    // ConfirmAll had passed over it.
    Service().Confirm(Newest());
    EXPECT_EQ(Records(), (Strings{"0:1", "0:X"}));
    Set(0, false);
    EXPECT_EQ(Records(), (Strings{"0:1", "0:X", "0:0"}));
    EXPECT_FALSE(Indicator()) << "confirmed and gone";
}

// Alarms 0, 1, 2 and 4 have come and gone. Alarm 1 has an odd id and needs no confirmation, so it
// never appears. The others are confirmed from the newest to the oldest: 4, 2, 0. The window's
// choice, id 2, counts only when the call asks for the filter.
TEST_F(ServiceTest, ConfirmAllTakesTheAlarmsTheWindowFilterLets)
{
    struct Case
    {
        const char* name;
        bool window;
        bool filter;
        Strings confirmed;
    };
    const Case cases[] = {
        {"no window, filtered: all", false, true, {"4:X", "2:X", "0:X"}},
        {"window, filtered: taken ids", true, true, {"2:X"}},
        {"window, unfiltered: all", true, false, {"4:X", "2:X", "0:X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ring outlives the service, so without the clear each case would begin with the
        // records of the one before.
        MakeService().ClearAllHistory();
        RecordingAlarmWindow window;
        window.takesAll = false;
        window.takenIds = {2};
        for (std::uint32_t id : {0u, 1u, 2u, 4u}) {
            Set(id, true);
            Set(id, false);
        }
        if (c.window) {
            Service().SetWindow(&window);
        }
        // Slicing from the old count works because the fixture's setting of 100 leaves room; a
        // full history would drop records at the front and shift the positions.
        const std::size_t before = Records().size();
        Service().ConfirmAll(c.filter);
        const Strings records = Records();
        EXPECT_EQ(Strings(records.begin() + static_cast<std::ptrdiff_t>(before), records.end()),
                  c.confirmed);
        // The window is destroyed at the end of this pass, so the service has to let go of it
        // first.
        Service().ResetWindow(&window);
    }
}

// The window accepts id 1 only. Alarm 3 is therefore noted and its current line removed, but
// nothing is inserted. When alarm 1 goes, its line is removed without a new one.
TEST_F(ServiceTest, TheWindowFollowsEachNewRecord)
{
    MakeService();
    RecordingAlarmWindow window;
    window.takesAll = false;
    window.takenIds = {1};
    Service().SetWindow(&window);
    Set(1, true);
    EXPECT_EQ(window.Take(), (Strings{"Note 1", "RemoveCurrent 1", "InsertNew 1", "End(1)"}));
    Set(3, true);
    EXPECT_EQ(window.Take(), (Strings{"Note 3", "RemoveCurrent 3", "End(0)"}));
    Set(1, false);
    EXPECT_EQ(window.Take(), (Strings{"Note 1", "RemoveCurrent(gone) 1", "End(1)"}));
    EXPECT_EQ(Service().ResetWindow(&window), &window);
    Set(3, false);
    EXPECT_TRUE(window.Take().empty());
}

// The setting allows two records, and 1:1 and 1:0 fill them. Adding 3:1 drops 1:1, and the window
// must hear of that before the new line comes in.
TEST_F(ServiceTest, ARecordDroppedFromAHistoryViewIsRemovedBeforeTheInsert)
{
    m_Runtime.SetAlarmServiceSetting(2);
    MakeService();
    Set(1, true);
    Set(1, false);
    RecordingAlarmWindow window;
    window.historyView = true;
    window.historyMode = true;
    Service().SetWindow(&window);
    Set(3, true);
    EXPECT_EQ(window.Take(), (Strings{"Note 3", "RemoveRecord 1", "InsertNew 3", "End(1)"}));
    EXPECT_EQ(Records(), (Strings{"1:0", "3:1"}));
}

// The records are visited from the newest: 1:0, 3:1, 1:1. The gone alarm 1 gets no line, 3 is
// inserted, and the older 1:1 is passed over because a newer record of that alarm was already
// seen.
TEST_F(ServiceTest, ARefreshShowsTheNewestRecordOfEachAlarm)
{
    MakeService();
    Set(1, true);
    Set(3, true);
    Set(1, false);
    RecordingAlarmWindow window;
    Service().SetWindow(&window);
    Service().Refresh();
    EXPECT_EQ(window.Take(),
              (Strings{"Clear", "Note 1", "Note 3", "Insert 3", "Note 1", "Redraw"}));
}

TEST_F(ServiceTest, AWindowThatUnregistersDuringARefreshIsLeftAlone)
{
    MakeService();
    Set(1, true);
    Set(3, true);
    RecordingAlarmWindow window;
    // The window unregisters inside the first note, so the service must not use a window pointer
    // it took before the call: neither an insert nor the final redraw may follow.
    window.onNote = [&](::Alarm::Alarm&) { Service().ResetWindow(&window); };
    Service().SetWindow(&window);
    Service().Refresh();
    EXPECT_EQ(window.Take(), (Strings{"Clear", "Note 3"}));
}

TEST_F(ServiceTest, AlarmIdsBeyondTheDefinitionsAreRefused)
{
    MakeService();
    Tag::AlarmValue stray(true);
    // The defined ids are 0 to 7, so 8 is the first one out of range.
    stray.alarmOrdinal = Count;
    Service().AppendEntry(::Alarm::Alarm(stray, 1000, 2));
    EXPECT_TRUE(Records().empty());
}

TEST_F(ServiceTest, AHistoryFullTagFollowsOnlyWhenTheProjectDefinesIt)
{
    m_Runtime.SetAlarmServiceSetting(2);
    MakeService();
    Set(1, true);
    Set(3, true);
    EXPECT_TRUE(Service().IsFull());

    Tag::AlarmValue full(false);
    m_Runtime.AddSystemValue(130, &full);
    // The new service loads both records from the ring, so the history is full from the start and
    // the tag is set without any new alarm.
    MakeService();
    EXPECT_TRUE(full.Get()) << "written at construction";
    // Both alarms have to be gone first, because the record of an active alarm survives a clear
    // and would keep the history full.
    Set(1, false);
    Set(3, false);
    Service().ClearAllHistory();
    Service().UpdateStatusTags();
    EXPECT_FALSE(full.Get());
    // The tag is a local object, so the service that writes it must go first.
    m_Runtime.SetAlarmSink(nullptr);
}

TEST_F(ServiceTest, SystemRecordsReachTheHistoryAndTheRingButNotTheLog)
{
    Start();
    MakeService();
    ::Alarm::Alarm message = ::Alarm::Alarm::MakeSystemAlarm(1, 17, 1000);
    message.SetPersistent();
    Service().AppendEntry(message);
    Service().AppendEntry(::Alarm::Alarm::MakeSystemAlarm(0, 18, 1001)); // not persistent
    ASSERT_EQ(Service().GetCount(), 2u);
    EXPECT_TRUE(AlarmEntries().empty());
    // Loading from the ring tells the two system records apart: 17 was marked persistent and
    // returns, 18 was held only by the old service.
    MakeService();
    ASSERT_EQ(Service().GetCount(), 1u) << "only the persistent one is in the ring";
    EXPECT_TRUE(Service().Begin()->IsSystemAlarm());
    Service().ClearSystemHistory();
    EXPECT_EQ(Service().GetCount(), 0u);
}

} // namespace
} // namespace AlarmServiceTest
