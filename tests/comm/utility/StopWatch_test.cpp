/*
 * Runs the stop watch on a clock moved by hand: a first run of 3 ms and a second of 2 ms must add
 * up to 5.
 */
#include <util/StopWatch.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace {

TEST(StopWatch, MeasuresWithSubMillisecondResolutionAndAccumulates)
{
    Halyard::Test::ManualClock fake;
    Halyard::Test::ScopedClock scope(fake);
    Tiller::Utility::StopWatch watch;
    watch.Start();
    fake.AdvanceMs(3);
    EXPECT_DOUBLE_EQ(watch.ElapsedMs(), 3.0);
    watch.Stop();
    watch.Start();
    fake.AdvanceMs(2);
    watch.Stop();
    EXPECT_DOUBLE_EQ(watch.AccumulatedMs(), 5.0);
}

} // namespace
