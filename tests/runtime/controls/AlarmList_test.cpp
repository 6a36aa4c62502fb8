// The alarm list against a fake alarm service: priority groups as alarms come and go, newest
// first, the column layout, the id filter, the three views, confirmation, the selected number,
// the history clear mask and the help and extension screens.
#include "ControlFixture.h"
#include "support/AlarmTags.h"
#include "support/FakeAlarmListHost.h"
#include "support/FakeAlarmService.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <controls/AlarmList.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

using namespace Halyard::Test;
using Controls::AlarmList;
using Controls::AlarmListLayout;
using Controls::AlarmListMetrics;
using Controls::AlarmListRecord;

namespace {

// Puts an AlarmList on a kit root with a fake alarm service and a fake host, then reads the shown
// rows back as a string of ids from the top line down. A test first sets record, filter and host
// values and only then calls Make, which builds and attaches the list. Alarms come in either live
// through Raise or as history records that the list picks up when it is filled. What the list does
// to the outside is seen in the call lists of the service and the host, which tests empty between
// steps. The column layout is computed by a plain function and is tested without a list.
constexpr uint8_t Came = 2;
constexpr uint8_t Gone = 1;

class AlarmListTest : public ControlTest
{
protected:
    AlarmListTest()
    {
        // Classes 0, 1 and 2 of alarms 0-9, 10-19 and 20-29; all confirmable and persistent.
        for (uint32_t id = 0; id < 30; ++id)
            alarms.Define(id, true, true).alarmCode = static_cast<uint8_t>(id / 10);
        record.flags = AlarmListRecord::TextColumn | AlarmListRecord::NumberColumn |
                       AlarmListRecord::StateColumn | AlarmListRecord::AllIds;
        record.selectionStyle = 1;
        record.linesPerAlarm = 1;
        record.columnOrder = {1, 2, 3, 0xFF};
        // Indexed by alarm class: alarms 0-9 fall in group 0, 10-19 in group 1 and 20-29 in group
        // 3.
        record.groups = {0, 1, 3};
        record.numberMask = "####";
    }
    void TearDown() override
    {
        // The command handler is a single instance that outlives the test. Commands still queued
        // are run while the list and the root exist, so that none is left for the next test.
        CGUICommandHandler::Instance().Execute();
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }

    AlarmList* Make(int16_t width = 400, int16_t height = 200)
    {
        const auto head = Controls::ItemHead::FromRect(0, 0, width, height, 1, 0);
        std::array<Controls::TextFormatRecord, 4> formats{};
        // Each format gets its own text colour, so the four can be told apart.
        for (std::size_t i = 0; i < formats.size(); ++i)
            formats[i].textColour = 0xFF000010u + static_cast<uint32_t>(i);
        auto* list = new AlarmList(&root, &host, head, record, filter, formats, &service, listHost);
        list->Attach();
        return list;
    }
    // An event of alarm id: mask 2 came, 1 gone.
    Alarm::Alarm Event(uint32_t id, uint8_t mask = Came)
    {
        // The time goes up before each event, so every event is newer than those made before it.
        return Alarm::Alarm(alarms[id], ++time, mask);
    }
    static std::string Ids(const AlarmList& list)
    {
        std::string text;
        // The loop ends at the first line without an alarm.
        for (int line = 0; const Alarm::Alarm* alarm = list.AlarmOnLine(line); ++line)
            text += (text.empty() ? "" : " ") + std::to_string(alarm->GetId());
        return text;
    }

