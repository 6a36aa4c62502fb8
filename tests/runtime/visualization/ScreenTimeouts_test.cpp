// The screen's inactivity time-outs: armed by every screen change, fired by the runtime's time-out
// thread (on a clock the tests move), restarted by input and left alone by a time-out's own change.
#include "RootFixture.h"
#include "support/ManualClockTimeoutThread.h"

#include <controls/ScreenChangeRequest.h>
#include <visualization/RuntimeTimeoutActions.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

using Halyard::Test::ManualClockTimeoutThread;
using Halyard::Test::RootFixture;
using Slots = std::vector<std::pair<int, uint32_t>>;

constexpr uint32_t Minute = 60000;

class ScreenTimeoutsTest : public RootFixture
{
protected:
    // A screen of the fake services with its time-outs in minutes.
    Screens::StandardScreen& Screen(int32_t id, uint16_t minutes, uint16_t target,
                                    uint16_t secondMinutes = 0)
    {
        services.GetScreen(id);
        Screens::StandardScreen& screen = *services.screens[id];
        screen.SetScreenTimeout(minutes);
        screen.SetTimeoutScreen(target);
        screen.SetSecondTimeout(secondMinutes);
        return screen;
    }

    void RunCommands()
    {
        // A command may post the next one (the time-out's change does).
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }
};

TEST_F(ScreenTimeoutsTest, EveryChangeArmsBothTimeoutsOfTheNewScreenBeforeRestartingThem)
{
    Screen(2, 2, 7, 1);
    Screen(3, 0, 7, 0);
    services.onSetTimeout = [&](uint32_t ms, int slot) {
        services.log.push_back("timeout " + std::to_string(slot) + " " + std::to_string(ms));
    };

    services.timeouts.clear();
    services.log.clear();
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    EXPECT_EQ(services.timeouts, (Slots{{1, 2 * Minute}, {2, Minute}}));
    EXPECT_EQ(root->GetScreenTimeout().GetTarget(), 7);
    // Armed when the change ends, after the new screen was shown, then restarted with the others.
    std::vector<std::string> order;
    for (const std::string& entry : services.log) {
        if (entry == "commit" || entry.starts_with("timeout") || entry == "restart") {
            order.push_back(entry);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"commit", "timeout 1 120000", "timeout 2 60000",
                                               "restart"}));

    // A screen without time-outs switches those of the screen before off.
    services.timeouts.clear();
    ASSERT_TRUE(root->ChangeScreen(3, uint8_t{0}, true, false));
    EXPECT_EQ(services.timeouts, (Slots{{1, 0}, {2, 0}}));

    // A screen that cannot be had leaves the armed time-outs alone.
    services.timeouts.clear();
    services.missing.insert(4);
    EXPECT_FALSE(root->ChangeScreen(4, uint8_t{0}, true, false));
    EXPECT_TRUE(services.timeouts.empty());
}

TEST_F(ScreenTimeoutsTest, ExpiryChangesToTheTimeoutScreenWithoutRestartingAndInputIsToldOnce)
{
    Screen(2, 1, 7);
    Screen(7, 0, 0);
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    services.log.clear();

    EXPECT_TRUE(root->ScreenTimeoutExpired());
    RunCommands();
    EXPECT_EQ(root->GetCurrentScreenId(), 7);
    EXPECT_EQ(root->GetPreviousScreenStack().Top().screenId, 2);
    for (const std::string& entry : services.log) {
        EXPECT_NE(entry, "restart");
    }

    EXPECT_TRUE(services.touchNotices.empty()) << "no input yet";
    root->ScreenTimeoutAcknowledged();
    root->ScreenTimeoutAcknowledged();
    EXPECT_EQ(services.touchNotices, (std::vector<uint8_t>{0}));
}

// The root with the runtime's real time-out thread behind the fake services.
class ScreenTimeoutClockTest : public ScreenTimeoutsTest
{
protected:
    ScreenTimeoutClockTest()
    {
        services.onSetTimeout = [this](uint32_t ms, int slot) {
            thread.SetTimeout(static_cast<int>(ms), slot);
        };
        services.onRestart = [this] { thread.Restart(); };
        EXPECT_TRUE(thread.Start());
    }
    ~ScreenTimeoutClockTest() override
    {
        thread.Stop();
        // Nothing that points at the root may outlive it in the kit's queue.
        RunCommands();
    }

    // Moves the clock and runs what the thread posted.
    void Advance(uint32_t ms)
    {
        thread.Advance(ms);
        RunCommands();
    }
    // What the input media does at every key or touch.
    void Input()
    {
        thread.Restart();
        thread.WaitIdle();
        RunCommands();
    }
    void Show(int32_t id)
    {
        ASSERT_TRUE(ScreenChangeRequest(id, 0, root).Execute());
        RunCommands();
        ASSERT_EQ(root->GetCurrentScreenId(), id);
    }

    std::atomic<int> logouts{0};
    RuntimeTimeoutActions actions{{[] { return 30u; }, [this] { ++logouts; }, nullptr}};
    ManualClockTimeoutThread thread{actions};
};

TEST_F(ScreenTimeoutClockTest, FiresAfterItsTimeWithoutInputAndInputStartsItAgain)
{
    Screen(2, 1, 7);
    Screen(7, 0, 0);

    Show(2);
    Advance(Minute - 1);
    EXPECT_EQ(root->GetCurrentScreenId(), 2);
    Advance(1);
    EXPECT_EQ(root->GetCurrentScreenId(), 7);

    Show(2);
    Advance(40000);
    Input();
    Advance(40000);
    EXPECT_EQ(root->GetCurrentScreenId(), 2) << "the input started the minute again";
    Advance(20000);
    EXPECT_EQ(root->GetCurrentScreenId(), 7);
}

TEST_F(ScreenTimeoutClockTest, AChangeToAScreenWithoutTimeoutCancelsIt)
{
    Screen(2, 1, 7);
    Screen(3, 0, 7);
    Screen(7, 0, 0);

    Show(2);
    Advance(30000);
    Show(3);
    Advance(60 * Minute);
    EXPECT_EQ(root->GetCurrentScreenId(), 3);
}

TEST_F(ScreenTimeoutClockTest, TheTimeoutsOwnChangeRestartsNothingAndIsAcknowledgedByInput)
{
    Screen(2, 1, 7);
    Screen(3, 0, 0);
    Screen(7, 0, 0);
    thread.SetTimeout(30000, Tiller::Utility::TimeoutThread::AutomaticLogout);

    Show(2);
    Advance(30000);
    EXPECT_EQ(logouts, 1);
    Advance(30000);
    ASSERT_EQ(root->GetCurrentScreenId(), 7);
    // A plain change would have started the expired logout again and told the touch manager
    // that the operator is back.
    Advance(30000);
    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(services.touchNotices.empty());

    Input();
    EXPECT_EQ(services.touchNotices, (std::vector<uint8_t>{0}));
    Advance(30000);
    EXPECT_EQ(logouts, 2);

    // A plain request restarts them.
    Advance(30000);
    Show(3);
    Advance(30000);
    EXPECT_EQ(logouts, 3);
}

} // namespace
