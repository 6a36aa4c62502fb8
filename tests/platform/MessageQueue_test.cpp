/*
 * Checks in which order the queue delivers posted messages, due timers and the quit message, how
 * filters and peeks without removal treat them, and what ends a blocked wait. The cases without
 * the fixture run on the real clock and truly block; the fixture installs a manual clock, so that
 * a timer becomes due only when a test or a running wait moves that clock on. A typical case posts
 * or arms, advances, takes messages and compares them. Later cases go through QueueTimers, which
 * runs the procedure belonging to a timer message that DispatchDue has taken from the queue, and
 * the last one covers numbers registered by name.
 */
#include <platform/MessageQueue.h>

#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::GetResult;
using Platform::Message;
using Platform::MessageQueue;
using Platform::PeekMode;
namespace Msg = Platform::Msg;

// Both are nonzero because window 0 in a filter stands for no restriction by window.
constexpr Platform::WindowHandle kWin1 = 1;
constexpr Platform::WindowHandle kWin2 = 2;

// Takes every message that is there now, without blocking.
std::vector<Message> Drain(MessageQueue& queue)
{
    std::vector<Message> out;
    Message msg;
    while (queue.Peek(msg, 0, 0, 0, PeekMode::Remove)) {
        out.push_back(msg);
        // The quit message is stored first and then ends the loop, so it can only be the last
        // entry of the result; what the queue still holds behind it stays there.
        if (msg.message == Msg::Quit) {
            break;
        }
    }
    return out;
}

// Reduces the messages to their numbers, so that one comparison covers both content and order.
// Window, parameters and time are dropped and need their own checks where they matter.
std::vector<uint32_t> Numbers(const std::vector<Message>& messages)
{
    std::vector<uint32_t> out;
    for (const auto& m : messages) {
        out.push_back(m.message);
    }
    return out;
}

class MessageQueueManualClock : public ::testing::Test
{
protected:
    Halyard::Test::ManualClock clock;
    // The order of these members counts: the clock is installed before the queue is built, and the
    // queue is destroyed first, while the clock is still installed.
    Halyard::Test::ScopedClock installed{clock};
    MessageQueue queue;
};

// The sanitizers slow every wake-up down; without them a timer is late by scheduling only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kTimerLatestMs = 2500;
#else
// With the 120 ms period this leaves 30 ms for scheduling. The larger limit for the sanitizers
// still lies below the 5000 ms time-out, so a wait that ran into the time-out fails either way.
constexpr long kTimerLatestMs = 150;
#endif

// Real clock, so that the wait is a true block. The lower bound is exact; the upper one tells a
// timer that fires on time from one that is late or ran into the time-out (a loaded machine under
// the sanitizers gets all the room it needs).
TEST(MessageQueueRealClock, TimerEndsABlockingGetAfterItsPeriod)
{
    MessageQueue queue;
    // Taken before the timer is armed, so the measured time covers the whole period. The cast
    // below cuts off fractions: 119.9 ms would count as 119 and fail the lower bound.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(queue.SetTimer(kWin1, 666, 120));
    Message msg;
    ASSERT_EQ(queue.GetFor(msg, 5000, 0, 0, 0), GetResult::Message);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_EQ(msg.message, Msg::Timer);
    EXPECT_EQ(msg.wParam, 666u);
    EXPECT_EQ(msg.window, kWin1);
    EXPECT_GE(elapsed.count(), 120);
    EXPECT_LT(elapsed.count(), kTimerLatestMs);
}

TEST(MessageQueueRealClock, PostFromAnotherThreadWakesABlockedGet)
{
    MessageQueue queue;
    std::thread poster([&] {
        // Gives the main thread time to block first. If the post won the race, the get would find
        // the message at once and the case would pass without a wake-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.Post(kWin1, Msg::User + 7, 42, -5);
    });
    Message msg;
    const GetResult result = queue.GetFor(msg, 10'000, 0, 0, 0);
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    poster.join();
    ASSERT_EQ(result, GetResult::Message);
    EXPECT_EQ(msg.message, Msg::User + 7);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(msg.lParam, -5);
}

TEST(MessageQueueRealClock, TimerSetFromAnotherThreadWakesABlockedGet)
{
    MessageQueue queue;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The wait began with no timer in the queue, so it can only end before its 10 s limit if
        // arming one makes it look again.
        queue.SetTimer(0, 10000, 0);
    });
    Message msg;
    const GetResult result = queue.GetFor(msg, 10'000, 0, 0, 0);
    setter.join();
    ASSERT_EQ(result, GetResult::Message);
    EXPECT_EQ(msg.message, Msg::Timer);
    EXPECT_EQ(msg.wParam, 10000u);
}

