/*
 * Checks three ways of running a function later. The deferred call queue stores a handler number,
 * an object and an argument, and runs them at a Dispatch once its readiness callback agrees. Timed
 * functions run from the message loop when the manual clock has reached their delay, and shutdown
 * hooks run in one sweep that also disarms pending timed functions. The queue's handlers write
 * into a global list that the fixture clears, so tests compare the order of calls as text such as
 * "a:0".
 */
#include <services/DateTime.h>
#include <services/DeferredCallQueue.h>
#include <services/ShutdownHooks.h>
#include <services/TimedFunctionExecuter.h>

#include <support/ManualClock.h>
#include <support/TestMessageLoop.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Halyard::Test::ManualClock;
using Halyard::Test::ScopedClock;
using Halyard::Test::TestMessageLoop;
using ::testing::ElementsAre;
using Tiller::Utility::DeferredCallQueue;

// The handlers are plain function pointers; they report to the running test through this.
std::vector<std::string> g_Calls;
// Points at the fixture's queue for the length of one test, so handlers that post or cancel may
// run just while a fixture exists.
DeferredCallQueue* g_Queue = nullptr;

struct Item
{
    const char* name;
};

void Record(void* object, int argument)
{
    g_Calls.push_back(std::string(static_cast<Item*>(object)->name) + ":" +
                      std::to_string(argument));
}

// Handler 2 frees its item: a later call on the same item must not run.
void RemoveAndCancelRefresh(void* object, int argument)
{
    Record(object, argument);
    g_Queue->Cancel(DeferredCallQueue::RefreshList, object, 0);
}

// Posts to RefreshList, whose handler in this table merely records, so the chain ends after one
// further call.
void PostAgain(void* object, int argument)
{
    Record(object, argument);
    g_Queue->Post(DeferredCallQueue::RefreshList, object, argument + 1);
}

class DeferredCalls : public ::testing::Test
{
protected:
    DeferredCalls()
    {
        g_Calls.clear();
        g_Queue = &queue;
    }
    ~DeferredCalls() override { g_Queue = nullptr; }

    // Starts from the default table so that RefreshDateTime keeps its real handler; three entries
    // are replaced by handlers that record.
    static DeferredCallQueue::HandlerTable Handlers()
    {
        DeferredCallQueue::HandlerTable table = DeferredCallQueue::DefaultHandlers();
        table[DeferredCallQueue::RefreshList] = Record;
        table[DeferredCallQueue::RemoveScrollItem] = RemoveAndCancelRefresh;
        table[DeferredCallQueue::UpdateSubScreen] = PostAgain;
        return table;
    }

    bool ready = true;
    // The callback reads ready each time it is asked, so a test can flip the flag after the queue
    // has been built.
    DeferredCallQueue queue{[this] { return ready; }, Handlers()};
    Item a{"a"};
    Item b{"b"};
};

TEST_F(DeferredCalls, TheSameCallIsQueuedOnce)
{
    EXPECT_EQ(queue.Post(DeferredCallQueue::RefreshList, &a, 0), 0);
    EXPECT_EQ(queue.Post(DeferredCallQueue::RefreshList, &b, 0), 1);
    // Calls are the same when handler, object and argument all match. Post then returns the
    // position of the waiting call, here 0 again, whereas a:1 differs in its argument and gets
    // position 2.
    EXPECT_EQ(queue.Post(DeferredCallQueue::RefreshList, &a, 0), 0);
    EXPECT_EQ(queue.Post(DeferredCallQueue::RefreshList, &a, 1), 2);
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:0", "b:0", "a:1"));
    g_Calls.clear();
    queue.Dispatch();
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(DeferredCalls, CancelledCallsAreSkippedAndTheOthersKeepTheirOrder)
{
    queue.Post(DeferredCallQueue::RefreshList, &a, 0);
    queue.Post(DeferredCallQueue::RefreshList, &b, 0);
    const int position = queue.Post(DeferredCallQueue::RefreshList, &a, 7);
    queue.Post(DeferredCallQueue::RefreshList, &b, 9);
    // Cancelling closes no gap: with a:0 gone, position 2 still means a:7. Positions outside the
    // queue, such as 99 and -1, are ignored.
    queue.Cancel(DeferredCallQueue::RefreshList, &a, 0);
    queue.CancelAt(position);
    queue.CancelAt(99);
    queue.CancelAt(-1);
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("b:0", "b:9"));
}

TEST_F(DeferredCalls, AHandlerPutInLaterIsCalledAndOneTakenOutLeavesItsCallsWithoutEffect)
{
    EXPECT_EQ(queue.Post(DeferredCallQueue::RunnerCommand, &a, 3), -1);
    ASSERT_TRUE(queue.SetHandler(DeferredCallQueue::RunnerCommand, Record));
    EXPECT_EQ(queue.Post(DeferredCallQueue::RunnerCommand, &a, 3), 0);
    queue.Post(DeferredCallQueue::RefreshList, &b, 1);
    // The call b:1 has already been accepted, but the handler is looked up again at dispatch, so
    // the call has no effect.
    ASSERT_TRUE(queue.SetHandler(DeferredCallQueue::RefreshList, nullptr));
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:3"));
    EXPECT_EQ(queue.Post(DeferredCallQueue::RefreshList, &b, 1), -1);
    EXPECT_FALSE(queue.SetHandler(DeferredCallQueue::HandlerCount, Record));
    EXPECT_FALSE(queue.SetHandler(-1, Record));
}

TEST_F(DeferredCalls, ACancelFromAHandlerReachesTheBatchBeingDispatched)
{
    queue.Post(DeferredCallQueue::RemoveScrollItem, &a, 0);
    queue.Post(DeferredCallQueue::RefreshList, &a, 0);
    queue.Post(DeferredCallQueue::RefreshList, &b, 0);
    // The first call records a:0 and cancels the RefreshList call for a, which is next in the same
    // batch. If the cancel missed the running batch, a:0 would appear twice.
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:0", "b:0"));
}

