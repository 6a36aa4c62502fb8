// The countdown, waits on events and the local time text, on a fake clock.
#include <core/scheduler/Timers.h>
#include <modbus/EventWait.h>
#include <modbus/LocalTimeText.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <thread>

using namespace kc::Driver::Modbus;
using Halyard::Test::ManualClock;
using Halyard::Test::ScopedClock;

namespace {

class Timing : public ::testing::Test
{
protected:
    ManualClock m_Clock;
    ScopedClock m_Scope{m_Clock};
};

// The driver counts its connect deadline on the framework's one countdown class.
TEST_F(Timing, TimeoutExpiresAtItsPeriodAcrossTheWrap)
{
    // The second start lies 256 ms below the wrap of the 32-bit tick, so the 5000 ms run out at
    // tick 4744, a smaller number than the start.
    for (uint32_t start : {1000u, 0xFFFFFF00u}) {
        m_Clock.SetTickMs(start);
        kc::Core::Timeout timer(5000);
        // A countdown that was never started counts as expired.
        EXPECT_TRUE(timer.IsExpired());
        EXPECT_EQ(timer.Remaining(), 0u);
        timer.Start();
        m_Clock.AdvanceMs(4999);
        EXPECT_EQ(timer.Remaining(), 1u);
        EXPECT_FALSE(timer.IsExpired());
        m_Clock.AdvanceMs(1);
        EXPECT_EQ(timer.Remaining(), 0u);
        EXPECT_TRUE(timer.IsExpired());
        // Asking does not restart it; only Start does.
        EXPECT_TRUE(timer.IsExpired());
        timer.Start();
        EXPECT_FALSE(timer.IsExpired());
    }
}

TEST_F(Timing, WaitForEventUntilGivesUpAtOnceWhenTheTimeHasPassed)
{
    Platform::Event event(false, false);
    Platform::CriticalSection lock;
    EventLock held(lock);
    m_Clock.SetTickMs(1300);
    // 200 ms from 1000 end at 1200, already past at 1300, and the event is not set. The second
    // call, counted from 1200, has 100 ms left.
    EXPECT_FALSE(WaitForEventUntil(event, 1000, 200, held));
    EXPECT_TRUE(held.owns_lock());
    event.Set();
    EXPECT_TRUE(WaitForEventUntil(event, 1200, 200, held));
    EXPECT_TRUE(held.owns_lock());
}

TEST(EventWait, WaitForEventReleasesTheLockWhileWaiting)
{
    Platform::Event event(false, false);
    Platform::CriticalSection lock;
    EventLock held(lock);
    std::thread setter([&] {
        // The test holds the lock before the thread starts, so the event can be set only once the
        // wait has released it; a wait that kept the lock would hang here.
        std::lock_guard guard(lock);
        event.Set();
    });
    WaitForEvent(event, held);
    EXPECT_TRUE(held.owns_lock());
    held.unlock();
    setter.join();
}

TEST(LocalTime, TextHasNoLeadingZeros)
{
    LocalTimeParts parts;
    parts.Year = 2024;
    parts.Month = 3;
    parts.Day = 5;
    parts.Hour = 7;
    parts.Minute = 4;
    parts.Second = 9;
    EXPECT_EQ(FormatLocalTime(parts), "2024-3-5 7:4:9");
    // No fixture here, so this reads the real clock, of which only a lower bound for the year is
    // known.
    const LocalTimeParts now = ReadLocalTime();
    EXPECT_GE(now.Year, 2024);
    EXPECT_FALSE(LocalTimeText().empty());
}

} // namespace