TEST(MessageQueueRealClock, PostsFromManyThreadsKeepEachThreadsOrder)
{
    MessageQueue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // wParam carries the number of the thread and lParam its running count, which is
                // all the receiver needs to check each thread by itself.
                queue.Post(0, Msg::User, static_cast<uintptr_t>(t), i);
            }
        });
    }
    // Starts at -1 so that the first count expected from each thread is 0. How the threads
    // interleave does not matter: 0, 1, 2 from thread 3 is right whatever arrives in between.
    std::vector<intptr_t> last(kThreads, -1);
    Message msg;
    for (int n = 0; n < kThreads * kEach; ++n) {
        ASSERT_EQ(queue.GetFor(msg, 10'000, 0, 0, 0), GetResult::Message);
        EXPECT_EQ(msg.lParam, last[msg.wParam] + 1);
        last[msg.wParam] = msg.lParam;
    }
    for (auto& p : posters) {
        p.join();
    }
}

TEST_F(MessageQueueManualClock, NoRemovePeekLeavesTheOrderAlone)
{
    queue.Post(kWin1, Msg::User + 1);
    queue.Post(kWin1, Msg::KeyDown);
    queue.Post(kWin1, Msg::User + 3);

    Message msg;
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::NoRemove));
    EXPECT_EQ(msg.message, Msg::User + 1);
    // The filter reaches past the first message to the second. The unfiltered look after it must
    // still find the first one in front.
    ASSERT_TRUE(queue.Peek(msg, 0, Msg::KeyDown, Msg::KeyUp, PeekMode::NoRemove));
    EXPECT_EQ(msg.message, Msg::KeyDown);
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::NoRemove));
    EXPECT_EQ(msg.message, Msg::User + 1);

    EXPECT_EQ(Numbers(Drain(queue)),
              (std::vector<uint32_t>{Msg::User + 1, Msg::KeyDown, Msg::User + 3}));
}

// One filter and the message it should find. A window of 0 accepts any window, and 0 for both min
// and max accepts any number; otherwise both ends of the range belong to it, so equal values pick
// a single number.
struct FilterCase
{
    const char* name;
    Platform::WindowHandle window;
    uint32_t min;
    uint32_t max;
    // Index into the posted messages of the first match, -1 for none.
    int expected;
};

// Takes the parameter through WithParamInterface because the clock fixture already derives from
// testing::Test, which TestWithParam would bring in a second time.
class MessageQueueFilter : public MessageQueueManualClock,
                           public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(MessageQueueFilter, TakesTheFirstMatchAndLeavesTheRestInOrder)
{
    struct Posted
    {
        Platform::WindowHandle window;
        uint32_t message;
    };
    const std::vector<Posted> posted = {
        {kWin1, Msg::User + 1},    {kWin2, Msg::KeyDown},     {kWin1, Msg::MouseMove},
        {kWin2, Msg::LButtonDown}, {kWin1, Msg::MouseHWheel}, {kWin2, Msg::Char},
    };
    for (std::size_t i = 0; i < posted.size(); ++i) {
        // The index travels in wParam, so a message taken later tells its place in the posted
        // list.
        queue.Post(posted[i].window, posted[i].message, i);
    }

    const FilterCase& c = GetParam();
    Message msg;
    const bool found = queue.Peek(msg, c.window, c.min, c.max, PeekMode::Remove);
    ASSERT_EQ(found, c.expected >= 0);

    std::vector<uintptr_t> rest;
    for (const auto& m : Drain(queue)) {
        rest.push_back(m.wParam);
    }
    std::vector<uintptr_t> expectedRest;
    for (std::size_t i = 0; i < posted.size(); ++i) {
        // For an expected index of 2 the rest must be 0, 1, 3, 4, 5. With -1 no index is left out,
        // so all six messages have to remain.
        if (static_cast<int>(i) != c.expected) {
            expectedRest.push_back(i);
        }
    }
    if (found) {
        EXPECT_EQ(msg.wParam, static_cast<uintptr_t>(c.expected));
    }
    EXPECT_EQ(rest, expectedRest);
}