    AlarmTags alarms;
    uint32_t time = 5000;
    AlarmListRecord record;
    std::vector<uint32_t> filter;
    FakeAlarmService service;
    FakeAlarmListHost listHost;
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
};

TEST_F(AlarmListTest, PriorityOrderKeepsHighGroupsAboveTheOthers)
{
    listHost.priorityOrder = true;
    AlarmList* list = Make();
    // Class 2 alarms (20-29) are group 3, class 1 group 1, class 0 group 0.
    for (uint32_t id : {1u, 11u, 2u, 21u, 12u})
        service.Raise(Event(id));
    // They came as 1, 11, 2, 21, 12. Each goes to the end of its own group, so 21 passes
    // everything, and 11 and 12 stand above 1 and 2 in the order they came.
    EXPECT_EQ(Ids(*list), "21 11 12 1 2");
    const auto& rows = list->GetRows();
    // A group's end is the row just after its last one: the high group is row 0 and ends at 1, the
    // middle group is rows 1 and 2 and ends at 3.
    EXPECT_EQ(rows.GroupEnd(Controls::AlarmRows::High), 1u);
    EXPECT_EQ(rows.GroupEnd(Controls::AlarmRows::Middle), 3u);

    // Gone and confirmed: the row goes, the groups shrink with it.
    Alarm::Alarm gone = Event(11, Gone);
    // The row goes only because the alarm is both gone and confirmed as gone.
    gone.SetStateFlags(Alarm::State::Gone | Alarm::State::ConfirmedGone);
    service.Raise(gone);
    EXPECT_EQ(Ids(*list), "21 12 1 2");
    EXPECT_EQ(rows.GroupEnd(Controls::AlarmRows::High), 1u);
    EXPECT_EQ(rows.GroupEnd(Controls::AlarmRows::Middle), 2u);
    // Goes in behind 21 at row 1, which moves the middle group down by one.
    service.Raise(Event(22));
    EXPECT_EQ(Ids(*list), "21 22 12 1 2");

    // A refresh inserts each at the start of its group, newest first.
    service.Refresh();
    EXPECT_EQ(Ids(*list), "21 22 12 1 2");

    // Without the order a refresh puts each alarm at row 0: oldest on top.
    list->SetPriorityOrderValue(0);
    EXPECT_FALSE(listHost.priorityOrder);
    // Without groups only age counts. Alarm 12 came after 21 and so stands below it, although its
    // class was raised earlier by 11.
    EXPECT_EQ(Ids(*list), "1 2 21 12 22");
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"Priority(0)"}));
    // Toggling twice comes back; an unchanged value does nothing.
    list->SetPriorityOrderValue(0xFFFF);
    // 0xFFFF toggles, here from off to on. The 7 that follows counts as on, which is already the
    // state, so the host hears of one change and not two.
    EXPECT_TRUE(listHost.priorityOrder);
    list->SetPriorityOrderValue(7);
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"Priority(1)"}));
}

TEST_F(AlarmListTest, NewestFirstShowsTheLastRowOnLineZero)
{
    record.flags |= AlarmListRecord::NewestFirst;
    AlarmList* list = Make();
    for (uint32_t id : {3u, 4u, 5u})
        service.Raise(Event(id));
    EXPECT_EQ(Ids(*list), "5 4 3");
    EXPECT_EQ(list->GetRows().GetAt(0)->GetId(), 3);
}

TEST(AlarmListLayout, TextColumnTakesWhatTheOtherColumnsLeave)
{
    struct Case
    {
        const char* what;
        uint8_t flags;
        uint8_t lines;
        float innerWidth;
        bool fits;
        float textWidth;
    };
    // Widths: state 8, number 32, time 64; separator 1, padding 4.
    constexpr uint8_t Text = AlarmListRecord::TextColumn;
    constexpr uint8_t All = Text | AlarmListRecord::StateColumn | AlarmListRecord::NumberColumn |
                            AlarmListRecord::TimeColumn;
    // Text alone loses its padding on both sides: 200 - 8 = 192. With four columns each costs 9,
    // two paddings and a separator, and the three fixed widths add 104, so 140 is the exact need:
    // it leaves 0, and 139 leaves -1. With two lines the text has a line of its own, so the fixed
    // columns no longer count and 100 gives 92.
    const Case cases[] = {
        {"text only", Text, 1, 200, true, 192},
        {"all columns", All, 1, 200, true, 200 - (9 * 4 + 104)},
        {"exactly enough", All, 1, 140, true, 0},
        {"one pixel short", All, 1, 139, false, -1},
        {"several lines need only the padding", All, 2, 100, true, 92},
        {"no text column never fails", All & ~Text, 1, 10, true, 10 - (9 * 3 + 104)},
    };
    AlarmListMetrics metrics{10, 8, 32, 64};
    for (const Case& c : cases) {
        AlarmListRecord record;
        record.flags = c.flags;
        record.linesPerAlarm = c.lines;
        record.columnOrder = {0, 1, 2, 3};
        // Compute reports through this argument whether the text column has room.
        bool fits = false;
        const auto layout = AlarmListLayout::Compute(record, metrics, c.innerWidth, 1, fits);
        EXPECT_EQ(fits, c.fits) << c.what;
        // The column is laid out only if it was asked for and fits. The width is compared in every
        // case, even where it is negative.
        EXPECT_EQ(layout.textColumn, c.fits && (c.flags & Text) != 0) << c.what;
        EXPECT_FLOAT_EQ(layout.textWidth, c.textWidth) << c.what;
    }
}

