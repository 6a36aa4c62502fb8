// The blink ticker runs its timer exactly while it has objects.
#include <controls/HalfSecondTicker.h>

#include <support/ManualClock.h>

#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <memory>

// Steps a manual clock to show that the blink timer starts with the first object and stops with
// the last, while the phase outlives the stop.
TEST(HalfSecondTicker, TimerRunsOnlyWhileTheSetIsNotEmpty)
{
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock useClock(clock);
    Controls::HalfSecondTicker ticker;
    EXPECT_FALSE(ticker.IsAnimating());
    auto a = std::make_unique<CGUIObject>(nullptr, CGUIRect(0, 0, 5, 5));
    auto b = std::make_unique<CGUIObject>(nullptr, CGUIRect(0, 0, 5, 5));
    EXPECT_FALSE(ticker.Remove(a.get()));
    EXPECT_FALSE(ticker.IsAnimating()) << "removing an unknown object starts nothing";
    EXPECT_TRUE(ticker.Add(a.get()));
    EXPECT_TRUE(ticker.Add(b.get()));
    clock.AdvanceMs(500);
    CGUITimer::Instance().Process();
    EXPECT_TRUE(ticker.GetPhase());

    EXPECT_TRUE(ticker.Remove(a.get()));
    EXPECT_TRUE(ticker.IsAnimating());
    EXPECT_TRUE(ticker.Remove(b.get()));
    EXPECT_FALSE(ticker.IsAnimating());
    EXPECT_TRUE(ticker.GetPhase()) << "the phase stays until Clear";
    // A timer still running would flip the phase back to false here, so the unchanged phase proves
    // the stop.
    clock.AdvanceMs(500);
    CGUITimer::Instance().Process();
    EXPECT_TRUE(ticker.GetPhase());

    EXPECT_TRUE(ticker.Add(a.get()));
    EXPECT_TRUE(ticker.IsAnimating());
    // Clear is called with an object still in the set: it empties the set, stops the timer and
    // also resets the phase, which Remove leaves alone.
    ticker.Clear();
    EXPECT_FALSE(ticker.IsAnimating());
    EXPECT_FALSE(ticker.GetPhase());
    EXPECT_EQ(0u, ticker.GetCount());
}