// MouseRangeOfWindow passes over the mouse move at index 2, which belongs to kWin1, and finds the
// button at 3. LastOfRange starts at the wheel, so the move is below its range and the horizontal
// wheel at 4 is the match. NoMatch asks kWin1 for a character that only kWin2 has.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageQueueFilter,
    ::testing::Values(FilterCase{"Everything", 0, 0, 0, 0}, FilterCase{"Window", kWin2, 0, 0, 1},
                      FilterCase{"MouseRange", 0, Msg::MouseFirst, Msg::MouseLast, 2},
                      FilterCase{"MouseRangeOfWindow", kWin2, Msg::MouseFirst, Msg::MouseLast, 3},
                      FilterCase{"LastOfRange", kWin1, Msg::MouseWheel, Msg::MouseLast, 4},
                      FilterCase{"SingleNumber", 0, Msg::Char, Msg::Char, 5},
                      FilterCase{"NoMatch", kWin1, Msg::Char, Msg::Char, -1},
                      FilterCase{"UnknownWindow", 9, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageQueueManualClock, QuitComesInOrderWhateverTheFilterAndClosesTheQueue)
{
    queue.Post(kWin1, Msg::User);
    // Due at 10 while the clock goes on to 50, so this timer would be ready to fire if the quit
    // did not silence it.
    queue.SetTimer(kWin1, 666, 10);
    queue.PostQuit(3);
    clock.AdvanceMs(50);

    Message msg;
    // The filter fits neither the posted message nor the timer, so the quit is the only thing this
    // call can deliver, and it returns false for it.
    ASSERT_FALSE(queue.Get(msg, kWin2, Msg::KeyDown, Msg::KeyDown));
    EXPECT_EQ(msg.message, Msg::Quit) << "taken past the filter";
    EXPECT_EQ(msg.wParam, 3u);
    // Taking the quit is what closes the queue: from here on both posting and arming report false.
    EXPECT_FALSE(queue.Post(kWin1, Msg::User + 1));
    EXPECT_FALSE(queue.SetTimer(kWin1, 667, 10));

    // What was posted before the quit is still there; no timer fires any more, and every further
    // wait ends at once with the quit again, while a draining peek loop comes to its end.
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::User);
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    EXPECT_FALSE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::Quit);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(queue.GetFor(msg, 1000, 0, 0, 0), GetResult::Quit);
}

TEST_F(MessageQueueManualClock, GetReturnsFalseForQuitAfterThePostedMessages)
{
    queue.Post(kWin1, Msg::User);
    queue.PostQuit(0);
    // Posted behind the quit, so it must not be delivered ahead of it.
    queue.Post(kWin1, Msg::User + 1);
    Message msg;
    EXPECT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::User);
    EXPECT_FALSE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::Quit);
}

TEST_F(MessageQueueManualClock, TimerFiresByTheInjectedClockAndNeverPilesUp)
{
    ASSERT_TRUE(queue.SetTimer(kWin1, 10000, 100));
    Message msg;
    clock.AdvanceMs(99);
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));

    clock.AdvanceMs(501); // five periods missed
    queue.Post(kWin1, Msg::User);
    // The timer has been due since tick 100 and the message was posted only at 600, yet the posted
    // one goes first.
    EXPECT_EQ(Numbers(Drain(queue)), (std::vector<uint32_t>{Msg::User, Msg::Timer}))
        << "posted messages first, and a single WM_TIMER for all missed periods";

    // The period restarts when the message is taken.
    clock.AdvanceMs(99);
    // The timer message was taken at 600, so the next one is due at 700: nothing at 699, and it
    // fires at 700.
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    clock.AdvanceMs(1);
    EXPECT_TRUE(queue.Peek(msg, 0, Msg::Timer, Msg::Timer, PeekMode::Remove));
}

TEST_F(MessageQueueManualClock, NoRemovePeekOfATimerLeavesItDue)
{
    queue.SetTimer(kWin1, 5, 10);
    clock.AdvanceMs(10);
    Message msg;
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::NoRemove));
    EXPECT_EQ(msg.message, Msg::Timer);
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    EXPECT_EQ(msg.wParam, 5u);
    // Removing the message started a new period of 10 ms and the clock has not moved since, so
    // nothing is due.
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
}