TEST(AlarmListLayout, SeveralLinesPutTheTextBelowTheOtherColumns)
{
    AlarmListMetrics metrics{10, 8, 32, 64};
    AlarmListRecord record;
    record.linesPerAlarm = 3;
    record.lineHeight = 20;
    record.columnOrder = {0, 3, 0xFF, 2};
    record.flags = AlarmListRecord::TextColumn | AlarmListRecord::TimeColumn;
    bool fits = false;
    auto layout = AlarmListLayout::Compute(record, metrics, 300, 2, fits);
    ASSERT_EQ(layout.cells.size(), 2u);
    // The time on the first line, offset (20 - 10) / 2; the text on lines 2 and 3.
    EXPECT_EQ(layout.cells[0].kind, AlarmListRecord::Time);
    EXPECT_FLOAT_EQ(layout.cells[0].y, 5);
    EXPECT_FLOAT_EQ(layout.cells[1].x, 4);
    EXPECT_FLOAT_EQ(layout.cells[1].y, 20);
    // The text gets the two lines the other columns do not use, 2 times 20.
    EXPECT_FLOAT_EQ(layout.cells[1].height, 40);
    // Three lines of 20, plus the separator of 2 passed to Compute.
    EXPECT_FLOAT_EQ(layout.rowHeight, 62);

    record.flags = AlarmListRecord::TextColumn;
    layout = AlarmListLayout::Compute(record, metrics, 300, 2, fits);
    ASSERT_EQ(layout.cells.size(), 1u);
    // With no other column to stand below, the text starts at the top and takes all three lines.
    EXPECT_FLOAT_EQ(layout.cells[0].y, 0);
    EXPECT_FLOAT_EQ(layout.cells[0].height, 60);

    // Automatic height: "0" plus 2 with one line; a zero row height counts as 1.
    record.linesPerAlarm = 1;
    record.lineHeight = 255;
    layout = AlarmListLayout::Compute(record, metrics, 300, 2, fits);
    // The text height 10 plus 2. The separator is not part of it, as the next case shows: with a
    // separator of 0 and a text height of 0 the row is still 2 high.
    EXPECT_FLOAT_EQ(layout.rowHeight, 12);
    EXPECT_FLOAT_EQ(layout.cells[0].y, 1);
    layout = AlarmListLayout::Compute(record, AlarmListMetrics{}, 300, 0, fits);
    EXPECT_FLOAT_EQ(layout.rowHeight, 2);
    record.lineHeight = 0;
    record.linesPerAlarm = 2;
    layout = AlarmListLayout::Compute(record, AlarmListMetrics{}, 300, 0, fits);
    EXPECT_FLOAT_EQ(layout.rowHeight, 1);
}

TEST_F(AlarmListTest, TooNarrowForTheTextColumnSaysSo)
{
    SystemMessageRecorder messages;
    record.flags |= AlarmListRecord::TimeColumn;
    listHost.texts[0] = "hh:mm:ss";
    AlarmList* list = Make(120, 100);
    // The list gives up the text column and says so once, but goes on working: the alarm raised
    // below still gets its row.
    EXPECT_FALSE(list->GetLayout().textColumn);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"No space for error text column available"}));
    service.Raise(Event(1));
    EXPECT_EQ(Ids(*list), "1");
}

