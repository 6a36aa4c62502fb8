#include <util/BlockingQueue.h>
#include <util/ConditionEvent.h>
#include <util/Promise.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Tiller::Utility::BlockingQueue;
using Tiller::Utility::ConditionEvent;
using Tiller::Utility::Mutex;
using Tiller::Utility::Promise;
using Tiller::Utility::ScopedCriticalSection;
using Clock = std::chrono::steady_clock;

TEST(BlockingQueue, ItemsComeOutInOrderAndCarryPointers)
{
    BlockingQueue queue;
    auto* message = new int(42);
    queue.Push(reinterpret_cast<BlockingQueue::Item>(message));
    queue.Push(7);
    auto* back = reinterpret_cast<int*>(queue.Pop());
    ASSERT_EQ(back, message);
    EXPECT_EQ(*back, 42);
    delete back;
    EXPECT_EQ(queue.Pop(), 7u);
}

TEST(BlockingQueue, TimedPopOnAnEmptyQueueReportsTimeOut)
{
    BlockingQueue queue;
    const auto start = Clock::now();
    EXPECT_EQ(queue.TimedPop(50), BlockingQueue::TimedOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
}

TEST(BlockingQueue, PushDuringTimedPopDeliversTheItem)
{
    BlockingQueue queue;
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Push(2);
    });
    EXPECT_EQ(queue.TimedPop(60'000), 2u);
    producer.join();
}

TEST(BlockingQueue, StaleCountWakesAPopWithNothing)
{
    BlockingQueue queue;
    queue.Push(5);
    queue.Push(6);
    EXPECT_EQ(queue.Pop(), 5u); // items waiting: no count consumed
    EXPECT_EQ(queue.Pop(), 6u);
    EXPECT_EQ(queue.Pop(), BlockingQueue::NoItem); // a stale count, no block
    EXPECT_EQ(queue.TimedPop(0), BlockingQueue::NoItem);
    EXPECT_EQ(queue.TimedPop(10), BlockingQueue::TimedOut);
}

TEST(BlockingQueue, TakeFrontNeverWaits)
{
    BlockingQueue queue;
    ScopedCriticalSection lock(queue.Lock());
    EXPECT_EQ(queue.TakeFront(), BlockingQueue::NoItem);
}

TEST(BlockingQueue, ManyProducersLoseNothing)
{
    BlockingQueue queue;
    constexpr int PerProducer = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < PerProducer; ++i) {
                queue.Push(static_cast<BlockingQueue::Item>(2 + p * PerProducer + i));
            }
        });
    }
    std::vector<bool> seen(4 * PerProducer, false);
    int got = 0;
    while (got < 4 * PerProducer) {
        const auto item = queue.TimedPop(10'000);
        ASSERT_NE(item, BlockingQueue::TimedOut);
        if (item == BlockingQueue::NoItem) {
            continue;
        }
        ASSERT_FALSE(seen[item - 2]);
        seen[item - 2] = true;
        ++got;
    }
    for (auto& t : producers) {
        t.join();
    }
}

TEST(ConditionEvent, WaitUntilCountsElapsedTimeAcrossTheTickWrap)
{
    Halyard::Test::ManualClock fake;
    Halyard::Test::ScopedClock scope(fake);
    fake.SetTickMs(0x10);
    Mutex mutex;
    ConditionEvent event;
    ScopedCriticalSection lock(mutex);

    // 0xFFFFFFF0 to 0x10 is 0x20 ms.
    EXPECT_FALSE(event.WaitUntil(0xFFFFFFF0u, 0x20, lock));
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(event.WaitUntil(0xFFFFFFF0u, 0x21, lock)); // waits the 1 ms left
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(event.WaitUntil(0x0, 0x10, lock));
}

TEST(ConditionEvent, WaitsReturnAtOnceWithoutTheLock)
{
    Mutex mutex;
    ConditionEvent event;
    ScopedCriticalSection lock(mutex);
    lock.Leave();
    event.Wait(lock);
    EXPECT_FALSE(event.TimedWait(lock, 10'000));
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ConditionEvent, TimedWaitTellsTimeOutFromSignal)
{
    Mutex mutex;
    ConditionEvent event;
    ScopedCriticalSection lock(mutex);
    EXPECT_TRUE(event.TimedWait(lock, 5));
    event.Signal();
    EXPECT_FALSE(event.TimedWait(lock, 10'000));
    EXPECT_TRUE(lock.IsLocked());
}

TEST(ConditionEvent, CountStopsAtTheMaximum)
{
    ConditionEvent event;
    for (int i = 0; i < 300; ++i) {
        event.Signal();
    }
    EXPECT_EQ(event.Count(), ConditionEvent::MaximumCount);
}

TEST(Promise, ValueCrossesThreads)
{
    Promise<bool> promise;
    auto future = promise.GetFuture();
    std::thread producer([promise] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        promise.SetValue(true);
    });
    EXPECT_TRUE(future->Get());
    producer.join();
}

TEST(Promise, GetAfterSetReturnsAtOnceAndASecondGetWaits)
{
    Promise<bool> promise;
    auto future = promise.GetFuture();
    promise.SetValue(false);
    EXPECT_FALSE(future->Get());

    std::atomic<bool> secondDone{false};
    std::thread second([&] {
        future->Get();
        secondDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(secondDone.load());
    promise.SetValue(true);
    second.join();
    EXPECT_TRUE(secondDone.load());
}

TEST(Promise, ABoundedGetTakesOnlyAValueSetBeforeItsEnd)
{
    Promise<int> promise;
    auto future = promise.GetFuture();
    int value = 0;
    EXPECT_FALSE(future->GetFor(5, value)) << "nothing set";
    EXPECT_EQ(0, value);

    std::thread producer([promise] { promise.SetValue(7); });
    EXPECT_TRUE(future->GetFor(60000, value));
    producer.join();
    EXPECT_EQ(7, value);
    EXPECT_FALSE(future->GetFor(0, value)) << "the value was taken";
}

} // namespace
