#include <services/TimeoutThread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using Tiller::Utility::TimeoutThread;

class RecordingActions : public Tiller::Utility::TimeoutActionsAbs
{
public:
    explicit RecordingActions(bool screenSaver = true) : m_ScreenSaver(screenSaver) {}

    bool HasScreenSaver() override { return m_ScreenSaver; }
    uint32_t LogoutTimeSeconds() override { return logoutSeconds; }
    void PostLogout() override { Add("logout"); }
    void PostShowScreenSaver() override { Add("show saver"); }
    void PostLeaveScreenSaver() override { Add("leave saver"); }
    void PostDisplayTimeout() override { Add("display"); }

    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_Mutex);
        return m_Calls;
    }
    bool WaitFor(const std::string& call)
    {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::find(m_Calls.begin(), m_Calls.end(), call) != m_Calls.end();
        });
    }

    uint32_t logoutSeconds = 0;

private:
    void Add(const std::string& call)
    {
        std::lock_guard lock(m_Mutex);
        m_Calls.push_back(call);
        m_Changed.notify_all();
    }

    bool m_ScreenSaver;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Calls;
};

// Runs the thread body on the test's thread with simulated time: queued events come first;
// with none queued, the wait lasts its full time (recorded) and the slot expires. An endless
// wait, or the idle hook's say-so, ends the run.
class ScriptedTimeoutThread : public TimeoutThread
{
public:
    using TimeoutThread::TimeoutThread;

    void RunToEnd() { Run(); }

    std::vector<uint32_t> waits;
    // Called before each idle wait with its index; returns false to stop instead.
    std::function<bool(std::size_t)> onIdle = [](std::size_t) { return true; };

protected:
    int WaitNext(uint32_t ms) override
    {
        const int queued = TimeoutThread::WaitNext(0);
        if (queued != ExpiredEvent) {
            return queued;
        }
        if (!onIdle(m_Idle++)) {
            return StopEvent;
        }
        // The hook may have queued activity: it ends the wait at once.
        const int arrived = TimeoutThread::WaitNext(0);
        if (arrived != ExpiredEvent) {
            return arrived;
        }
        waits.push_back(ms);
        return ms == Off ? StopEvent : ExpiredEvent;
    }

private:
    std::size_t m_Idle = 0;
};

TEST(TimeoutThread, EqualTimesExpireTogetherLogoutFirst)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    ASSERT_TRUE(thread.SetTimeout(5000, TimeoutThread::DisplayTimeout));
    ASSERT_TRUE(thread.SetTimeout(5000, TimeoutThread::AutomaticLogout));
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(5000u, TimeoutThread::Off));
    EXPECT_THAT(actions.Calls(), ElementsAre("logout", "display"));
}

TEST(TimeoutThread, ShorterTimeExpiresFirstAndTheRestWaitsTheDifference)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(5000, TimeoutThread::DisplayTimeout);
    thread.SetTimeout(3000, TimeoutThread::AutomaticLogout);
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(3000u, 2000u, TimeoutThread::Off));
    EXPECT_THAT(actions.Calls(), ElementsAre("logout", "display"));
}

TEST(TimeoutThread, SlotsThatAreOffStayOff)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(1000, TimeoutThread::DisplayTimeout);
    thread.SetTimeout(2000, TimeoutThread::ScreenSaver);
    thread.SetTimeout(0, TimeoutThread::ScreenSaver);
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(1000u, TimeoutThread::Off));
    EXPECT_THAT(actions.Calls(), ElementsAre("display"));
}

TEST(TimeoutThread, SlotsAboveTwoAreRefused)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    EXPECT_FALSE(thread.SetTimeout(1000, 3));
    EXPECT_FALSE(thread.SetTimeout(1000, -1));
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(TimeoutThread::Off));
    EXPECT_TRUE(actions.Calls().empty());
}

TEST(TimeoutThread, ARestartWhileTheSaverIsShownLeavesItAndStartsAgain)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(2000, TimeoutThread::ScreenSaver);
    thread.onIdle = [&](std::size_t index) {
        if (index == 1) {
            thread.Restart();
        }
        return index < 4;
    };
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(2000u, 2000u, TimeoutThread::Off));
    EXPECT_THAT(actions.Calls(), ElementsAre("show saver", "leave saver", "show saver"));
}

TEST(TimeoutThread, WithoutAScreenSaverItsSlotDoesNothing)
{
    RecordingActions actions(false);
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(2000, TimeoutThread::ScreenSaver);
    thread.onIdle = [&](std::size_t index) {
        if (index == 1) {
            thread.Restart();
        }
        return index < 4;
    };
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(2000u, 2000u, TimeoutThread::Off));
    EXPECT_TRUE(actions.Calls().empty());
}

TEST(TimeoutThread, ARestartTakesTheLogoutTimeOfTheUsersGroup)
{
    RecordingActions actions;
    actions.logoutSeconds = 2;
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(9000, TimeoutThread::AutomaticLogout);
    thread.SetTimeout(5000, TimeoutThread::DisplayTimeout);
    thread.Restart();
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(2000u, 3000u, TimeoutThread::Off));
    // The saver's restart action always asks to leave it; the command knows whether it shows.
    EXPECT_THAT(actions.Calls(), ElementsAre("leave saver", "logout", "display"));
}

TEST(TimeoutThread, ARestartWithoutGroupLogoutTimeSwitchesTheLogoutOff)
{
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    thread.SetTimeout(1000, TimeoutThread::AutomaticLogout);
    thread.Restart();
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(TimeoutThread::Off));
    EXPECT_THAT(actions.Calls(), ElementsAre("leave saver"));
}

TEST(TimeoutThread, TheRealThreadRunsTheExpiryAndStops)
{
    RecordingActions actions;
    TimeoutThread thread(actions);
    ASSERT_TRUE(thread.Start());
    thread.SetTimeout(20, TimeoutThread::DisplayTimeout);
    EXPECT_TRUE(actions.WaitFor("display"));
    thread.Restart();
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
}

} // namespace
