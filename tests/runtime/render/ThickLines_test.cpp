// The thick-line tessellation: the exact points of strips, loops, joins, hairpin caps,
// separate lines and radial widening.
#include <render/ThickLines.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Rnd;

namespace {

// The result stays at -1 until WidenStrip's return value replaces it, and the points are left
// filled only when that value is WidenDone.
struct Widened
{
    int result = -1;
    std::vector<Point> points;
};

Widened Strip(std::vector<Point> in, int type, float width = 10)
{
    Widened w;
    // The extra element keeps the buffer from being empty, whatever capacity is reported for the
    // type.
    w.points.resize(WidenedCapacity(type, in.size()) + 1);
    // A non-zero start makes an unset count show: a run that returned WidenDone without writing it
    // would yield 12345 points and miss the expected size.
    size_t count = 12345;
    w.result = WidenStrip(in.data(), in.size(), type, width, w.points.data(), count);
    w.points.resize(w.result == WidenDone ? count : 0);
    return w;
}

// The tolerance applies to x and y separately. A failed ASSERT_EQ leaves only this helper, so the
// calling test carries on; the size check has to come first because the loop indexes both vectors
// by the expected size.
void ExpectPoints(const std::vector<Point>& expected, const std::vector<Point>& actual,
                  float tolerance = 0.001f)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, tolerance) << "point " << i;
    }
}

} // namespace

TEST(WidenStrip, OpenStripsAndLoopsGetMitredJoins)
{
    struct Case
    {
        const char* name;
        std::vector<Point> in;
        int type;
        std::vector<Point> out;
    };
    // With width 10, each edge lies 5 from the centre line. At the right angle the two edges meet
    // at (105, -5) outside and (95, 5) inside, so that corner costs two points. Going straight on
    // costs four, the middle pair being emitted in both orders. Type 2 closes the loop by
    // repeating its first pair, which turns four corners into ten points; type 3 leaves the ends
    // open.
    const std::vector<Case> cases = {
        {"one segment", {{0, 0}, {100, 0}}, 3, {{0, -5}, {0, 5}, {100, -5}, {100, 5}}},
        {"right angle",
         {{0, 0}, {100, 0}, {100, 100}},
         3,
         {{0, -5}, {0, 5}, {105, -5}, {95, 5}, {105, 100}, {95, 100}}},
        {"straight on",
         {{0, 0}, {100, 0}, {200, 0}},
         3,
         {{0, -5}, {0, 5}, {100, 5}, {100, -5}, {100, -5}, {100, 5}, {200, -5}, {200, 5}}},
        {"closed square",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         2,
         {{-5, -5},
          {5, 5},
          {105, -5},
          {95, 5},
          {105, 105},
          {95, 95},
          {-5, 105},
          {5, 95},
          {-5, -5},
          {5, 5}}},
        {"loop of two points",
         {{0, 0}, {100, 0}},
         2,
         {{0, -5}, {0, 5}, {100, 5}, {100, -5}, {0, -5}, {0, 5}}},
        {"repeated points are skipped",
         {{0, 0}, {0, 0}, {100, 0}, {100, 0}},
         3,
         {{0, -5}, {0, 5}, {100, -5}, {100, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Widened w = Strip(c.in, c.type);
        ASSERT_EQ(WidenDone, w.result);
        ExpectPoints(c.out, w.points);
    }
}

TEST(WidenStrip, HairpinGetsASquareCapBeyondTheTurn)
{
    // The path turns back by about 176.6 degrees. The corner takes four points instead of two,
    // giving 2 + 4 + 2 = 8. The inner edges meet 5 / tan(1.72°), about 167, before the corner,
    // hence x = 833.183 twice, while the outer points stay about half a width past x = 1000.
    const Widened w = Strip({{0, 0}, {1000, 0}, {0, 60}}, 3);
    ASSERT_EQ(WidenDone, w.result);
    ASSERT_EQ(8u, w.points.size());
    ExpectPoints({{1004.852f, -5}, {833.183f, 5}, {1005.143f, 4.7f}, {833.183f, 5}},
                 {w.points.begin() + 2, w.points.begin() + 6}, 0.01f);
}

TEST(WidenStrip, ASharpTurnBelowTheHairpinLimitGetsALongMitre)
{
    // About 170 degrees: the mitre tip lies far beyond the corner, and no limit applies.
    const Widened w = Strip({{0, 0}, {1000, 0}, {0, 176}}, 3);
    ASSERT_EQ(WidenDone, w.result);
    ASSERT_EQ(6u, w.points.size());
    // The legs are about 9.98 degrees apart, so the outer edges meet 5 / tan(4.99°), about 57,
    // past the corner, near x = 1057. Index 2 is the first point after the starting pair.
    EXPECT_GT(w.points[2].x, 1050.0f);
}

TEST(WidenStrip, DegenerateInputGivesNoGeometry)
{
    EXPECT_EQ(WidenTooFewPoints, Strip({{1, 1}}, 3).result);
    // Three equal points pass the minimum count but leave no segment once repeats are skipped, so
    // the result differs from that for a single point, for open strips and loops alike.
    EXPECT_EQ(WidenAllPointsEqual, Strip({{1, 1}, {1, 1}, {1, 1}}, 3).result);
    EXPECT_EQ(WidenAllPointsEqual, Strip({{1, 1}, {1, 1}, {1, 1}}, 2).result);
    EXPECT_EQ(WidenBadType, Strip({{0, 0}, {1, 1}}, 5).result);
}

TEST(WidenLines, EachPairBecomesTwoTriangles)
{
    const std::vector<Point> in = {{0, 0}, {100, 0}, {7, 7}}; // the unpaired last is ignored
    std::vector<Point> out(WidenedCapacity(1, in.size()));
    size_t count = 0;
    ASSERT_EQ(WidenDone, WidenLines(in.data(), in.size(), 10, out.data(), count));
    // The buffer was sized by capacity, so it is cut to the reported count before the sizes are
    // compared. The two triangles share the diagonal from (0, 5) to (100, -5).
    out.resize(count);
    ExpectPoints({{0, 5}, {0, -5}, {100, -5}, {0, 5}, {100, -5}, {100, 5}}, out);
    EXPECT_EQ(WidenTooFewPoints, WidenLines(in.data(), 1, 10, out.data(), count));
}

TEST(WidenRadial, WidthRunsTowardsTheCentre)
{
    const std::vector<Point> in = {{100, 0}, {0, 100}, {-100, 0}};
    // Each input point gives one outer and one inner point on its ray from the centre: (100, 0)
    // becomes (105, 0) and (95, 0).
    std::vector<Point> out(in.size() * 2);
    size_t count = 0;
    ASSERT_EQ(WidenDone, WidenRadial(in.data(), {0, 0}, in.size(), 10, out.data(), count));
    ExpectPoints({{105, 0}, {95, 0}, {0, 105}, {0, 95}, {-105, 0}, {-95, 0}}, out);
}
