// The polyline mesh: line strip below 7 pixels, pieces at the segment midpoints, mitre and bevel
// corners, closed outlines.
#include <render/PolylineMesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Rnd;

namespace {

bool Near(Point p, Point q)
{
    // The corners come out of float arithmetic, so they are compared with a small tolerance on
    // each axis.
    return std::fabs(p.x - q.x) < 0.001f && std::fabs(p.y - q.y) < 0.001f;
}

} // namespace

TEST(PolylineMesh, BelowSevenPixelsTheMeshIsTheLineStrip)
{
    const std::vector<Point> points = {{0, 0}, {10, 0}, {10, 10}};
    PolylinePrimitive mesh;
    // The width limit is exclusive for the line strip: 6.9 still keeps the three points as they
    // are, 7 already builds triangles. The second Build replaces the result of the first.
    mesh.Build(points.data(), points.size(), 6.9f);
    EXPECT_TRUE(mesh.IsLineStrip());
    EXPECT_EQ(3u, mesh.Vertices().size());
    EXPECT_FLOAT_EQ(6.9f, mesh.Width());
    mesh.Build(points.data(), points.size(), 7);
    EXPECT_FALSE(mesh.IsLineStrip());
}

TEST(PolylineMesh, TwoPointsMakeOneQuad)
{
    const std::vector<Point> points = {{0, 0}, {10, 0}};
    PolylinePrimitive mesh;
    mesh.Build(points.data(), points.size(), 8);
    EXPECT_EQ(4u, mesh.Vertices().size());
    // Two triangles, (1, 0, 2) and (3, 1, 2), which share the edge from 1 to 2.
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 2, 3, 1, 2}), mesh.Indices());
}

TEST(PolylineMesh, RightAngleCornerIsMitredSharpCornerBevelled)
{
    const std::vector<Point> right = {{0, 0}, {100, 0}, {100, 100}};
    PolylinePrimitive mesh;
    mesh.Build(right.data(), right.size(), 10);
    ASSERT_EQ(8u, mesh.Vertices().size());
    // A corner piece needs 12 indices for its two arms. The mitre adds two triangles, making 18;
    // the bevel below adds one, making 15.
    EXPECT_EQ(18u, mesh.Indices().size());
    // Half the width of 10 is 5, so the inner corner lies at (100 - 5, 0 + 5) and the mitre tip
    // opposite it at (100 + 5, 0 - 5).
    EXPECT_TRUE(Near({95, 5}, mesh.Vertices()[2]));   // XL
    EXPECT_TRUE(Near({105, -5}, mesh.Vertices()[4])); // XR, the mitre tip

    // A hairpin: the mitre tip lies much farther than 5 widths away.
    const std::vector<Point> sharp = {{0, 0}, {100, 0}, {0, 2}};
    // The two arms meet at about 1.1 degrees, which would put the tip some 500 pixels from the
    // corner, against a limit of 50.
    mesh.Build(sharp.data(), sharp.size(), 10);
    EXPECT_EQ(15u, mesh.Indices().size());
}

TEST(PolylineMesh, CollinearPointsUseTheStraightPiece)
{
    const std::vector<Point> points = {{0, 0}, {50, 0}, {100, 0}};
    PolylinePrimitive mesh;
    mesh.Build(points.data(), points.size(), 10);
    EXPECT_EQ(8u, mesh.Vertices().size());
    // Without a turn there is no corner to fill, so only the 12 indices of the two arms remain.
    EXPECT_EQ(12u, mesh.Indices().size());
}

TEST(PolylineMesh, OpenAndClosedOutlinesAreCutAtTheMidpoints)
{
    // Open square outline: pieces (P0, P1, (10,5)) and ((10,5), P2, P3), both right angles.
    const std::vector<Point> open = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    PolylinePrimitive mesh;
    mesh.Build(open.data(), open.size(), 8);
    // An open line gives one piece of 8 vertices for each inner point: four points make two
    // pieces.
    EXPECT_EQ(2u * 8, mesh.Vertices().size());
    EXPECT_TRUE(Near({0, 4}, mesh.Vertices()[0]));   // P0 + o1
    // The last segment runs to the left, so its offset points the other way: (0, 10) - (0, -4) =
    // (0, 14).
    EXPECT_TRUE(Near({0, 14}, mesh.Vertices()[15])); // P3 - o2 of the second piece

    // Ending within half a pixel of the start closes it: four corners.
    std::vector<Point> closed = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0.2f, 0.2f}};
    mesh.Build(closed.data(), closed.size(), 8);
    EXPECT_EQ(4u * 8, mesh.Vertices().size());
    // At 0.6 pixels from the start the outline stays open: five points have three inner corners,
    // where the closed one had four.
    closed.back() = {0, 0.6f};
    mesh.Build(closed.data(), closed.size(), 8);
    EXPECT_EQ(3u * 8, mesh.Vertices().size());
}

TEST(PolylineMesh, DegenerateInputBuildsNothingOrSomethingFinite)
{
    PolylinePrimitive mesh;
    // With a count of 0 the null pointer must not be read.
    mesh.Build(nullptr, 0, 10);
    EXPECT_TRUE(mesh.Vertices().empty());
    const Point one = {5, 5};
    mesh.Build(&one, 1, 10);
    EXPECT_TRUE(mesh.Vertices().empty());
    mesh.Build(&one, 1, -3);
    EXPECT_TRUE(mesh.Vertices().empty());
    const std::vector<Point> same = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    // Each segment has length 0, so dividing by the length to get a direction would put NaN into
    // the vertices.
    mesh.Build(same.data(), same.size(), 10); // no direction anywhere: straight pieces
    for (const Point& p : mesh.Vertices()) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST(PolylineMesh, HugeMeshesAreSplitSoThatIndicesStayInRange)
{
    std::vector<Point> zigzag;
    for (int i = 0; i < 20000; ++i)
        zigzag.push_back({static_cast<float>(i * 10), static_cast<float>((i % 2) * 50)});
    PolylinePrimitive mesh;
    mesh.Build(zigzag.data(), zigzag.size(), 10);
    // 19998 inner points of 8 vertices each make 159984 vertices, while a 16-bit index reaches
    // only 65536 of them; hence more than one part.
    ASSERT_GT(mesh.Vertices().size(), 65536u);
    EXPECT_GT(mesh.PartCount(), 1u);
}

TEST(SegmentIntersection, Codes)
{
    Point x;
    EXPECT_EQ(1, SegmentIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}, x));
    EXPECT_TRUE(Near({5, 0}, x));
    EXPECT_EQ(0, SegmentIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}, x));
    EXPECT_EQ(2, SegmentIntersection({0, 0}, {10, 0}, {2, 0}, {4, 0}, x));
    EXPECT_TRUE(Near({5, 0}, x));
    // The infinite lines cross at (15, 0), which lies on the second segment but past the end of
    // the first.
    EXPECT_EQ(3, SegmentIntersection({0, 0}, {10, 0}, {15, -5}, {15, 5}, x));
    // Here the crossing (5, 0) lies on the first segment but before the start of the second; with
    // code 5 it lies outside both.
    EXPECT_EQ(4, SegmentIntersection({0, 0}, {10, 0}, {5, 1}, {5, 5}, x));
    EXPECT_EQ(5, SegmentIntersection({0, 0}, {10, 0}, {15, 1}, {15, 5}, x));
}
