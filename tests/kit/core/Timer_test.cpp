// The kit timer on the injected clock: grid, one-shots, and callbacks that change the timer.
#include "KitHarness.h"

#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <functional>

using namespace KitTest;

namespace {

// Records the time and the elapsed value of each tick, then lets a test act from inside the
// callback through onTick.
struct Ticker : CGUIAnimatable
{
    void DoAnimate(uint32_t elapsedMs) override
    {
        ticks.push_back(CGUITimer::GetTime());
        elapsed.push_back(elapsedMs);
        // Must stay last: onTick may delete this very object, after which its members are gone.
        if (onTick)
            onTick();
    }
    std::vector<uint32_t> ticks;
    std::vector<uint32_t> elapsed;
    std::function<void()> onTick;
};

class Timer : public ::testing::Test
{
protected:
    Harness h;
    // Tests start their timers before moving the clock, so due times are written as offsets from
    // here.
    const uint32_t t0 = Harness::StartTick;
};

TEST_F(Timer, PeriodicCallbackStaysOnItsGridAndSkipsMissedPeriods)
{
    Ticker t;
    t.StartAnimationTimer(100);
    h.RunFor(250, 10);
    EXPECT_EQ(t.ticks, (std::vector<uint32_t>{t0 + 100, t0 + 200}));
    // The periods due at 300, 400, 500 and 600 collapse into one tick at 620. The next is due at
    // 700, not 720, and reports the 80 ms that really passed.
    h.clock.AdvanceMs(370); // now t0 + 620: late by several periods
    h.Turn();
    h.clock.AdvanceMs(80); // t0 + 700: back on the grid
    h.Turn();
    EXPECT_EQ(t.ticks, (std::vector<uint32_t>{t0 + 100, t0 + 200, t0 + 620, t0 + 700}));
    EXPECT_EQ(t.elapsed.back(), 80u);
}

TEST_F(Timer, OneShotRunsOnceAndReregisteringRestartsThePeriod)
{
    Ticker once;
    once.StartAnimationTimer(50, true);
    Ticker restarted;
    restarted.StartAnimationTimer(100);
    h.RunFor(60, 10);
    // Drops the tick that was due at t0 + 100 and counts anew from 60, hence 160 and 260.
    restarted.StartAnimationTimer(100); // at t0 + 60
    h.RunFor(200, 10);
    EXPECT_EQ(once.ticks, std::vector<uint32_t>{t0 + 50});
    EXPECT_FALSE(once.IsAnimating());
    EXPECT_EQ(restarted.ticks, (std::vector<uint32_t>{t0 + 160, t0 + 260}));
}

TEST_F(Timer, ZeroPeriodRunsInEveryTurn)
{
    Ticker t;
    t.StartAnimationTimer(0);
    h.Turn();
    h.Turn();
    h.Turn();
    EXPECT_EQ(t.ticks.size(), 3u);
}

TEST_F(Timer, CallbacksMayRemoveThemselvesOthersOrDeleteTheirOwner)
{
    Ticker self;
    self.onTick = [&] { self.StopAnimationTimer(); };
    auto* doomed = new Ticker;
    Ticker killer;
    // Both due in the same pass: the killer (registered first) deletes the other before it runs.
    killer.onTick = [&] {
        delete doomed;
        doomed = nullptr;
    };
    // The order of these starts matters: callbacks due together run as registered, so doomed is
    // deleted while its own call is still pending in that pass.
    killer.StartAnimationTimer(100, true);
    doomed->StartAnimationTimer(100);
    self.StartAnimationTimer(100);
    auto* suicidal = new Ticker;
    suicidal->onTick = [&] { delete suicidal; };
    suicidal->StartAnimationTimer(100);

    h.RunFor(500, 50);
    EXPECT_EQ(self.ticks.size(), 1u);
    EXPECT_EQ(killer.ticks.size(), 1u);
    EXPECT_EQ(doomed, nullptr);
    // The one-shot, the stopped and the two deleted tickers have all left the list.
    EXPECT_EQ(CGUITimer::Instance().GetNumberOfCallbacks(), 0u);
}

TEST_F(Timer, CallbackRegisteredDuringAPassWaitsForTheNext)
{
    Ticker late;
    Ticker starter;
    // A period of 0 is due at once, so only the rule that a pass ignores newcomers keeps it from
    // running in this turn.
    starter.onTick = [&] { late.StartAnimationTimer(0); };
    starter.StartAnimationTimer(10, true);
    h.clock.AdvanceMs(10);
    h.Turn();
    EXPECT_TRUE(late.ticks.empty());
    h.Turn();
    EXPECT_EQ(late.ticks.size(), 1u);
}

TEST_F(Timer, LoopWaitsNoLongerThanTheNextDueCallback)
{
    Ticker t;
    t.StartAnimationTimer(30);
    h.Turn();
    EXPECT_EQ(h.input.Waits().back(), 30u);
    h.clock.AdvanceMs(25);
    // Of the 30 ms period 25 have passed, so the wait shrinks to 5.
    h.Turn();
    EXPECT_EQ(h.input.Waits().back(), 5u);
}

} // namespace