TEST_F(MessageQueueManualClock, TimersFollowTheWindowAndRangeFilters)
{
    queue.SetTimer(kWin1, 1, 10);
    // The same id on another window is a timer of its own, since window and id together name a
    // timer. Both are due after the advance.
    queue.SetTimer(kWin2, 1, 10);
    clock.AdvanceMs(10);
    Message msg;
    // The range leaves out the timer number, so the call finds nothing, and both timers must stay
    // due for the calls below.
    EXPECT_FALSE(queue.Peek(msg, 0, Msg::MouseFirst, Msg::MouseLast, PeekMode::Remove));
    ASSERT_TRUE(queue.Peek(msg, kWin2, 0, 0, PeekMode::Remove));
    EXPECT_EQ(msg.window, kWin2);
    EXPECT_FALSE(queue.Peek(msg, kWin2, 0, 0, PeekMode::Remove));
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    EXPECT_EQ(msg.window, kWin1);
}

TEST_F(MessageQueueManualClock, DueTimersTakeTurnsEarliestFirst)
{
    queue.SetTimer(kWin1, 1, 30);
    queue.SetTimer(kWin1, 2, 10);
    clock.AdvanceMs(30);
    std::vector<uintptr_t> ids;
    Message msg;
    // At tick 30 timer 2 (due at 10) goes before timer 1 (due at 30) and is armed again for 40. At
    // 40 timer 1 is the earlier one and moves to 70, so at 50 timer 2 has its turn.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
        ids.push_back(msg.wParam);
        clock.AdvanceMs(10);
    }
    // Timer 2 was due first; after that it is re-armed behind timer 1, which is not starved.
    EXPECT_EQ(ids, (std::vector<uintptr_t>{2, 1, 2}));
}

TEST_F(MessageQueueManualClock, TimerKilledWhileHandlingItsMessageStaysQuiet)
{
    queue.SetTimer(kWin1, 666, 10);
    clock.AdvanceMs(10);
    Message msg;
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    ASSERT_EQ(msg.message, Msg::Timer);
    // The message itself names the timer, as it would for a handler. The second call finds nothing
    // left to kill and reports false.
    EXPECT_TRUE(queue.KillTimer(msg.window, msg.wParam));
    EXPECT_FALSE(queue.KillTimer(msg.window, msg.wParam));

    clock.AdvanceMs(1000);
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
}

TEST_F(MessageQueueManualClock, KillingADueTimerDropsItsPendingMessage)
{
    queue.SetTimer(kWin1, 666, 10);
    clock.AdvanceMs(20);
    // The timer has been due since tick 10 but its message was not taken; killing it must withdraw
    // that message as well.
    EXPECT_TRUE(queue.KillTimer(kWin1, 666));
    Message msg;
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    EXPECT_FALSE(queue.KillTimer(kWin2, 666));
}

TEST_F(MessageQueueManualClock, RearmingRestartsThePeriod)
{
    queue.SetTimer(kWin1, 7, 100);
    clock.AdvanceMs(90);
    // Moves the due time from 100 to 190, so the look at 180 finds nothing and the one at 190
    // does. The arming further down happens at 190 with 30 ms, which gives 220.
    queue.SetTimer(kWin1, 7, 100);
    clock.AdvanceMs(90);
    Message msg;
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove)) << "the first arming would be due";
    clock.AdvanceMs(10);
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));

    // Re-armed from its own handling with another period.
    queue.SetTimer(kWin1, 7, 30);
    clock.AdvanceMs(29);
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    clock.AdvanceMs(1);
    EXPECT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
}

TEST_F(MessageQueueManualClock, ZeroPeriodTimerFiresOnTheNextLookButNotBeforePosts)
{
    queue.SetTimer(kWin1, 10000, 0);
    queue.Post(kWin1, Msg::User);
    clock.AdvanceMs(1);
    // Drain also depends on a zero-period timer not being due again at the tick at which it was
    // taken; otherwise its loop would not end while the clock stands still.
    EXPECT_EQ(Numbers(Drain(queue)), (std::vector<uint32_t>{Msg::User, Msg::Timer}));
}

TEST_F(MessageQueueManualClock, MessageTimesComeFromTheInjectedClock)
{
    clock.SetTickMs(5000);
    queue.Post(kWin1, Msg::User);
    queue.SetTimer(kWin1, 1, 40);
    clock.AdvanceMs(40);
    queue.Post(kWin1, Msg::User + 1);
    clock.AdvanceMs(5);

    Message msg;
    // The clock already shows 5045 here: a posted message keeps the time of its posting, not that
    // of its taking.
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.time, 5000u);
    EXPECT_EQ(queue.LastMessageTime(), 5000u);
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, PeekMode::NoRemove));
    EXPECT_EQ(msg.time, 5040u);
    EXPECT_EQ(queue.LastMessageTime(), 5000u) << "a peek without removal leaves it";
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(queue.LastMessageTime(), 5040u);
    // Due at 5040, the same tick as the second post, the timer still comes after the posted
    // message.
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::Timer);
    EXPECT_EQ(msg.time, 5045u) << "a timer message carries the time it was taken";
}