TEST_F(DeferredCalls, APostFromAHandlerRunsAtTheNextDispatch)
{
    queue.Post(DeferredCallQueue::UpdateSubScreen, &a, 1);
    // Calls posted during a dispatch wait for the next one; otherwise a handler that keeps posting
    // could hold a single Dispatch forever.
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:1"));
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:1", "a:2"));
}

TEST_F(DeferredCalls, NothingRunsUntilTheVisualizationIsReady)
{
    ready = false;
    queue.Post(DeferredCallQueue::RefreshList, &a, 0);
    // A dispatch that is not ready has to keep its calls, or the second one would find nothing to
    // run.
    queue.Dispatch();
    EXPECT_TRUE(g_Calls.empty());
    ready = true;
    queue.Dispatch();
    EXPECT_THAT(g_Calls, ElementsAre("a:0"));
}

TEST_F(DeferredCalls, NumbersWithoutAHandlerAreRefused)
{
    for (int handler : {-1, 0, 4, 10, DeferredCallQueue::Cancelled}) {
        EXPECT_EQ(queue.Post(handler, &a, 0), -1) << handler;
    }
    queue.Dispatch();
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(DeferredCalls, HandlerEightRefreshesTheDateTime)
{
    ManualClock clock;
    ScopedClock installed(clock);
    clock.SetRealtimeNs(0);
    Tiller::Utility::DateTime value(0, 0, 0, 1, 1, 2000);
    queue.Post(DeferredCallQueue::RefreshDateTime, &value, 0);
    queue.Dispatch();
    // No time zone is set here, so the expected year comes from a fresh value read from the same
    // clock instead of a literal.
    EXPECT_EQ(value.GetYear(), Tiller::Utility::DateTime().GetYear());
    EXPECT_NE(value.GetYear(), 2000);
}

// Timed functions run from the test pump on the manual clock.
class TimedFunctions : public ::testing::Test
{
protected:
    ManualClock clock;
    ScopedClock installed{clock};
    TestMessageLoop loop;
    // One instance serves the whole process, so a function left pending would outlast the test
    // whose members it captures.
    Tiller::Utility::TimedFunctionExecuter& executer =
        Tiller::Utility::TimedFunctionExecuter::Instance();
    int ran = 0;
};

TEST_F(TimedFunctions, RunOnceAfterTheirTime)
{
    const uint32_t id = executer.Start(100, [this] { ++ran; });
    EXPECT_NE(id, 0u);
    clock.AdvanceMs(99);
    loop.Pump();
    // At 99 ms the function is not yet due; one more millisecond makes it so.
    EXPECT_EQ(ran, 0);
    clock.AdvanceMs(1);
    loop.Pump();
    EXPECT_EQ(ran, 1);
    clock.AdvanceMs(1000);
    loop.Pump();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(loop.ActiveCount(), 0u);
}

TEST_F(TimedFunctions, ZeroMillisecondsRunFromTheLoopNotFromStart)
{
    executer.Start(0, [this] { ++ran; });
    EXPECT_EQ(ran, 0);
    loop.Pump();
    EXPECT_EQ(ran, 1);
    loop.Pump();
    EXPECT_EQ(ran, 1);
}

TEST_F(TimedFunctions, CancelledFunctionsNeverRun)
{
    const uint32_t id = executer.Start(50, [this] { ++ran; });
    executer.Cancel(id);
    clock.AdvanceMs(100);
    loop.Pump();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(loop.ActiveCount(), 0u);
}

TEST_F(TimedFunctions, AFunctionMayStartAnother)
{
    // Starting a function from inside a running one must work. The sum 1 + 10 = 11 shows that each
    // ran exactly once.
    executer.Start(0, [this] {
        ++ran;
        executer.Start(0, [this] { ran += 10; });
    });
    loop.Pump();
    loop.Pump();
    EXPECT_EQ(ran, 11);
}

TEST_F(TimedFunctions, AfterTheShutdownHooksATimerRunsNothing)
{
    executer.Start(10, [this] { ++ran; });
    // Runs while the function is still waiting, so the timer that comes due afterwards finds
    // nothing to call.
    Tiller::Utility::ShutdownHooks::Instance().RunAll();
    clock.AdvanceMs(10);
    loop.Pump();
    EXPECT_EQ(ran, 0);
}

TEST(TimedFunctionsWithoutLoop, StartFailsWithoutAMessageLoop)
{
    int ran = 0;
    // An id of 0 reports failure, and the function is not run directly as a substitute.
    EXPECT_EQ(Tiller::Utility::TimedFunctionExecuter::Instance().Start(0, [&] { ++ran; }), 0u);
    EXPECT_EQ(ran, 0);
}

TEST(ShutdownHooks, HooksRunOnceInOrderAndHooksAddedMeanwhileToo)
{
    auto& hooks = Tiller::Utility::ShutdownHooks::Instance();
    // The instance is shared, so hooks left by earlier tests are run off first and cannot mix with
    // these.
    hooks.RunAll();
    std::vector<int> order;
    hooks.Add([&] {
        order.push_back(1);
        hooks.Add([&] { order.push_back(3); });
    });
    hooks.Add({});
    hooks.Add([&] { order.push_back(2); });
    // The first hook adds another during the sweep. It lands behind those already waiting, so 3
    // follows 2, and the empty function is skipped. The second sweep finds no hooks left.
    hooks.RunAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    hooks.RunAll();
    EXPECT_EQ(order.size(), 3u);
}

} // namespace
