/*
 * Runs a list of periodic jobs against a hand-set clock and compares the ticks at which they ran
 * with the grid of their period.
 */
#include <runner/PeriodicJobList.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <vector>

using Halyard::Test::ManualClock;
using Halyard::Test::ScopedClock;

TEST(PeriodicJobListTest, JobsRunOnTheGridOfTheirPeriodWithoutMakingUpMissedRuns)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    std::vector<uint32_t> slow;
    int everyPass = 0;
    PeriodicJobList jobs;
    jobs.Add([&] { slow.push_back(clock.TickMs()); }, 1000);
    // A period of 0 means a run in every pass.
    jobs.Add([&] { ++everyPass; }, 0);

    // The late run at 14010 does not shift the grid, so 15700 falls into the slot from 15000 and
    // 15999 is still the same slot.
    const uint32_t passes[] = {12345, 12999, 13000, 13500, 14010, 15700, 15999, 16000};
    for (uint32_t tick : passes) {
        clock.SetTickMs(tick);
        jobs.RunDue();
    }
    // First pass at once, then on the 1000 ms grid from 12000; the stall at 15700 runs once.
    EXPECT_EQ((std::vector<uint32_t>{12345, 13000, 14010, 15700, 16000}), slow);
    EXPECT_EQ(8, everyPass);
}

TEST(PeriodicJobListTest, TheGridSurvivesTheTickWrap)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    std::vector<uint32_t> runs;
    PeriodicJobList jobs;
    jobs.Add([&] { runs.push_back(clock.TickMs()); }, 1000);
    // 4294967000 + 1000 wraps to 704.
    for (uint32_t tick : {4294966000u, 4294966999u, 4294967000u, 703u, 704u, 1703u}) {
        clock.SetTickMs(tick);
        jobs.RunDue();
    }
    EXPECT_EQ((std::vector<uint32_t>{4294966000u, 4294967000u, 704u}), runs);
}