TEST_F(AlarmListTest, IdFilterOfFortyBitsReadsTwoWords)
{
    // With AllIds set the filter words would not be looked at. The complement is an int, so it is
    // cast back to the width of the flags.
    record.flags &= static_cast<uint8_t>(~AlarmListRecord::AllIds);
    // Covers ids 0 to 39. Word 0 is 6, bits 1 and 2; word 1 has bits 0 and 7, which stand for 32 +
    // 0 and 32 + 7.
    record.filterBits = 40;
    filter = {0x00000006u, 0x00000081u}; // ids 1, 2, 32 and 39
    AlarmList* list = Make();
    std::string shown;
    // Goes on past the 40 filter bits and also past the 64 bits of both words, where every id has
    // to be refused.
    for (uint16_t id = 0; id < 70; ++id)
        if (list->TakesId(id))
            shown += std::to_string(id) + " ";
    EXPECT_EQ(shown, "1 2 32 39 ");
    for (uint32_t id : {1u, 3u, 2u})
        service.Raise(Event(id));
    EXPECT_EQ(Ids(*list), "1 2");
    // System alarms only in the system history.
    EXPECT_FALSE(list->Takes(Alarm::Alarm::MakeSystemAlarm(0, 1, 1)));

    // The record still announces 40 bits, but there are no words behind them. Every id asked for
    // then counts as filtered out.
    filter.clear();
    AlarmList* empty = Make();
    EXPECT_FALSE(empty->TakesId(1));
}

TEST_F(AlarmListTest, ShowHistoryTogglesBetweenTheViews)
{
    // Five records, oldest first: alarm 1 came, system alarm 7, alarm 2 came, system alarm 8,
    // alarm 1 gone. Each view below is a different selection from these.
    service.history.Append(Event(1));
    service.history.Append(Alarm::Alarm::MakeSystemAlarm(0, 7, ++time));
    service.history.Append(Event(2));
    service.history.Append(Alarm::Alarm::MakeSystemAlarm(1, 8, ++time));
    service.history.Append(Event(1, Gone));
    AlarmList* list = Make();
    // The newest record of each alarm, each refreshed one on top of the last.
    EXPECT_EQ(Ids(*list), "2 1");

    // The value 0xFFFF toggles, so the same call enters the system history here and leaves it
    // again further down.
    list->ShowHistoryValue(true, 0xFFFF);
    EXPECT_TRUE(list->GetSystemMode());
    EXPECT_TRUE(listHost.systemHistoryValue);
    EXPECT_EQ(Ids(*list), "7 8");
    list->ShowHistoryValue(true, 0xFFFF);
    EXPECT_FALSE(list->ShowsHistoryView());
    EXPECT_FALSE(listHost.systemHistoryValue);
    EXPECT_EQ(Ids(*list), "2 1");

    // The history of project alarms: every persistent record, in the service's order.
    list->ShowHistory(false, true);
    EXPECT_TRUE(listHost.historyValue);
    // Alarm 1 appears twice, once for coming and once for going. The normal view above shows it
    // once.
    EXPECT_EQ(Ids(*list), "1 2 1");
    // Switching to the system history leaves the project history.
    list->ShowHistory(true, true);
    EXPECT_FALSE(list->GetHistoryMode());
    EXPECT_EQ(Ids(*list), "7 8");
}

