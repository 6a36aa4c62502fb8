// The gauge's geometry: the angle block and extreme points, the margins, the fit of the dial
// into the control and the radii of its parts.
#include <gauge/GaugeLayout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Controls::GaugeLayout;

namespace {

constexpr float Eps = 1e-4f;

TEST(GaugeAngles, StartIsNormalisedSweepCappedAndBadAnglesRefused)
{
    struct Case
    {
        float start, sweep;
        bool ok;
        float startDegrees, endDegrees, sweepDegrees;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-90, 180, true, 270, 450, 180},
        {135, 270, true, 135, 405, 270},
        {0, 400, true, 0, 360, 360},
        {-720, 90, true, 0, 90, 90},
        {0, -1, false, 10, 30, 20},
        {40000, 90, false, 10, 30, 20},
        {-32769, 90, false, 10, 30, 20},
        {nan, 90, false, 10, 30, 20},
        {0, std::numeric_limits<float>::infinity(), false, 10, 30, 20},
    };
    for (const Case& c : cases) {
        GaugeLayout layout;
        ASSERT_TRUE(layout.SetAngles(10, 20, 1));
        EXPECT_EQ(c.ok, layout.SetAngles(c.start, c.sweep, 0)) << c.start << " " << c.sweep;
        EXPECT_FALSE(layout.angles.direction);
        EXPECT_NEAR(c.startDegrees, layout.angles.startDegrees, Eps) << c.start;
        EXPECT_NEAR(c.endDegrees, layout.angles.endDegrees, Eps) << c.start;
        EXPECT_NEAR(c.sweepDegrees, layout.angles.sweepDegrees, Eps) << c.start;
    }
}

TEST(GaugeAngles, ExtremePointsAndMargins)
{
    GaugeLayout half;
    ASSERT_TRUE(half.SetAngles(-90, 180, 1));
    EXPECT_EQ(90, half.topmost.degrees);
    EXPECT_EQ(270, half.bottommost.degrees);
    EXPECT_EQ(0, half.rightmost.degrees);
    EXPECT_NEAR(0, half.leftmost.cos, Eps);
    half.ComputeMargins(0);
    EXPECT_NEAR(0, half.margins.left, Eps);
    EXPECT_NEAR(1, half.margins.right, Eps);
    EXPECT_NEAR(1, half.margins.top, Eps);
    EXPECT_NEAR(1, half.margins.bottom, Eps);
    // A needle with a tail reaches a tenth of the radius behind the centre.
    half.ComputeMargins(3);
    EXPECT_NEAR(0.1f, half.margins.left, Eps);

    GaugeLayout full;
    ASSERT_TRUE(full.SetAngles(45, 360, 1));
    full.ComputeMargins(0);
    EXPECT_EQ((Controls::SideMargins{1, 1, 1, 1}), full.margins);
}

// A dial of 270 degrees from 225 (a round gauge open at the bottom) in a 200 x 200 rectangle.
GaugeLayout Dial(float hub = 5)
{
    GaugeLayout layout;
    layout.input.hubRadius = hub;
    layout.input.needleWidth = 4;
    layout.SetAngles(-45, 270, 0);
    layout.ComputeMargins(0);
    return layout;
}

TEST(GaugeFit, TheDialFillsTheRectangleAroundItsCentre)
{
    GaugeLayout layout = Dial();
    ASSERT_TRUE(layout.FitDial(CGUIRect(0, 0, 200, 200)));
    EXPECT_NEAR(100, layout.radii.dial, Eps);
    EXPECT_NEAR(100, layout.centre.x, Eps);
    // The arc reaches 0.707 below the centre and 1 above: the spare height is shared.
    EXPECT_NEAR(100 + (200 - 100 * (1 + std::sqrt(0.5f))) / 2, layout.centre.y, 1e-3f);
}

TEST(GaugeFit, TooSmallForTheHubFailsAndTheValueTextGivesUpItsRoomFirst)
{
    GaugeLayout tiny = Dial(30);
    EXPECT_FALSE(tiny.FitDial(CGUIRect(0, 0, 50, 200)));
    EXPECT_FALSE(tiny.Layout(0, 60, 210));

    // Hub plus value text does not fit below the centre: the text's room is ignored.
    GaugeLayout text = Dial(20);
    text.input.valueTextPosition = 1;
    text.input.valueTextWidth = 30;
    text.input.valueTextHeight = 90;
    ASSERT_TRUE(text.FitDial(CGUIRect(0, 0, 100, 100)));
    GaugeLayout without = Dial(20);
    ASSERT_TRUE(without.FitDial(CGUIRect(0, 0, 100, 100)));
    EXPECT_EQ(without.radii.dial, text.radii.dial);

    // A value text that fits takes its room below the hub: the dial shrinks.
    GaugeLayout roomy = Dial(10);
    roomy.input.valueTextPosition = 1;
    roomy.input.valueTextWidth = 40;
    roomy.input.valueTextHeight = 120;
    ASSERT_TRUE(roomy.FitDial(CGUIRect(0, 0, 200, 200)));
    EXPECT_NEAR(200 / 2.3f, roomy.radii.dial, 1e-3f);
}