TEST_F(MessageQueueManualClock, BlockingWaitsFollowTheInjectedClock)
{
    queue.SetTimer(kWin1, 666, 500);
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) {
            // Moves the manual clock by 10 ms for about each real millisecond, so the waits below
            // end soon in real time.
            clock.AdvanceMs(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Message msg;
    // The range hides the timer, so this wait can only end by its time-out, counted on the manual
    // clock.
    EXPECT_EQ(queue.GetFor(msg, 100, 0, Msg::User, Msg::User), GetResult::Timeout);
    ASSERT_TRUE(queue.Get(msg));
    stop = true;
    ticker.join();
    EXPECT_EQ(msg.message, Msg::Timer);
    // Only a lower bound, because the ticker may move the clock past 500 before the waiting thread
    // takes the message.
    EXPECT_GE(msg.time, 500u);
}

TEST_F(MessageQueueManualClock, WaitsAloneLetTheInjectedClockRunToTheirEnd)
{
    clock.SetTickMs(1000);
    Message msg;
    // No other thread moves the clock, so the wait itself has to carry it to its end: 1000 + 100 =
    // 1100.
    EXPECT_EQ(queue.GetFor(msg, 100, 0, 0, 0), GetResult::Timeout);
    EXPECT_EQ(clock.TickMs(), 1100u);

    // Armed at 1100, so it is due at 1350. The get has no time-out and must run the clock just
    // that far.
    queue.SetTimer(kWin1, 666, 250);
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, Msg::Timer);
    EXPECT_EQ(msg.time, 1350u) << "exactly at the due time, not a slice later";
}

TEST_F(MessageQueueManualClock, PostFromAnotherThreadWakesAGetWithoutDeadline)
{
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.Post(kWin1, Msg::User);
    });
    Message msg;
    // Neither a timer nor a time-out gives this wait a point to run the clock to, so it has to
    // block until the post arrives.
    EXPECT_TRUE(queue.Get(msg));
    poster.join();
    EXPECT_EQ(msg.message, Msg::User);
    EXPECT_EQ(clock.TickMs(), 0u) << "nothing to wait for: the clock stays";
}

// A source that hands over one message on its third pump, as a window system's input would.
class CountingSource final : public Platform::MessageSourceAbs
{
public:
    void Pump(MessageQueue& queue) override
    {
        if (++pumps == 3) {
            // The negative x shows whether the sign survives packing both coordinates into one
            // parameter.
            queue.Post(kWin1, Msg::LButtonDown, 0, Platform::MakePointParam(-3, 700));
        }
    }
    // Short against the 10 s limit of the wait in the test, so three pumps fit in with ease.
    uint32_t PollIntervalMs() const override { return 5; }
    int pumps = 0;
};

