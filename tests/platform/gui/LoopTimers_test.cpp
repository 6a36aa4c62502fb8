// The service layer's task queue and timed functions running on a real message queue.
#include "support/ManualClock.h"
#include "support/QueueLoopTimers.h"

#include <services/TaskQueue.h>
#include <services/TimedFunctionExecuter.h>

#include <platform/MessageQueue.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Platform::Message;
namespace Msg = Platform::Msg;

constexpr Platform::WindowHandle kWindow = 3;

// One turn of a loop that serves the timers and the task queue.
bool Turn(Platform::MessageQueue& queue, Halyard::Test::QueueLoopTimers& timers, uint32_t waitMs)
{
    Message msg;
    if (queue.GetFor(msg, waitMs, 0, 0, 0) != Platform::GetResult::Message) {
        return false;
    }
    timers.Dispatch(msg);
    Tiller::Utility::TaskQueue::Instance().Run();
    return true;
}

TEST(QueueLoopTimers, TaskPostedFromAnotherThreadWakesTheBlockedLoopAndRunsThere)
{
    Platform::MessageQueue queue;
    Halyard::Test::QueueLoopTimers timers(queue);
    auto& tasks = Tiller::Utility::TaskQueue::Instance();
    tasks.SetWindow(Halyard::Test::ToUtilityWindow(kWindow));

    std::thread::id ranOn;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        tasks.Post([&] { ranOn = std::this_thread::get_id(); });
    });
    Message msg;
    ASSERT_EQ(queue.GetFor(msg, 10'000, 0, 0, 0), Platform::GetResult::Message);
    poster.join();
    EXPECT_EQ(msg.message, Msg::Timer);
    EXPECT_EQ(msg.window, kWindow);
    EXPECT_EQ(msg.wParam, Tiller::Utility::TaskQueue::WakeTimerId);
    EXPECT_TRUE(timers.Dispatch(msg));
    tasks.Run();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // The wake-up timer fired once and was killed from its own procedure.
    EXPECT_EQ(queue.GetFor(msg, 50, 0, 0, 0), Platform::GetResult::Timeout);
    Tiller::Utility::TaskQueue::Destroy();
}

TEST(QueueLoopTimers, TimedFunctionsRunOnceInTheirOrderByTheInjectedClock)
{
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock installed(clock);
    Platform::MessageQueue queue;
    Halyard::Test::QueueLoopTimers timers(queue);
    auto& timed = Tiller::Utility::TimedFunctionExecuter::Instance();

    std::vector<int> ran;
    ASSERT_NE(timed.Start(200, [&] { ran.push_back(200); }), 0u);
    ASSERT_NE(timed.Start(0, [&] { ran.push_back(0); }), 0u);
    const uint32_t cancelled = timed.Start(100, [&] { ran.push_back(100); });
    timed.Cancel(cancelled);

    // The injected clock runs on while the loop waits; a second of turns sees everything due.
    while (clock.TickMs() < 1000) {
        Turn(queue, timers, 1000 - clock.TickMs());
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 200}));
}

TEST(QueueLoopTimers, ForeignTimerMessagesAreLeftToTheLoop)
{
    Platform::MessageQueue queue;
    Halyard::Test::QueueLoopTimers timers(queue);
    EXPECT_FALSE(timers.Dispatch(Message{kWindow, Msg::Timer, 666, 0, 0}));
    EXPECT_FALSE(timers.Dispatch(Message{kWindow, Msg::User, 0, 0, 0}));
    EXPECT_EQ(timers.SetTimer(nullptr, 0, 10, {}), 0u);
}

} // namespace