TEST(GaugeFit, OutsideLabelsTakeTwiceTheirSizeAndAnEmptyAxisLeavesTheFitToTheOther)
{
    GaugeLayout labels = Dial();
    labels.input.hasLabels = true;
    labels.input.labelsInside = false;
    labels.input.labelWidth = 20;
    labels.input.labelHeight = 10;
    ASSERT_TRUE(labels.FitDial(CGUIRect(0, 0, 200, 400)));
    EXPECT_NEAR(80, labels.radii.dial, Eps);

    // Sweep 0 at 90 degrees: the dial reaches only upwards.
    GaugeLayout up;
    up.SetAngles(90, 0, 1);
    up.ComputeMargins(0);
    ASSERT_TRUE(up.FitDial(CGUIRect(0, 0, 300, 100)));
    EXPECT_NEAR(100, up.radii.dial, Eps);
    EXPECT_TRUE(std::isfinite(up.centre.x));

    // Angles never set: no margins on either axis, no fit.
    GaugeLayout none;
    none.ComputeMargins(0);
    EXPECT_FALSE(none.FitDial(CGUIRect(0, 0, 300, 100)));
}

TEST(GaugeRadii, OffsetsFromTheScaleArcsOuterEdge)
{
    struct Case
    {
        bool ticksInside, rangesInside, labelsInside;
        float needleOffset, labelDistance;
        float scaleArc, rangeArc, tickBase, label, needle;
    };
    // Dial 100, scale arc width 4, ticks 10, range arcs 6, label height 10.
    const float d = 0.5f * std::sqrt(200.0f);
    const Case cases[] = {
        {true, true, true, 0, 2, 100, 96, 96, 88 - d, 100},
        {false, false, false, 0, 3, 100 - 13, 87 + 6, 87, 87 + 10 + 3 + d, 87},
        // A shorter needle does not leave more room outside.
        {true, true, true, -10, 0, 100, 96, 96, 86 - d, 90},
        {true, true, true, 8, 0, 92, 88, 88, 78 - d, 100},
    };
    for (const Case& c : cases) {
        GaugeLayout layout;
        layout.radii.dial = 100;
        layout.input = {};
        layout.input.scaleArcWidth = 4;
        layout.input.largestTickLength = 10;
        layout.input.rangeArcWidth = 6;
        layout.input.labelHeight = 10;
        layout.input.hasLabels = true;
        layout.input.ticksInside = c.ticksInside;
        layout.input.rangesInside = c.rangesInside;
        layout.input.labelsInside = c.labelsInside;
        layout.input.needleLengthOffset = c.needleOffset;
        layout.input.labelDistance = c.labelDistance;
        EXPECT_TRUE(layout.ComputeRadii());
        EXPECT_NEAR(c.scaleArc, layout.radii.scaleArc, Eps);
        EXPECT_NEAR(c.rangeArc, layout.radii.rangeArc, Eps);
        EXPECT_NEAR(c.tickBase, layout.radii.tickBase, Eps);
        EXPECT_NEAR(c.label, layout.radii.label, Eps);
        EXPECT_NEAR(c.needle, layout.radii.needle, Eps);
    }

    GaugeLayout small;
    small.radii.dial = 10;
    small.input.scaleArcWidth = 8;
    small.input.largestTickLength = 6;
    EXPECT_FALSE(small.ComputeRadii());
}

TEST(GaugeValueText, MarginsAndOriginPerPosition)
{
    GaugeLayout layout;
    layout.input.hubRadius = 5;
    layout.input.valueTextWidth = 40;
    layout.input.valueTextHeight = 10;
    layout.centre = {100, 100};
    struct Case
    {
        uint8_t position;
        Controls::SideMargins margins;
        float x, y;
    };
    const Case cases[] = {
        {0, {20, 20, 0, 15}, 80, 85}, {1, {20, 20, 15, 0}, 80, 105}, {2, {45, 0, 5, 5}, 55, 95},
        {3, {0, 45, 5, 5}, 105, 95},  {9, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        layout.input.valueTextPosition = c.position;
        EXPECT_EQ(c.margins, layout.ValueTextMargins()) << int{c.position};
        EXPECT_EQ(c.x, layout.ValueTextOrigin().x) << int{c.position};
        EXPECT_EQ(c.y, layout.ValueTextOrigin().y) << int{c.position};
    }
}

} // namespace
