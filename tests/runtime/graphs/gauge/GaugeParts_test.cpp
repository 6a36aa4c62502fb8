// The value side of a gauge (ticks, needle angle, range angles), its needle and its tick line
// lists, drawn through a recording adaptor.
#include "runtime/controls/ControlFixture.h"
#include "support/VertexRecordingGraphics.h"

#include <gauge/GaugeLayout.h>
#include <gauge/GaugeNeedle.h>
#include <gauge/GaugeScale.h>
#include <gauge/LineList.h>

#include <kit/GUI.h>

#include <cmath>
#include <limits>

using namespace Halyard::Test;
using Controls::DegreesToRadians;

namespace {

constexpr float Eps = 1e-4f;

// Angles are relative to a dial that starts at 0. Counter-clockwise the minimum lies at 0 and
// angles grow; clockwise it lies at the far end of the sweep and they fall, so base angle and
// direction must be changed together.
Controls::GaugeScale<float> Scale(float minimum, float maximum, float sweepDegrees,
                                  bool counterClockwise = true)
{
    Controls::GaugeScale<float> s;
    s.minimum = minimum;
    s.maximum = maximum;
    s.sweep = sweepDegrees * DegreesToRadians;
    s.direction = counterClockwise ? 1.0f : -1.0f;
    s.baseAngle = counterClockwise ? 0.0f : s.sweep;
    return s;
}

TEST(GaugeScale, TicksStartOnTheFirstMultipleOfTheStep)
{
    struct Case
    {
        float minimum, maximum, step, sweep;
        float firstValue;
        float firstAngleDegrees;
        float stepDegrees;
        uint16_t count;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For -7 to 13 over 200 degrees a unit is 10 degrees. The first multiple of 5 is -5, 2 units
    // above the minimum, so the first tick is at 20 degrees, the step is 50, and -5, 0, 5 and 10
    // make 4 ticks.
    const Case cases[] = {
        {0, 100, 10, 270, 0, 0, 27, 11},
        {0, 100, 10, 360, 0, 0, 36, 10}, // the maximum lies on the minimum
        {-7, 13, 5, 200, -5, 20, 50, 4},
        {7, 27, 5, 200, 10, 30, 50, 4},
        {0, 100, 30, 300, 0, 0, 90, 4},
        // No ticks for an empty or reversed range or a step that is not a positive number.
        {5, 5, 1, 270, 0, 0, 0, 0},
        {100, 0, 10, 270, 0, 0, 0, 0},
        {0, 100, 0, 270, 0, 0, 0, 0},
        {0, 100, -10, 270, 0, 0, 0, 0},
        {0, 100, nan, 270, 0, 0, 0, 0},
        {0, nan, 10, 270, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The limit of 100000 is far above every expected count, so it cannot hide a wrong one;
        // the cap has its own check at the end.
        const auto ticks = Scale(c.minimum, c.maximum, c.sweep).ComputeTicks(c.step, 100000);
        EXPECT_EQ(c.count, ticks.count) << c.minimum << " " << c.step;
        // Without ticks only the count is checked; the other results are left open.
        if (c.count == 0)
            continue;
        EXPECT_NEAR(c.firstValue, ticks.firstValue, Eps) << c.minimum;
        EXPECT_NEAR(c.firstAngleDegrees * DegreesToRadians, ticks.firstAngle, Eps) << c.minimum;
        EXPECT_NEAR(c.stepDegrees * DegreesToRadians, ticks.angleStep, Eps) << c.minimum;
    }
    // Clockwise the angles fall from the base at start + sweep.
    const auto clockwise = Scale(0, 100, 270, false).ComputeTicks(10, 1000);
    EXPECT_NEAR(270 * DegreesToRadians, clockwise.firstAngle, Eps);
    // A step of 10 out of 100 is a tenth of 270 degrees, 27, and negative because the scale runs
    // clockwise.
    EXPECT_NEAR(-27 * DegreesToRadians, clockwise.angleStep, Eps);
    // A huge maximum saturates the count, and the caller's limit caps it.
    EXPECT_EQ(500, Scale(0, 1e30f, 270).ComputeTicks(1, 500).count);
}

TEST(GaugeScale, NeedleIsClampedAndRangesFollowTheLimits)
{
    const auto s = Scale(0, 100, 270);
    EXPECT_NEAR(135 * DegreesToRadians, s.NeedleAngle(50), Eps);
    EXPECT_NEAR(0, s.NeedleAngle(-20), Eps);
    EXPECT_NEAR(270 * DegreesToRadians, s.NeedleAngle(1e9f), Eps);
    // NaN compares false with both ends of the scale, so a clamp alone would let it through; the
    // needle has to rest at the minimum instead.
    EXPECT_NEAR(0, s.NeedleAngle(std::nanf("")), Eps);
    // An empty scale has no proportion to compute (0 / 0), and the needle rests at the start.
    EXPECT_NEAR(0, Scale(5, 5, 270).NeedleAngle(5), Eps);

    // a0 to a3 are the borders of the three arcs: low from a0 to a1, normal from a1 to a2, high
    // from a2 to a3. At 2.7 degrees per unit, 20 gives 54 and 80 gives 216.
    const auto r = s.RangeAngles(20, 80);
    EXPECT_NEAR(54 * DegreesToRadians, r.a1, Eps);
    EXPECT_NEAR(216 * DegreesToRadians, r.a2, Eps);
    EXPECT_NEAR(270 * DegreesToRadians, r.a3, Eps);
    // Limits beyond the scale give empty low and high ranges.
    const auto wide = s.RangeAngles(-50, 150);
    EXPECT_EQ(wide.a0, wide.a1);
    EXPECT_NEAR(wide.a2, wide.a3, Eps);
    // Validity is about the order of the two limits, not about their lying on the scale: -50 and
    // 150 pass and are clamped, 60 and 40 are refused.
    EXPECT_TRUE(s.AreRangesValid(-50, 150));
    EXPECT_FALSE(s.AreRangesValid(60, 40));
    EXPECT_TRUE(s.IsScaleValid());
    EXPECT_FALSE(Scale(10, 0, 270).IsScaleValid());
}

class GaugePartsTest : public ControlTest
{
protected:
    ScopedVertexGraphics graphics;
};

struct Vertex
{
    float x, y;
};

TEST_F(GaugePartsTest, NeedlePolygonsPerType)
{
    struct Case
    {
        uint8_t code;
        std::vector<Vertex> vertices;
    };
    // Length 100, width 10, hub diameter 20 (a tail of 10 for types 1 and 3).
    const Case cases[] = {
        {0, {{100, 0}, {80, 5}, {0, 5}, {0, -5}, {80, -5}}},
        {1, {{100, 0}, {60, 5}, {-10, 5}, {-10, -5}, {60, -5}}},
        {2, {{100, 0}, {0, 5}, {0, -5}}},
        {3, {{100, 0}, {-20, 5}, {-20, -5}}},
        {7, {{100, 0}, {80, 5}, {0, 5}, {0, -5}, {80, -5}}},
    };
    for (const Case& c : cases) {
        // Each needle makes its own primitives, so the list is emptied first to keep index 0 for
        // the polygon of the needle under test.
        graphics.adaptor->primitives.clear();
        Controls::GaugeNeedle needle(nullptr, CGUIRect(0, 0, 200, 200), {20, 0xFF00FF00u},
                                     {c.code, 10, 0, 0xFFFF0000u});
        // Both primitives, polygon and hub, exist before a length is known; the polygon's points
        // are read only after SetLength.
        ASSERT_EQ(2u, graphics.adaptor->primitives.size());
        needle.SetLength(100);
        const auto& got = graphics.adaptor->primitives[0]->vertices;
        EXPECT_EQ(6, graphics.adaptor->primitives[0]->type);
        ASSERT_EQ(c.vertices.size(), got.size()) << int{c.code};
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(c.vertices[i].x, got[i].x, Eps) << int{c.code} << " " << i;
            EXPECT_NEAR(c.vertices[i].y, got[i].y, Eps) << int{c.code} << " " << i;
        }
    }
}

TEST_F(GaugePartsTest, NeedleRebuildsOnlyForANewLengthAndDrawsTheHubWithoutWidth)
{
    Controls::GaugeNeedle needle(nullptr, CGUIRect(10, 20, 210, 220), {7, 0xFF00FF00u},
                                 {2, 10, 0, 0xFFFF0000u});
    // The hub diameter of 7 is halved in whole pixels, so the radius is 3.
    EXPECT_EQ(3, needle.GetHubRadius());
    EXPECT_EQ(6, needle.GetKind());
    needle.SetLength(100);
    needle.SetLength(100);
    // The second call with the same length must not build the polygon again.
    EXPECT_EQ(1u, needle.GetBuildCount());
    needle.SetLength(90);
    EXPECT_EQ(2u, needle.GetBuildCount());

    needle.SetRotation(0);
    EXPECT_EQ((std::array<float, 4>{1, 0, 0, 1}), needle.GetMatrix());
    needle.SetRotation(90 * DegreesToRadians);
    // The matrix holds cos, sin, -sin, cos, which at 90 degrees is 0, 1, -1, 0.
    EXPECT_NEAR(0, needle.GetMatrix()[0], Eps);
    EXPECT_NEAR(1, needle.GetMatrix()[1], Eps);
    EXPECT_NEAR(-1, needle.GetMatrix()[2], Eps);

    needle.SetOffset(100, 100);
    // The log is emptied so that it holds this draw alone. The offset of 100 is added to the
    // rectangle's corner (10, 20), giving 110,120, and the hub comes after the needle so that it
    // covers the needle's root.
    graphics.adaptor->calls.clear();
    EXPECT_TRUE(needle.DoDraw());
    EXPECT_EQ((std::vector<std::string>{"Primitive 3 type 6 at 110,120 ffff0000 w1",
                                        "Primitive 0 type -1 at 110,120 ff00ff00 w1"}),
              graphics.adaptor->calls);
    // The tip of the turned needle points up the screen.
    const auto* polygon = graphics.adaptor->primitives[0];
    // The rotation has to reach the primitive that is drawn, not just the needle's own matrix.
    EXPECT_NEAR(-1, polygon->matrix[2], Eps);

    Controls::GaugeNeedle thin(nullptr, CGUIRect(0, 0, 10, 10), {7, 0xFF00FF00u},
                               {0, 0, 0, 0xFFFF0000u});
    thin.SetLength(50);
    graphics.adaptor->calls.clear();
    thin.DoDraw();
    // With width 0 the polygon is left out even though a length was set; the hub does not depend
    // on the width.
    EXPECT_EQ((std::vector<std::string>{"Primitive 0 type -1 at 0,0 ff00ff00 w1"}),
              graphics.adaptor->calls);
}

TEST_F(GaugePartsTest, LineListDrawsWholePixelWidthsAndRetriesAFailedUpload)
{
    CGUI root(0, 0, 400, 400);
    auto* lines = new Controls::LineList(&root, &host, 20, 30, 100, 100);
    lines->colour = 0xFF123456u;
    lines->AddLine(0, 0, 10, 10);
    lines->AddLine(5, 5, 6, 6);

    lines->lineWidth = 0.9f;
    // A width below one pixel draws nothing, although there are two lines to draw.
    EXPECT_FALSE(lines->DoDraw());
    lines->lineWidth = 1.5f;
    // One upload is refused. The points must stay marked as not uploaded, or the next draw would
    // find nothing to do and the lines would stay missing.
    graphics.adaptor->refusals = 1;
    EXPECT_FALSE(lines->DoDraw());
    EXPECT_TRUE(lines->DoDraw());
    auto* primitive = graphics.adaptor->primitives.back();
    // Each line adds its two end points, so two lines give 4 vertices.
    EXPECT_EQ(4u, primitive->vertices.size());
    EXPECT_EQ(1, primitive->type);
    EXPECT_EQ(1.5f, primitive->lineWidth);
    // A single entry shows that neither the thin draw nor the refused one reached the screen.
    EXPECT_EQ(std::vector<std::string>{"Primitive 4 type 1 at 20,30 ff123456 w1.5"},
              graphics.adaptor->Matching("Primitive"));
    // Unchanged points are not uploaded again.
    lines->DoDraw();
    // The count of 1 is the successful retry; the repeated draw adds none.
    EXPECT_EQ(1, primitive->uploads);

    lines->Clear();
    EXPECT_FALSE(lines->DoDraw());
}

} // namespace