TEST(MessageQueueSource, ABlockedGetPumpsTheSourceUntilItDelivers)
{
    MessageQueue queue;
    CountingSource source;
    queue.SetSource(&source);
    Message msg;
    ASSERT_EQ(queue.GetFor(msg, 10'000, 0, 0, 0), GetResult::Message);
    // Exactly three: the wait must stop pumping once the message is there.
    EXPECT_EQ(source.pumps, 3);
    EXPECT_EQ(msg.message, Msg::LButtonDown);
    EXPECT_EQ(Platform::PointParamX(msg.lParam), -3);
    EXPECT_EQ(Platform::PointParamY(msg.lParam), 700);
    // The source is declared after the queue and so is destroyed before it; taking it out leaves
    // no pointer to a dead object. The unchanged count below shows that a peek no longer pumps.
    queue.SetSource(nullptr);
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
    EXPECT_EQ(source.pumps, 3);
}

// Takes what is due now and hands it to the timers; false when nothing was due.
bool DispatchDue(MessageQueue& queue, Platform::QueueTimers& timers)
{
    Message msg;
    // Dispatch is reached only when Peek has filled the message. Its result is passed on, so a
    // message that it turns down gives false as well.
    return queue.Peek(msg, 0, 0, 0, PeekMode::Remove) && timers.Dispatch(msg);
}

TEST_F(MessageQueueManualClock, QueueTimerProceduresMayReplaceOrKillTheirOwnTimer)
{
    Platform::QueueTimers timers(queue);
    std::vector<std::string> ran;
    // Defined before the other procedure, which captures it by reference. It kills the timer whose
    // message is being dispatched at that moment.
    const auto second = [&](Platform::WindowHandle window, uintptr_t id) {
        ran.push_back("second");
        EXPECT_TRUE(timers.KillTimer(window, id));
    };
    const auto first = [&](Platform::WindowHandle window, uintptr_t id) {
        ran.push_back("first");
        // Replaced from inside its own run, with another period.
        timers.SetTimer(window, id, 30, second);
    };
    // For a timer of a window the id asked for comes back. The first run is at 10 and arms the
    // replacement for 40, so 39 finds nothing and 40 runs the second procedure.
    ASSERT_EQ(timers.SetTimer(kWin1, 5, 10, first), 5u);
    clock.AdvanceMs(10);
    EXPECT_TRUE(DispatchDue(queue, timers));
    clock.AdvanceMs(29);
    EXPECT_FALSE(DispatchDue(queue, timers)) << "the new period counts from the replacement";
    clock.AdvanceMs(1);
    EXPECT_TRUE(DispatchDue(queue, timers));
    clock.AdvanceMs(1000);
    EXPECT_FALSE(DispatchDue(queue, timers)) << "killed by its own procedure";
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(timers.KillTimer(kWin1, 5));
}

TEST_F(MessageQueueManualClock, QueueThreadTimersGetFreshIdsAndGoWithTheirOwner)
{
    std::vector<uintptr_t> fired;
    {
        // Lives in a scope of its own, so that it is destroyed while the queue goes on and can be
        // looked at afterwards.
        Platform::QueueTimers timers(queue);
        const auto record = [&](Platform::WindowHandle, uintptr_t id) { fired.push_back(id); };
        // Without a window the requested id 7 is not used as a key: both calls ask for it and must
        // get different ids. An id of 0 would mean failure.
        const uintptr_t a = timers.SetTimer(0, 7, 10, record);
        const uintptr_t b = timers.SetTimer(0, 7, 10, record);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_NE(a, b) << "a thread timer never replaces another";
        clock.AdvanceMs(10);
        // Both timers are due at the same tick, but each call takes and dispatches just one
        // message.
        EXPECT_TRUE(DispatchDue(queue, timers));
        EXPECT_TRUE(DispatchDue(queue, timers));
        EXPECT_EQ(fired.size(), 2u);
    }
    // The owner is gone: its timers must not keep sending messages nobody can dispatch.
    clock.AdvanceMs(1000);
    Message msg;
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, PeekMode::Remove));
}

TEST_F(MessageQueueManualClock, QueueTimersArmNothingWithoutAProcedureOrOnAClosedQueue)
{
    Platform::QueueTimers timers(queue);
    // An empty procedure could never be run, so nothing is armed and the result is 0.
    EXPECT_EQ(timers.SetTimer(kWin1, 1, 10, {}), 0u);
    queue.PostQuit(0);
    Message msg;
    ASSERT_FALSE(queue.Get(msg));
    // With the quit taken the queue refuses timers, and SetTimer has to pass that on as 0, for a
    // window's timer and for a thread's timer alike.
    EXPECT_EQ(timers.SetTimer(kWin1, 1, 10, [](Platform::WindowHandle, uintptr_t) {}), 0u);
    EXPECT_EQ(timers.SetTimer(0, 0, 10, [](Platform::WindowHandle, uintptr_t) {}), 0u);
    EXPECT_FALSE(timers.KillTimer(kWin1, 1)) << "nothing was armed";
}

TEST(RegisterMessage, SameNameSameNumberInTheRegisteredRange)
{
    const uint32_t gesture = Platform::RegisterMessage("TouchGestureMessage");
    EXPECT_GE(gesture, Msg::RegisteredFirst);
    EXPECT_LE(gesture, Msg::RegisteredLast);
    EXPECT_EQ(Platform::RegisterMessage("TouchGestureMessage"), gesture);
    // Names are compared without regard to case, so this spelling must give the same number. The
    // empty name gets 0, which says that nothing was registered.
    EXPECT_EQ(Platform::RegisterMessage("touchgesturemessage"), gesture);
    const uint32_t other = Platform::RegisterMessage("SomethingElse");
    EXPECT_NE(other, gesture);
    EXPECT_GE(other, Msg::RegisteredFirst);
    EXPECT_EQ(Platform::RegisterMessage(""), 0u);
}

} // namespace