TEST_F(AlarmListTest, ConfirmAcknowledgesOrBeeps)
{
    record.numberTag = IdOf(0);
    for (uint32_t id : {4u, 5u})
        service.history.Append(Event(id));
    AlarmList* list = Make();
    service.calls.clear();
    // The cursor is on the last row and its number was published.
    EXPECT_EQ(list->CursorAlarm()->GetId(), 5);
    // The published value is the alarm's number and not its id: here 105 for alarm 5 and 104 for
    // alarm 4.
    EXPECT_EQ(TagAt(0)->AsInt64(), 105);

    // The service has no confirmable alarm yet, so the list beeps instead of passing the call on.
    list->Confirm();
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"Beep 500 100"}));
    service.confirmable = {5};
    list->Confirm();
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Confirm 5"}));
    EXPECT_TRUE(listHost.Take().empty());

    // Moving the cursor publishes the number again.
    list->FirstLine();
    EXPECT_EQ(TagAt(0)->AsInt64(), 104);
    list->ShowHistory(false, true);
    // Both alarms could be confirmed, so the beep that follows is due to the history view alone.
    service.confirmable = {4, 5};
    list->Confirm();
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"Beep 500 100"}));
    EXPECT_EQ(service.calls.size(), 1u);

    // Nothing under the cursor: nothing happens.
    list->ShowHistory(false, false);
    service.history.Clear();
    list->Rebuild();
    list->Confirm();
    // Without an alarm there is not even a beep, unlike an alarm that cannot be confirmed.
    EXPECT_TRUE(listHost.Take().empty());
}

TEST_F(AlarmListTest, ClearHistoryMasksTheShownIds)
{
    record.flags &= static_cast<uint8_t>(~AlarmListRecord::AllIds);
    filter = {(1u << 1) | (1u << 2) | (1u << 9) | (1u << 20)};
    listHost.alarmCount = 12;
    AlarmList* list = Make();
    service.calls.clear();
    list->ClearHistory(); // an empty history: nothing to clear
    EXPECT_TRUE(service.calls.empty());
    EXPECT_TRUE(listHost.calls.empty());

    service.history.Append(Event(1));
    service.calls.clear();
    list->ClearHistory();
    // One mask byte per eight ids: byte 0 is 6 for ids 1 and 2, byte 1 is 2 for id 9. Id 20 is in
    // the filter but lies beyond the alarm count of 12, so it is dropped. The refresh comes after
    // the clearing so that the list shows what is left.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"ClearHistoryInMask 6 2", "Refresh"}));
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"LogClearHistoryInMask"}));

    record.flags |= AlarmListRecord::AllIds;
    AlarmList* all = Make();
    service.calls.clear();
    all->ClearHistory();
    // A list that takes all ids clears without any mask bytes.
    EXPECT_EQ(service.calls.front(), "ClearHistoryInMask");
}

TEST_F(AlarmListTest, HelpAndExtensionScreensOpenWhenTheKitRunsThem)
{
    for (uint32_t id : {2u, 3u})
        service.history.Append(Event(id));
    listHost.helpScreens[2] = 55;
    AlarmList* list = Make();
    list->Help(); // alarm 3 has no help screen
    // The cursor starts on the last row, alarm 3. This moves it to alarm 2, the one with a help
    // screen.
    list->FirstLine();
    list->Help();
    list->Extend(0xFFFF);
    list->Extend(9);
    // Help and Extend only queue a command, so the host has heard nothing until the handler runs.
    EXPECT_TRUE(listHost.calls.empty());
    CGUICommandHandler::Instance().Execute();
    // Two of the four calls lead to a screen, in the order they were made: alarm 3 has no help
    // screen, and 0xFFFF names no extension screen. The 2 in both is the alarm under the cursor.
    EXPECT_EQ(listHost.Take(), (std::vector<std::string>{"Help 55 2", "Screen 9 2"}));
}

TEST_F(AlarmListTest, RegistersWithTheServiceWhileShown)
{
    AlarmList* list = Make();
    EXPECT_EQ(service.window, list);
    list->OnScreenHiddenHook();
    EXPECT_EQ(service.window, nullptr);
    list->OnScreenShownHook();
    EXPECT_EQ(service.window, list);
    // Removing the list also signs it off, just as hiding does; the service would otherwise go on
    // sending alarms to a list that is no longer on the root.
    root.RemoveAllObjects();
    EXPECT_EQ(service.window, nullptr);
}

} // namespace
