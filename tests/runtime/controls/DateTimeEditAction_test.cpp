// A command item editing one component of the live clock: the keyboard edits a copy limited to
// the component's range, and only what the operator enters reaches the system clock.
#include "ButtonFixture.h"
#include "support/FakeClockSetter.h"
#include "support/FakeGraphHost.h"
#include "support/ScopedTimeZone.h"

#include <controls/DateTimeEditAction.h>

#include <tags/ValueFormatter.h>

#include <services/DateTime.h>

namespace Halyard::Test {
namespace {

using Tiller::Utility::DateTime;

constexpr int64_t NsPerSecond = 1'000'000'000;

// Makes a button whose release action edits part of the live time, with a fake clock and a
// hand-run task queue beneath it. Work the action posts waits until the test calls queue.Run, so a
// test can look at the state before and after.
class DateTimeEditTest : public ButtonTest
{
protected:
    static constexpr int64_t Start = 1717284600; // 2024-06-01 23:30:00 UTC
    static constexpr uint16_t Keyboard = 65009;

    void SetUp() override
    {
        ButtonTest::SetUp();
        // The time is set before the tables are made and before any item exists, because a new
        // item already shows the current component: the first test reads minute 30 without a
        // click.
        clock.SetRealtimeNs(Start * NsPerSecond);
        live.InitComponentTables();
    }
    void TearDown() override
    {
        ButtonTest::TearDown();
        // Undone in the reverse order of SetUp, so the helpers made last there outlive what the
        // base class tears down.
        live.DestroyHelpers();
    }
    // A command item with the edit action as its release action; the root owns it.
    Controls::Button* MakeItem(uint8_t component)
    {
        auto* item = new Controls::Button(&root, &host, Head(2000), nullptr);
        auto action = std::make_unique<Controls::DateTimeEditAction>(item, Keyboard, component,
                                                                     &live, &queue);
        // Taken before the move, since the button owns the action afterwards. The pointer is good
        // only as long as the item lives.
        edit = action.get();
        item->SetReleaseAction(std::move(action));
        return item;
    }
    void Click()
    {
        Down();
        Up();
        // The pending kit commands run here, so an opened keyboard can be checked as soon as Click
        // returns.
        CGUICommandHandler::Instance().Execute();
    }

    // Declared first, so the time zone is in force when the members below are constructed; hour 23
    // and minute 30 hold only in UTC.
    ScopedTimeZone zone{"UTC"};
    FakeClockSetter setter{&clock};
    DateTime live{0};
    ManualTaskQueue queue;
    Controls::DateTimeEditAction* edit = nullptr;
};

TEST_F(DateTimeEditTest, TheKeyboardEditsTheComponentAndTheEntrySetsTheClock)
{
    Controls::Button* item = MakeItem(DateTime::Minute);
    ASSERT_NE(item->GetBinding(), nullptr);
    EXPECT_EQ(item->GetBinding()->GetValue(), edit->GetEditValue());
    EXPECT_EQ(edit->GetEditValue()->AsUInt16(), 30);

    // The clock moved on since: the click loads the minute of now, and loading sets nothing.
    clock.SetRealtimeNs((Start + 7 * 60) * NsPerSecond);
    // Brings the live time to 23:37 without touching the item, whose value still comes from the
    // moment it was made.
    live.Refresh();
    Click();
    queue.Run();
    EXPECT_EQ(edit->GetEditValue()->AsUInt16(), 37);
    EXPECT_TRUE(setter.requests.empty());
    EXPECT_EQ(services.visualization.openKeyboard, Keyboard);
    EXPECT_EQ(services.visualization.keyboardBinding, item->GetBinding());

    // What the keyboard writes reaches the clock.
    EXPECT_TRUE(edit->GetEditValue()->Set(uint16_t{45}));
    EXPECT_TRUE(setter.requests.empty()) << "the clock is set on the GUI thread";
    queue.Run();
    ASSERT_EQ(setter.requests.size(), 1u);
    // Only the minute is replaced: 23:37 with an entry of 45 gives 23:45, which is Start plus 15
    // minutes and not the moved time plus 15.
    EXPECT_EQ(setter.requests[0], (Start + 15 * 60) * NsPerSecond);
    EXPECT_EQ(live.GetMinute(), 45);
}

TEST_F(DateTimeEditTest, EntriesOutsideTheComponentsRangeAreRefused)
{
    // Each row pairs an entry the range must refuse with one it must take. Minutes end at 59 and
    // hours at 23, where 0 is valid, while months begin at 1, so 0 is refused there.
    struct Case
    {
        uint8_t component;
        uint16_t refused;
        uint16_t accepted;
    };
    const Case cases[] = {{DateTime::Minute, 60, 59},
                          {DateTime::Hour, 24, 0},
                          {DateTime::Month, 0, 12},
                          {DateTime::Year, 1996, 2030}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.component));
        // Emptied for each row, so the counts of 0 and 1 below belong to this component alone.
        setter.requests.clear();
        Controls::Button* item = MakeItem(c.component);
        Click();
        // A refused value makes Set return false and queues no change of the clock, which the run
        // of the queue confirms.
        EXPECT_FALSE(edit->GetEditValue()->Set(c.refused));
        queue.Run();
        EXPECT_TRUE(setter.requests.empty());
        EXPECT_TRUE(edit->GetEditValue()->Set(c.accepted));
        queue.Run();
        EXPECT_EQ(setter.requests.size(), 1u);
        // The items are all made at the same place; the old one has to go before the next row, or
        // the click would find two buttons there.
        delete item;
    }
}

TEST_F(DateTimeEditTest, AnItemDestroyedWithAChangeStillQueuedLeavesTheClockAlone)
{
    Controls::Button* item = MakeItem(DateTime::Hour);
    Click();
    edit->GetEditValue()->Set(uint16_t{5});
    // The item takes its action and the edited value with it while the change is still in the
    // queue. Running the queue must therefore neither reach the destroyed action nor set the
    // clock, and the hour stays 23.
    delete item;
    queue.Run();
    EXPECT_TRUE(setter.requests.empty());
    EXPECT_EQ(live.GetHour(), 23);
}

TEST_F(DateTimeEditTest, NoKeyboardIdOpensNothingAndAComponentWithoutTablesStaysEmpty)
{
    // Built by hand, because MakeItem always passes the real keyboard id; edit stays null in this
    // test.
    auto* item = new Controls::Button(&root, &host, Head(2000), nullptr);
    item->SetReleaseAction(std::make_unique<Controls::DateTimeEditAction>(
        item, Controls::NoKeyboard, uint8_t{200}, &live, &queue));
    Click();
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard);
    // The binding exists even for a component with no tables; its value simply reads 0.
    ASSERT_NE(item->GetBinding(), nullptr);
    EXPECT_EQ(item->GetBinding()->GetValue()->AsUInt16(), 0);
}

} // namespace
} // namespace Halyard::Test
