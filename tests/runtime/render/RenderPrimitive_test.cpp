// Render primitives without a GL context: arc tessellation, rounded rectangles, widening on
// preparation, outline indices, transforms, and the web primitive.
#include <render/RenderPrimitiveGL.h>
#include <render/RenderPrimitiveWeb.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Rnd;

TEST(ArcTessellation, AutomaticSegmentsFollowTheRadii)
{
    struct Case
    {
        const char* name;
        CGUIRect rect;
        float width, start, end;
        bool pie;
        size_t vertices;
        // Primitive types use the OpenGL numbers: 2 is a line loop, 3 a line strip and 6 a
        // triangle fan.
        int type;
    };
    const std::vector<Case> cases = {
        {"40x20 ellipse outline", CGUIRect(0, 0, 40, 20), 0, 0, 360, false, 60, 2},
        {"width 1 moves the line inside", CGUIRect(0, 0, 40, 20), 1, 0, 360, false, 58, 2},
        {"90 degree arc", CGUIRect(0, 0, 40, 20), 0, 0, 90, false, 16, 3},
        {"angles in either order", CGUIRect(0, 0, 40, 20), 0, 90, 0, false, 16, 3},
        {"tiny ellipse", CGUIRect(0, 0, 1, 1), 0, 0, 360, false, 8, 2},
        {"tiny arc", CGUIRect(0, 0, 1, 1), 0, 0, 90, false, 3, 3},
        {"full pie closes on its first rim vertex", CGUIRect(0, 0, 40, 20), 0, 0, 360, true, 62, 6},
        {"line as wide as a radius fills", CGUIRect(0, 0, 40, 20), 10, 0, 360, false, 62, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcTessellation arc =
            TessellateArc(c.rect, kAutomaticSegments, c.pie, c.width, c.start, c.end, 0);
        EXPECT_EQ(c.vertices, arc.vertices.size());
        EXPECT_EQ(c.type, arc.type);
        // A fan starts with the centre, so its rim begins at index 1, and a full turn repeats that
        // vertex at the end. That is why the full pie has 62 vertices where the outline of the
        // same ellipse has 60.
        if (arc.type == 6 && !arc.partial) {
            EXPECT_FLOAT_EQ(arc.vertices[1].x, arc.vertices.back().x);
            EXPECT_FLOAT_EQ(arc.vertices[1].y, arc.vertices.back().y);
        }
    }
}

TEST(ArcTessellation, PointsLieOnTheEllipseCounterClockwise)
{
    const ArcTessellation arc =
        TessellateArc(CGUIRect(0, 0, 40, 20), kAutomaticSegments, false, 0, 0, 90, 0);
    ASSERT_EQ(16u, arc.vertices.size());
    // The ellipse has its centre at (20, 10) and radii of 20 and 10, so 0 degrees lies at (40, 10)
    // and 90 degrees at (20, 0).
    EXPECT_NEAR(40, arc.vertices.front().x, 1e-4); // 0 degrees: the right end
    EXPECT_NEAR(10, arc.vertices.front().y, 1e-4);
    EXPECT_NEAR(20, arc.vertices.back().x, 1e-3); // 90 degrees: the top (y grows down)
    EXPECT_NEAR(0, arc.vertices.back().y, 1e-3);
    // A quarter turn of the whole shape moves the 0-degree point to the top.
    const ArcTessellation turned =
        TessellateArc(CGUIRect(0, 0, 40, 40), kAutomaticSegments, false, 0, 0, 360, 90);
    EXPECT_NEAR(20, turned.vertices.front().x, 1e-3);
    EXPECT_NEAR(0, turned.vertices.front().y, 1e-3);
}

TEST(ArcTessellation, HugeAndBrokenShapesStayWithinTheStorage)
{
    const ArcTessellation huge =
        TessellateArc(CGUIRect(0, 0, 1e6f, 1e6f), kAutomaticSegments, true, 0, 0, 360, 0);
    // The primitive counts its vertices in 16 bits, so a shape that would need more is capped at
    // 65535 instead of wrapping round to a small count.
    EXPECT_EQ(65535u, huge.vertices.size());
    RenderPrimitiveGL primitive;
    EXPECT_TRUE(
        primitive.SetArc(CGUIRect(0, 0, 1e6f, 1e6f), kAutomaticSegments, true, 0, 0, 360, 0));
    EXPECT_EQ(65535, primitive.GetVertexCount());
    // A segment count given by the caller must be positive; 0 and -4 are refused, while
    // kAutomaticSegments derives the count from the radii.
    EXPECT_FALSE(primitive.SetArc(CGUIRect(0, 0, 10, 10), 0, false, 0, 0, 360, 0));
    EXPECT_FALSE(primitive.SetArc(CGUIRect(0, 0, 10, 10), -4, false, 0, 0, 360, 0));
    // A start angle that is not a number gives an empty result, so no NaN reaches the vertices.
    EXPECT_TRUE(TessellateArc(CGUIRect(0, 0, 10, 10), kAutomaticSegments, false, 0, NAN, 90, 0)
                    .vertices.empty());
}

TEST(StripOutline, EvenIndicesUpThenOddDown)
{
    std::vector<uint32_t> indices;
    // A triangle strip zigzags between two edges, with even indices on one and odd ones on the
    // other. Going up one side and back down the other walks round the shape once.
    BuildStripOutline(6, indices);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 4, 5, 3, 1}), indices);
    // The same vector is passed each time, so each call must replace the old contents. With an odd
    // count the last even index, 4, is followed by 3.
    BuildStripOutline(5, indices);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 4, 3, 1}), indices);
    BuildStripOutline(1, indices);
    EXPECT_EQ((std::vector<uint32_t>{0}), indices);
    BuildStripOutline(0, indices);
    EXPECT_TRUE(indices.empty());
}

