#include <services/TaskQueue.h>

#include <support/TestMessageLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::TestMessageLoop;
using Tiller::Utility::TaskQueue;

class TaskQueueTest : public ::testing::Test
{
protected:
    std::size_t Wakes() { return loop.ArmedTimers().size(); }

    TestMessageLoop loop;
    TaskQueue queue;
    int window = 0;
};

TEST_F(TaskQueueTest, ManyThreadsPostingArmOneWakePerEmptyToNonEmptyChange)
{
    queue.SetWindow(&window);
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 8; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                queue.Post([&] { ++ran; });
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    ASSERT_EQ(Wakes(), 1u);
    const TestMessageLoop::Armed armed = loop.ArmedTimers()[0];
    EXPECT_EQ(armed.window, &window);
    EXPECT_EQ(armed.id, TaskQueue::WakeTimerId);
    EXPECT_EQ(armed.ms, 0u);

    queue.Run();
    EXPECT_EQ(ran.load(), 1600);
    queue.Post([&] { ++ran; });
    EXPECT_EQ(Wakes(), 2u);
}

// The main loop's turn with a budget: once it is spent the rest stays queued with a wake-up
// armed for it (no post armed one: the queue was never empty), and the next turn goes on where
// this one stopped, tasks posted by tasks included. A zero budget still runs one task.
TEST_F(TaskQueueTest, ATurnWhoseBudgetIsSpentLeavesTheRestQueuedAndArmsAWake)
{
    queue.SetWindow(&window);
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(4); });
    });
    queue.Post([&] { ran.push_back(2); });
    queue.Post([&] { ran.push_back(3); });
    ASSERT_EQ(Wakes(), 1u);

    EXPECT_FALSE(queue.RunFor(std::chrono::milliseconds(0)));
    EXPECT_EQ(ran, (std::vector<int>{1}));
    ASSERT_EQ(Wakes(), 2u) << "the tasks left arm a wake-up";
    EXPECT_EQ(loop.ArmedTimers()[1].id, TaskQueue::WakeTimerId);

    EXPECT_TRUE(queue.RunFor(std::chrono::hours(1)));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Wakes(), 2u) << "an emptied queue arms none";
    EXPECT_TRUE(queue.RunFor(std::chrono::milliseconds(0)));
}

TEST_F(TaskQueueTest, WakesWhileTheGuiThreadRunsAreNeverLost)
{
    // The test thread plays the main loop: it runs the queue only when a wake-up is pending, as
    // the real loop does. A post that lands while Run empties the queue and arms no wake-up
    // leaves its task, and every later one, queued with nothing to wake the loop.
    queue.SetWindow(&window);
    constexpr int Posts = 40000;
    std::atomic<int> ran{0};
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 1; i <= Posts; ++i) {
            queue.Post([&] { ++ran; });
            // Posting while the loop runs the task before hits the moment Run empties the
            // queue; the wait is bounded by a count, so a lost wake-up cannot stall the poster.
            for (int spin = 0; spin < 100 && ran.load() < i - 1; ++spin) {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    std::size_t turns = 0;
    for (;;) {
        // Read first: once the poster is done, its last wake-up has been armed.
        const bool finished = done;
        if (loop.ActiveCount() > 0) {
            loop.Pump();
            queue.Run();
            ++turns;
        } else if (finished) {
            break;
        }
    }
    poster.join();
    EXPECT_EQ(ran.load(), Posts) << "tasks left without a wake-up after " << turns << " turns";
    EXPECT_GE(turns, 1u);
    EXPECT_LE(Wakes(), static_cast<std::size_t>(Posts));
}

TEST_F(TaskQueueTest, TheWakeTimerFiresOnceAndTheNextTurnRunsTheQueue)
{
    queue.SetWindow(&window);
    int ran = 0;
    queue.Post([&] { ++ran; });
    EXPECT_EQ(loop.Pump(), 1);
    EXPECT_EQ(loop.ActiveCount(), 0u);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(loop.Pump(), 0);
    queue.Run();
    EXPECT_EQ(ran, 1);
}

TEST_F(TaskQueueTest, EmptyTasksAreIgnored)
{
    queue.SetWindow(&window);
    queue.Post({});
    EXPECT_EQ(Wakes(), 0u);
    queue.Run();
}

TEST_F(TaskQueueTest, TasksPostedByTasksRunInTheSameTurnInOrder)
{
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] {
            order.push_back(3);
            queue.Post([&] { order.push_back(4); });
        });
    });
    queue.Post([&] { order.push_back(2); });
    queue.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TaskQueueTest, AThrowingTaskLeavesTheRestQueuedForTheNextTurn)
{
    std::vector<int> order;
    queue.Post([&] { order.push_back(1); });
    queue.Post([] { throw std::runtime_error("task"); });
    queue.Post([&] { order.push_back(3); });
    EXPECT_THROW(queue.Run(), std::runtime_error);
    EXPECT_EQ(order, (std::vector<int>{1}));
    queue.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(TaskQueueTest, PostsBeforeTheWindowIsSetRunWithoutAWake)
{
    int ran = 0;
    queue.Post([&] { ++ran; });
    EXPECT_EQ(Wakes(), 0u);
    queue.Run();
    EXPECT_EQ(ran, 1);
}

TEST_F(TaskQueueTest, OnlyTheFirstWindowIsKept)
{
    int other = 0;
    queue.SetWindow(&window);
    queue.SetWindow(&other);
    queue.Post([] {});
    ASSERT_EQ(Wakes(), 1u);
    EXPECT_EQ(loop.ArmedTimers()[0].window, &window);
}

TEST(TaskQueueInstance, DestroyDropsQueuedTasksWithoutRunningThem)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    TaskQueue::Instance().Post([token, &ran] { ran = true; });
    token.reset();
    TaskQueue::Destroy();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
    TaskQueue::Instance().Run();
    EXPECT_FALSE(ran);
    TaskQueue::Destroy();
}

} // namespace
