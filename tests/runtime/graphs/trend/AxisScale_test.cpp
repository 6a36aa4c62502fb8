// Axis scales: the nice tick step, tick layout, fitting the range to the data, percent
// display, minor ticks and the time scale's ticks.
#include <trend/AxisLabelFormat.h>
#include <trend/AxisScale.h>

#include <support/FakeTrendPieces.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Graphs;
using Halyard::Test::FakeGraphControl;
using Halyard::Test::FakeTrendProvider;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

AxisSettings ValueSettings(float lower, float upper)
{
    AxisSettings s;
    s.side = AxisSide::Left;
    s.labels = true;
    s.ticks = true;
    s.lower = ConstantLimit(lower);
    s.upper = ConstantLimit(upper);
    return s;
}

// The step is chosen so that the range holds between lowest and highest steps: 35 with 2 to 5
// gives 10, which is 3.5 steps. A zero, negative, NaN or infinite range gives step 0, which
// callers must not divide by.
TEST(AxisScaleNiceStep, Table)
{
    const struct
    {
        double range, lowest, highest, step;
    } cases[] = {
        {100, 5, 10, 10}, {7, 3, 7, 1},  {1000, 5, 10, 100}, {35, 2, 5, 10},   {0.3, 1, 3, 0.1},
        {95, 5, 10, 10},  {0, 5, 10, 0}, {-10, 5, 10, 0},    {kNaN, 5, 10, 0}, {kInf, 5, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.step, AxisScale::NiceStep(c.range, c.lowest, c.highest))
            << c.range << " " << c.lowest << " " << c.highest;
}

TEST(AxisScaleTicks, StepAndFirstOffsetFromTheLabelRoom)
{
    AxisSettings settings = ValueSettings(0, 100);
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    // The plot is 300 px long and each label needs 20 px, so 15 labels have room. Step 10 makes
    // ten steps of 30 px.
    ASSERT_TRUE(scale.SetRange(0, 100, 300, 20));
    EXPECT_DOUBLE_EQ(10, range.tickStep);
    EXPECT_DOUBLE_EQ(0, range.firstTickOffset);
    EXPECT_FLOAT_EQ(30, range.majorPixelStep);
    ASSERT_TRUE(scale.SetRange(0, 7, 100, 13));
    EXPECT_DOUBLE_EQ(1, range.tickStep);
    // The first tick lies at value 0, which is 3.5 above the minimum. At 3 px per unit that is
    // 10.5 px.
    ASSERT_TRUE(scale.SetRange(-3.5, 96.5, 300, 20));
    EXPECT_DOUBLE_EQ(3.5, range.firstTickOffset);
    EXPECT_FLOAT_EQ(10.5f, range.majorPixelOffset);
}

TEST(AxisScaleTicks, FixedStepDoublesUntilTheLabelsFit)
{
    AxisSettings settings = ValueSettings(0, 100);
    settings.fixedStepOn = true;
    settings.fixedStep = 1;
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    ASSERT_TRUE(scale.SetRange(0, 100, 100, 13)); // 7 labels fit
    EXPECT_DOUBLE_EQ(16, range.tickStep);
    // The scale works on the caller's settings and range, so this change takes effect at the next
    // SetRange without a new scale.
    settings.fixedStep = -2;
    EXPECT_FALSE(scale.SetRange(0, 100, 100, 13));
    EXPECT_FALSE(range.valid);
}

TEST(AxisScaleTicks, BadSpansAndLengthsLeaveTheScaleInvalid)
{
    AxisSettings settings = ValueSettings(0, 100);
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    const struct
    {
        double minimum, maximum, length;
    } cases[] = {{5, 5, 100}, {10, 0, 100}, {kNaN, 5, 100}, {0, kInf, 100}, {0, 10, kNaN}};
    // An empty, reversed or non-finite span and a NaN length are refused. The pixel step is set to
    // 0 as well, so no value from an earlier range stays behind.
    for (const auto& c : cases) {
        EXPECT_FALSE(scale.SetRange(c.minimum, c.maximum, c.length, 13)) << c.minimum;
        EXPECT_FALSE(range.valid);
        EXPECT_FLOAT_EQ(0, range.majorPixelStep);
    }
    scale.SetRange(0, 10, 0, 13); // a 0 px plot maps nothing
    EXPECT_FALSE(range.valid);
}

TEST(AxisScaleMinorTicks, DoubledUpToEightPixelsAndBrokenStepsCountAsNone)
{
    AxisSettings settings = ValueSettings(0, 100);
    settings.grid = true;
    settings.minorStepOn = true;
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    // Gives 1 px per unit, so a minor step of 2 is 2 px and doubles through 4 to 8. It also sets
    // the major step that the last check compares with.
    scale.SetRange(0, 100, 100, 13);
    settings.minorStep = 2;
    scale.ComputeMinorTicks(100);
    EXPECT_FLOAT_EQ(8, range.minorPixelStep);
    // Doubling a negative step never reaches eight pixels, so such values have to be caught before
    // the doubling.
    for (double broken : {-1.0, kNaN, kInf}) {
        settings.minorStep = broken;
        scale.ComputeMinorTicks(100); // must return
        EXPECT_FLOAT_EQ(0, range.minorPixelStep) << broken;
    }
    // With the minor step switched off, the minor spacing equals the major one.
    settings.minorStepOn = false;
    scale.ComputeMinorTicks(100);
    EXPECT_FLOAT_EQ(range.majorPixelStep, range.minorPixelStep);
}

// The margin is a tenth of the data's span: 2 to 10 gives 0.8 on each side. Equal values have no
// span and get one percent of the value, so 50 gives 0.5. Equal zeros leave no margin at all and
// fall back to the configured -20 to 80. For 0.5 to 100 the lower end would be -9.45, but data
// without negative values keeps it at 0.
TEST(AxisScaleFitting, MarginsFollowTheObservedData)
{
    const struct
    {
        std::vector<double> data;
        double lower, upper;
    } cases[] = {
        {{50, 50}, 49.5, 50.5},     {{2, 10}, 1.2, 10.8}, {{-3, 5}, -3.8, 5.8},
        {{-50, -50}, -50.5, -49.5}, {{0, 0}, -20, 80},    {{0.5, 100}, 0, 109.95},
    };
    const CGUIRect plot(0, 0, 200, 100);
    for (const auto& c : cases) {
        AxisSettings settings = ValueSettings(-20, 80);
        settings.autoscale = true;
        AxisRange range;
        AxisLabelFormatNumber format(0, "");
        AxisScale scale(settings, range, format);
        scale.SetAutoscale(true);
        scale.SetPlotArea(plot);
        // Starts a new observation. From here the true argument of ValueToScreen records each
        // value, and FitToObserved builds the range from the smallest and largest recorded.
        scale.ResetObserved();
        for (double v : c.data)
            scale.ValueToScreen(v, true);
        scale.ValueToScreen(kNaN, true); // not observed
        ASSERT_TRUE(scale.FitToObserved(plot)) << c.data[0];
        EXPECT_NEAR(c.lower, range.minimum, 1e-9) << c.data[0];
        EXPECT_NEAR(c.upper, range.maximum, 1e-9) << c.data[0];
        EXPECT_TRUE(scale.HasRangeChanged());
        EXPECT_TRUE(range.valid);
        // Unchanged extremes fit nothing again.
        EXPECT_FALSE(scale.FitToObserved(plot));
    }
}

TEST(AxisScaleFitting, NothingObservedOrAutoscaleOffFitsNothing)
{
    AxisSettings settings = ValueSettings(0, 100);
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    const CGUIRect plot(0, 0, 200, 100);
    scale.ValueToScreen(5, true);
    EXPECT_FALSE(scale.FitToObserved(plot)); // auto-scaling off: nothing recorded
    scale.SetAutoscale(true);
    // Auto-scaling is now on, but no value has been recorded since the reset, so there is still
    // nothing to fit.
    scale.ResetObserved();
    EXPECT_FALSE(scale.FitToObserved(plot));
}

TEST(AxisScaleMapping, ValueAndXAxesAndPercentDisplay)
{
    AxisSettings settings = ValueSettings(0, 200);
    AxisRange range;
    AxisLabelFormatNumber format(0, "");
    AxisScale scale(settings, range, format);
    // The plot is 100 px high, from 20 at the top to 120 at the bottom. Screen coordinates grow
    // downwards, so the lower limit 0 lies at 120 and 100, half of 200, at 70.
    scale.SetPlotArea(CGUIRect(10, 20, 110, 120));
    EXPECT_DOUBLE_EQ(120, scale.ValueToScreen(0, false));
    EXPECT_DOUBLE_EQ(70, scale.ValueToScreen(100, false));
    EXPECT_EQ(-1, scale.Classify(-1));
    // Both limits count as inside; -1 and 1 stand for below and above.
    EXPECT_EQ(0, scale.Classify(200));
    EXPECT_EQ(1, scale.Classify(201));
    settings.percent = true;
    scale.SetPlotArea(CGUIRect(10, 20, 110, 120));
    EXPECT_DOUBLE_EQ(0, range.displayedMinimum);
    EXPECT_DOUBLE_EQ(100, range.displayedMaximum);
    // Percent changes the displayed range only. Values are still mapped in their own unit, so 100
    // stays at pixel 70.
    EXPECT_DOUBLE_EQ(70, scale.ValueToScreen(100, false));
    // Lower and upper are now both 0, and a percentage of that span would divide by zero.
    settings.upper = ConstantLimit(0); // equal limits: every value at 0 %
    scale.UpdateDisplayedRange();
    EXPECT_DOUBLE_EQ(0, range.displayedMaximum);

    AxisSettings x = ValueSettings(0, 50);
    x.side = AxisSide::X;
    AxisRange xRange;
    AxisScale xScale(x, xRange, format);
    xScale.SetPlotArea(CGUIRect(10, 20, 110, 120));
    // An X axis runs left to right: 25 is half of 50, so it lies 50 px after the left edge at 10.
    EXPECT_DOUBLE_EQ(60, xScale.ValueToScreen(25, false));
}

class TimeAxisScaleTest : public ::testing::Test
{
protected:
    AxisSettings Settings(double spanMs)
    {
        AxisSettings s;
        s.side = AxisSide::X;
        s.timeAxis = true;
        s.ticks = true;
        s.labels = true;
        s.span = spanMs;
        return s;
    }

    FakeGraphControl control;
    FakeTrendProvider provider;
    AxisLabelFormatTimeHms format{true};
    AxisRange range;
};

// With 240 px and 8 px per label, 30 labels fit. The 60 s span would need 60 at the sample period,
// so the step doubles to 2000 ms and ticks go to whole steps. The 20 s span needs 20, so the step
// stays at the period and ticks go to the samples.
TEST_F(TimeAxisScaleTest, TicksOnWholeStepsOrOnTheSamples)
{
    // Samples every second, 300 ms past the whole second.
    const double newest = 1.3e13 + 300;
    provider.times.values = Halyard::Test::SampleTimes(newest, 1000, 200);
    AxisSettings wide = Settings(60000);
    TimeAxisScale scale(wide, range, format, control, provider, provider.times);
    // Lies 750 ms past a whole second, on neither a step nor a sample. The next whole 2000 ms step
    // is 1250 ms later, the next sample 550 ms later.
    const double start = newest - 100000 + 450;
    ASSERT_TRUE(scale.SetRange(start, start + 60000, 240, 8));
    EXPECT_DOUBLE_EQ(2000, range.tickStep);
    EXPECT_DOUBLE_EQ(0, std::fmod(start + range.firstTickOffset, 2000));

    AxisSettings narrow = Settings(20000);
    // A scale writes its results into the range it is given, so the second scale gets one of its
    // own.
    AxisRange narrowRange;
    TimeAxisScale samples(narrow, narrowRange, format, control, provider, provider.times);
    ASSERT_TRUE(samples.SetRange(start, start + 20000, 240, 8));
    EXPECT_DOUBLE_EQ(1000, narrowRange.tickStep);
    EXPECT_NEAR(300, std::fmod(start + narrowRange.firstTickOffset, 1000), 1e-6);
    EXPECT_DOUBLE_EQ(1000 * narrowRange.pixelsPerUnit, samples.GetPixelsPerStep());
}

TEST_F(TimeAxisScaleTest, AZeroPeriodOrSpanFailsTheScale)
{
    AxisSettings settings = Settings(60000);
    TimeAxisScale scale(settings, range, format, control, provider, provider.times);
    // The sample period is the smallest tick step, and a zero would stay zero however often it is
    // doubled.
    provider.period = 0;
    EXPECT_FALSE(scale.SetRange(0, 60000, 240, 8));
    provider.period = 1000;
    EXPECT_FALSE(scale.SetRange(5000, 5000, 240, 8));
    EXPECT_TRUE(scale.SetRange(0, 1e15, 240, 8)); // a huge span ends its halving
}

TEST_F(TimeAxisScaleTest, FollowDataKeepsTheRangeOnTheSamples)
{
    AxisSettings settings = Settings(10000);
    settings.rightMargin = 0.1;
    TimeAxisScale scale(settings, range, format, control, provider, provider.times);
    EXPECT_FALSE(scale.FollowData()); // no samples
    // Fifty samples one second apart, from 51000 to 100000.
    provider.times.values = Halyard::Test::SampleTimes(100000, 1000, 50);
    control.autoscroll->Set(true);
    scale.SetStart(60000);
    ASSERT_TRUE(scale.FollowData());
    // Auto-scroll overrides the start of 60000. The right margin is a tenth of the 10000 ms span,
    // so the range ends 1000 ms after the newest sample, at 101000, and begins one span earlier.
    EXPECT_DOUBLE_EQ(91000, range.minimum);
    EXPECT_DOUBLE_EQ(101000, range.maximum);
    control.autoscroll->Set(false);
    scale.SetStart(10000); // before the oldest sample at 51000
    ASSERT_TRUE(scale.FollowData());
    EXPECT_DOUBLE_EQ(51000, range.minimum);
    scale.SetStart(200000); // after the newest
    ASSERT_TRUE(scale.FollowData());
    // Past the data, the start is pulled back to one period before the newest sample, so the last
    // two samples remain in the range.
    EXPECT_DOUBLE_EQ(99000, range.minimum);
}

} // namespace