TEST(RenderPrimitiveGL, WideLinesArePreparedAsTriangles)
{
    const std::vector<Point> strip = {{0, 0}, {100, 0}, {100, 100}};
    struct Case
    {
        const char* name;
        int type;
        float width;
        bool native;
        // The mode after preparation may differ from the type that was set: 4 stands for separate
        // triangles and 5 for a triangle strip.
        uint32_t drawMode;
    };
    const std::vector<Case> cases = {
        {"3 pixels: triangle strip", 3, 3, false, 5},
        {"1.4 pixels: GL line strip", 3, 1.4f, false, 3},
        {"1.5 pixels: widened", 3, 1.5f, false, 5},
        {"native lines stay lines", 3, 10, true, 3},
        {"separate lines become triangles", 1, 4, false, 4},
        {"a loop becomes a closed strip", 2, 4, false, 5},
        {"a fan is drawn as it is", 6, 4, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderPrimitiveGL p;
        ASSERT_TRUE(p.SetVertices(strip.data(), static_cast<uint16_t>(strip.size()), c.type));
        p.SetLineWidth(c.width);
        p.SetNativeLines(c.native);
        // Preparation uses the type, the width and the native flag together, so all three are set
        // before it.
        p.Prepare();
        EXPECT_EQ(c.drawMode, p.Storage()->drawMode);
        EXPECT_GT(p.Storage()->count, 0);
        EXPECT_EQ(static_cast<size_t>(p.Storage()->count), p.Storage()->prepared.size());
    }
}

TEST(RenderPrimitiveGL, VerticesWithoutGeometryOrOfUnknownTypeDrawNothing)
{
    // Two equal points give a line without a direction, so there is nothing to widen and the
    // prepared count must be 0.
    const std::vector<Point> same = {{3, 3}, {3, 3}};
    RenderPrimitiveGL p;
    ASSERT_TRUE(p.SetVertices(same.data(), 2, 3));
    p.SetLineWidth(5);
    p.Prepare();
    EXPECT_EQ(0, p.Storage()->count);
    // SetType takes the number as it is; the unknown type only shows in Prepare, which then yields
    // no vertices.
    p.SetType(9);
    p.Prepare();
    EXPECT_EQ(0, p.Storage()->count);
    p.Draw(); // no context bound: must not touch GL
}

TEST(RenderPrimitiveGL, ChangesBringTheVerticesBackToUnprepared)
{
    const std::vector<Point> line = {{0, 0}, {10, 0}};
    RenderPrimitiveGL p;
    EXPECT_EQ(0, p.GetVertexCount());
    ASSERT_TRUE(p.SetVertices(line.data(), 2, 3));
    p.Prepare();
    EXPECT_GT(p.Storage()->count, 0);
    Point* vertices = nullptr;
    // The pointer leads into the primitive's own vertices, so the write below changes them
    // directly. The primitive cannot notice that; Commit is what drops the prepared copy, and the
    // count stays 0 until the next Prepare.
    ASSERT_TRUE(p.GetVertexBuffer(vertices));
    vertices[1].x = 20;
    p.Commit();
    EXPECT_EQ(0, p.Storage()->count);
    EXPECT_FALSE(p.IsFilled());
    p.SetType(6);
    EXPECT_TRUE(p.IsFilled());
    const Point* out = nullptr;
    // This primitive offers no transformed copies and throws; the web primitive below returns
    // them.
    EXPECT_THROW(p.GetTransformedVertices(out), std::logic_error);
}

TEST(RenderPrimitiveGL, EachTransformSetterStartsFromTheIdentity)
{
    RenderPrimitiveGL p;
    ASSERT_TRUE(p.Reserve(1));
    const float rotation[4] = {0, -1, 1, 0};
    p.SetRotation(rotation);
    p.SetTranslation({5, 7});
    const float* t = p.Storage()->transform;
    // The matrix has 16 elements with the translation at 12 and 13. Had the rotation been kept,
    // element 0 would be 0 instead of 1.
    EXPECT_EQ(1, t[0]); // the rotation is gone
    EXPECT_EQ(0, t[4]);
    EXPECT_EQ(5, t[12]);
    EXPECT_EQ(7, t[13]);
}

TEST(RoundedRectangle, FanThroughFourQuarterArcs)
{
    RenderPrimitiveGL p;
    ASSERT_TRUE(BuildRoundedRectangle(CGUIRect(0, 0, 101, 51), 0, 10, 10, p));
    const uint16_t n = p.GetVertexCount();
    // The vertices are the centre, four arcs of equal length and the repeated first rim vertex, so
    // the count less 2 divides by 4.
    ASSERT_EQ(0, (n - 2) % 4);
    Point* v = nullptr;
    ASSERT_TRUE(p.GetVertexBuffer(v));
    // The last pixel belongs to the rectangle: 101 by 51 spans 0 to 100 and 0 to 50, which puts
    // the centre at (50, 25) and bounds the rim at 100 below.
    EXPECT_FLOAT_EQ(50, v[0].x); // the centre
    EXPECT_FLOAT_EQ(25, v[0].y);
    EXPECT_FLOAT_EQ(v[1].x, v[n - 1].x); // closed on the first rim vertex
    EXPECT_FLOAT_EQ(v[1].y, v[n - 1].y);
    int type = 0;
    p.GetType(type);
    EXPECT_EQ(2, type);
    for (uint16_t i = 1; i < n; ++i) {
        EXPECT_GE(v[i].x, -0.001f);
        EXPECT_LE(v[i].x, 100.001f);
    }
    // A rectangle only 2.5 wide is too narrow for this outline and is refused.
    EXPECT_FALSE(BuildRoundedRectangle(CGUIRect(0, 0, 2.5f, 40), 1, 5, 5, p));
}

TEST(RenderPrimitiveWeb, KeepsTransformedCopiesAndArcRecords)
{
    RenderPrimitiveWeb web;
    const std::vector<Point> points = {{1, 2}, {3, 4}};
    ASSERT_TRUE(web.SetVertices(points.data(), 2, 3));
    web.SetTranslation({10, 20});
    const float matrix[4] = {0, -1, 1, 0};
    web.SetRotation(matrix); // keeps the translation
    const Point* out = nullptr;
    ASSERT_TRUE(web.GetTransformedVertices(out));
    // The rotation maps (x, y) to (-y, x), so (1, 2) becomes (-2, 1), and the translation that was
    // kept moves it to (8, 21). In the GL primitive the later setter would have dropped the
    // earlier one.
    EXPECT_FLOAT_EQ(10 - 2, out[0].x);
    EXPECT_FLOAT_EQ(20 + 1, out[0].y);

    ASSERT_TRUE(web.SetArc(CGUIRect(0, 0, 40, 20), kAutomaticSegments, true, 3, 10, 80, 0));
    int type = 0;
    web.GetType(type);
    EXPECT_EQ(7, type);
    // The count covers two vertices, but the start and end angles sit behind them at index 2. Code
    // that reads an arc record has to go one element past the count.
    EXPECT_EQ(2, web.GetVertexCount());
    EXPECT_TRUE(web.IsFilled());
    ASSERT_TRUE(web.GetTransformedVertices(out));
    EXPECT_FLOAT_EQ(10, out[2].x); // the angles are not transformed
    EXPECT_FLOAT_EQ(80, out[2].y);
    // SetType refuses the arc type, so plain vertices cannot be relabelled as an arc record
    // without the angles it needs.
    EXPECT_THROW(web.SetType(7), std::invalid_argument);
}
