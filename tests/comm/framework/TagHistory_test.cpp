// The per-tag error throttle: one report per refresh time, also across the tick wrap.
#include "Fixture.h"

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace {

using namespace Halyard::Test;

struct TagHistoryTest : ::testing::Test
{
    ManualClock clock;
    ScopedClock scoped{clock};
    kc::Error::Proxy proxy;
    kc::Scheduler::TagHistory<Record> history{proxy};
    Word a, b;
    Record tagA = Leaf(&a, 1, 1);
    Record tagB = Leaf(&b, 2, 1);

    // Ticks (relative to the start) at which a tag failing every step ms reports, up to end.
    std::vector<uint32_t> Reports(uint32_t step, uint32_t end)
    {
        const uint32_t start = clock.TickMs();
        std::vector<uint32_t> reports;
        // Ticks are counted from zero here rather than read from the clock, so the expected lists
        // are the same when the clock wraps on the way.
        for (uint32_t t = 0; t <= end; t += step) {
            if (history.ExpireAndCheck(tagA)) {
                reports.push_back(t);
            }
            clock.AdvanceMs(step);
        }
        (void)start;
        return reports;
    }
};

TEST_F(TagHistoryTest, AFailingTagReportsOncePerRefreshTime)
{
    // An entry holds back reports until it is more than 5000 ms old. In steps of 100 that is first
    // the case at 5100, and counted from there again at 10200.
    EXPECT_EQ(Reports(100, 11000), (std::vector<uint32_t>{0, 5100, 10200}));
}

TEST_F(TagHistoryTest, ReportsAcrossTheWrapOfTheTick)
{
    // The tick wraps to 0 after 2001 ms, between the first report and the second, so the age has
    // to come out right across the wrap.
    clock.SetTickMs(0xFFFFFFFFu - 2000);
    EXPECT_EQ(Reports(100, 11000), (std::vector<uint32_t>{0, 5100, 10200}));
}

TEST_F(TagHistoryTest, TagsAreThrottledEachOnTheirOwn)
{
    EXPECT_TRUE(history.ShouldReport(tagA));
    EXPECT_TRUE(history.ShouldReport(tagB));
    EXPECT_FALSE(history.ShouldReport(tagA));
    clock.AdvanceMs(5001);
    EXPECT_TRUE(history.ShouldReport(tagB));
}

TEST_F(TagHistoryTest, OldEntriesExpireAndRefreshTimeZeroOnlyHoldsTheSameTick)
{
    history.ShouldReport(tagA);
    // At exactly 5000 ms the entry is kept; one more millisecond removes it.
    clock.AdvanceMs(5000);
    history.ExpireOld();
    EXPECT_EQ(history.Size(), 1u);
    clock.AdvanceMs(1);
    history.ExpireOld();
    EXPECT_EQ(history.Size(), 0u);

    // With a refresh time of 0, an age of 0 is still not greater than the limit, so a second
    // failure in the same tick stays silent and one a millisecond later is reported.
    history.SetRefreshTime(0);
    EXPECT_TRUE(history.ExpireAndCheck(tagA));
    EXPECT_FALSE(history.ExpireAndCheck(tagA));
    clock.AdvanceMs(1);
    EXPECT_TRUE(history.ExpireAndCheck(tagA));
}

} // namespace
