// The fold of a flood of alike log lines: the first lines of a spell written, the rest counted
// into one summary a period, a quiet period ending the spell.
#include <services/LogFold.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Tiller::Utility::LogFold;
using namespace std::chrono_literals;

const LogFold::Clock::time_point T0{};

TEST(LogFold, WritesTheFirstLinesAndSummarisesTheRestOnceAPeriod)
{
    LogFold fold(3, 60s);
    int written = 0;
    for (int i = 0; i < 2000; ++i) {
        const LogFold::Verdict verdict = fold.Note("10.0.0." + std::to_string(i % 7), T0 + 1ms * i);
        written += verdict.write ? 1 : 0;
        ASSERT_FALSE(verdict.summary) << "no summary within the first period, at " << i;
    }
    EXPECT_EQ(3, written);
    ASSERT_TRUE(fold.NextDue());
    EXPECT_EQ(T0 + 60s, *fold.NextDue());
    EXPECT_FALSE(fold.Due(T0 + 59s));
    const auto summary = fold.Due(T0 + 60s);
    ASSERT_TRUE(summary);
    EXPECT_EQ(1997u, summary->count);
    EXPECT_EQ(7u, summary->addresses);
    EXPECT_FALSE(fold.Due(T0 + 61s)) << "one summary a period";

    // The flood goes on: held back again, its summary handed over with the next occurrence
    // after the period.
    EXPECT_FALSE(fold.Note("10.0.0.1", T0 + 70s).write);
    const LogFold::Verdict late = fold.Note("10.0.0.1", T0 + 121s);
    EXPECT_FALSE(late.write);
    ASSERT_TRUE(late.summary);
    EXPECT_EQ(1u, late.summary->count);
}

TEST(LogFold, AQuietPeriodEndsTheSpell)
{
    LogFold fold(2, 60s);
    EXPECT_TRUE(fold.Note("a", T0).write);
    EXPECT_TRUE(fold.Note("a", T0 + 1s).write);
    EXPECT_FALSE(fold.Note("a", T0 + 2s).write);
    ASSERT_TRUE(fold.Due(T0 + 60s));
    // Nothing in the period after the summary: the next stranger is written again.
    EXPECT_FALSE(fold.NextDue());
    EXPECT_TRUE(fold.Note("b", T0 + 125s).write);

    // A spell of fewer than the first lines ends after its period as well.
    LogFold few(2, 60s);
    EXPECT_TRUE(few.Note("a", T0).write);
    EXPECT_FALSE(few.Due(T0 + 61s));
    EXPECT_TRUE(few.Note("a", T0 + 61s).write);
    EXPECT_TRUE(few.Note("a", T0 + 62s).write);
}

TEST(LogFold, CountsAddressesUpToItsLimitAndFlushesWhatItHolds)
{
    LogFold fold(0, 60s, 4);
    for (int i = 0; i < 10; ++i) {
        fold.Note(std::to_string(i), T0);
    }
    fold.Note("0", T0);
    const auto flushed = fold.Flush();
    ASSERT_TRUE(flushed);
    EXPECT_EQ(11u, flushed->count);
    EXPECT_EQ(4u, flushed->addresses);
    EXPECT_TRUE(flushed->manyAddresses);
    EXPECT_EQ("at least 4 addresses", LogFold::AddressesText(*flushed));
    EXPECT_FALSE(fold.Flush());
    EXPECT_FALSE(fold.Due(T0 + 60s)) << "what was flushed is not summarised again";

    EXPECT_EQ("1 address", LogFold::AddressesText({5, 1, false}));
    EXPECT_EQ("2 addresses", LogFold::AddressesText({5, 2, false}));
}

} // namespace
