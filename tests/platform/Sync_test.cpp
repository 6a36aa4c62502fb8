/*
 * Pins down the counting, waking and ownership rules of the semaphore, the event and the critical
 * section. Timeouts are in milliseconds: short where a wait must fail, long where another thread
 * is about to end it.
 */
#include <platform/CriticalSection.h>
#include <platform/Event.h>
#include <platform/Semaphore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Semaphore, ReleaseBeyondMaximumFailsAndKeepsTheCount)
{
    Platform::Semaphore sem(1, 3);
    EXPECT_TRUE(sem.Release(2));
    EXPECT_EQ(sem.Count(), 3u);
    EXPECT_FALSE(sem.Release(1));
    EXPECT_EQ(sem.Count(), 3u);
    EXPECT_TRUE(sem.TryWait());
    // The count is 2 here, so adding 2 would pass the maximum of 3. The release is refused as a
    // whole, and the single one after it still fits.
    EXPECT_FALSE(sem.Release(2));
    EXPECT_TRUE(sem.Release(1));
}

TEST(Semaphore, InitialCountIsCappedAtTheMaximum)
{
    Platform::Semaphore sem(10, 2);
    EXPECT_EQ(sem.Count(), 2u);
}

TEST(Semaphore, TimedWaitTimesOutWhenEmptyAndWakesOnRelease)
{
    Platform::Semaphore sem(0, 256);
    EXPECT_FALSE(sem.WaitFor(20));

    std::thread producer([&] { sem.Release(); });
    EXPECT_TRUE(sem.WaitFor(10'000));
    producer.join();
    EXPECT_EQ(sem.Count(), 0u);
}

TEST(Event, AutoResetLetsOneWaiterThrough)
{
    Platform::Event event(false, true);
    EXPECT_TRUE(event.WaitFor(0));
    // The successful wait has used up the signal.
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(10));
}

TEST(Event, ManualResetStaysSetForEveryWaiterUntilReset)
{
    Platform::Event event(true, false);
    std::atomic<int> through{0};
    std::thread a([&] {
        event.Wait();
        ++through;
    });
    std::thread b([&] {
        event.Wait();
        ++through;
    });
    // It does not matter whether the threads already wait, since the event stays set for
    // latecomers.
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(through.load(), 2);
    EXPECT_TRUE(event.WaitFor(0));
    event.Reset();
    EXPECT_FALSE(event.WaitFor(10));
}

TEST(CriticalSection, OwnerMayEnterAgainOthersWait)
{
    Platform::CriticalSection section;
    section.Lock();
    EXPECT_TRUE(section.TryLock());
    bool otherGot = true;
    // Asked from a second thread because the owner itself would succeed again.
    std::thread other([&] { otherGot = section.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGot);
    // Two entries need two exits.
    section.Unlock();
    section.Unlock();
}

} // namespace
