// Tick timers, cycle time-outs, waits on events and the local time text, on a fake clock.
#include <modbus/EventWait.h>
#include <modbus/LocalTimeText.h>
#include <modbus/TickTimer.h>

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

TEST_F(Timing, TickTimerExpiresAtItsDurationAcrossTheWrap)
{
    for (uint32_t start : {1000u, 0xFFFFFF00u}) {
        m_Clock.SetTickMs(start);
        TickTimer timer;
        EXPECT_TRUE(timer.Expired());
        timer.Start(5000);
        m_Clock.AdvanceMs(4999);
        EXPECT_FALSE(timer.Expired());
        m_Clock.AdvanceMs(1);
        EXPECT_TRUE(timer.Expired());
        EXPECT_FALSE(timer.IsArmed());
        EXPECT_TRUE(timer.Expired());
        timer.Restart();
        EXPECT_FALSE(timer.Expired());
    }
}

TEST_F(Timing, CycleTimeoutCountsDownAndNegativeMeansNone)
{
    CycleTimeout none(-1);
    m_Clock.AdvanceMs(10);
    EXPECT_EQ(none.Remaining(), 0);
    EXPECT_FALSE(none.IsArmed());

    CycleTimeout cycle(300);
    m_Clock.AdvanceMs(100);
    EXPECT_EQ(cycle.Remaining(), 200);
    m_Clock.AdvanceMs(250);
    EXPECT_EQ(cycle.Remaining(), 0);
    EXPECT_FALSE(cycle.IsArmed());
    cycle.Restart();
    EXPECT_EQ(cycle.Remaining(), 300);
    cycle.Set(-5);
    EXPECT_EQ(cycle.Remaining(), 0);

    MillisecondSetting setting;
    setting.Set(-1);
    EXPECT_EQ(setting.Get(), 0);
    setting.Set(40);
    EXPECT_EQ(setting.Get(), 40);
}

TEST_F(Timing, WaitForEventUntilGivesUpAtOnceWhenTheTimeHasPassed)
{
    Platform::Event event(false, false);
    Platform::CriticalSection lock;
    EventLock held(lock);
    m_Clock.SetTickMs(1300);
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
    const LocalTimeParts now = ReadLocalTime();
    EXPECT_GE(now.Year, 2024);
    EXPECT_FALSE(LocalTimeText().empty());
}

} // namespace
