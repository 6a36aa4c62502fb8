// The web adaptor's mapping of drawing onto the web graphics wrapper, with a recording wrapper.
#include <render/RenderPrimitiveWeb.h>
#include <render/WebGraphicsAdaptor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Rnd;

namespace {

// Rounds to the nearest whole number, halves away from zero, so the log can be compared as exact
// text; differences smaller than that don't show.
std::string N(float v)
{
    return std::to_string(static_cast<int>(std::lround(v)));
}

// Turns each overridden drawing call into one line of text, so a test can check which calls were
// made and in what order.
class RecordingWebWrapper : public WebGraphicsWrapperAbs
{
public:
    explicit RecordingWebWrapper(std::vector<std::string>& log) : calls(log) {}
    // Refers to the caller's vector, which must outlive this object.
    std::vector<std::string>& calls;

    // Worded differently from WebLine's entries, so a line drawn through this call can't pass for
    // one drawn through the other.
    void Line(eC_Value, eC_Value, eC_Value, eC_Value) override { calls.push_back("kit Line"); }
    void Rect(eC_Value, eC_Value, eC_Value, eC_Value) override { calls.push_back("Rect"); }
    void FilledRect(eC_Value, eC_Value, eC_Value, eC_Value) override
    {
        calls.push_back("FilledRect");
    }
    void Ellipse(eC_Value, eC_Value, eC_Value, eC_Value, bool filled) override
    {
        calls.push_back(std::string("Ellipse ") + (filled ? "filled" : "outline"));
    }
    void SetForegroundColorImpl(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override
    {
        // The base class runs first because the entry is built from GetForegroundColor(), which
        // has to return the new colour by then.
        CGfxWrap::SetForegroundColorImpl(r, g, b, a);
        calls.push_back("Colour " + std::to_string(GetForegroundColor()));
    }
    void WebLine(float x1, float y1, float x2, float y2, bool dashed) override
    {
        calls.push_back(std::string(dashed ? "Dashed " : "Line ") + N(x1) + "," + N(y1) + "," +
                        N(x2) + "," + N(y2));
    }
    // The coordinates are not logged, so the tests check only the count, kind and colour of a
    // point list.
    void PointList(const Point*, uint32_t count, int32_t kind, uint32_t colour) override
    {
        calls.push_back("Points " + std::to_string(count) + " kind " + std::to_string(kind) +
                        " colour " + std::to_string(colour));
    }
    void WebRoundRect(const CGUIRect&, float, float, bool filled) override
    {
        calls.push_back(std::string("RoundRect ") + (filled ? "filled" : "outline"));
    }
    // Only the fill flag and the two rounded angles are logged; position and size are left out.
    void WebArc(float, float, float, float, bool filled, float start, float end) override
    {
        calls.push_back(std::string("Arc ") + (filled ? "filled " : "outline ") + N(start) + "-" +
                        N(end));
    }
    void DrawTextObject(CGUIText&, int32_t angle) override
    {
        calls.push_back("Text object " + std::to_string(angle));
    }
};

// Writes to the same log as the wrapper, so the order of styles, frames and drawing calls can be
// read from one list.
class Frames : public WebDrawCommandSinkAbs
{
public:
    explicit Frames(std::vector<std::string>& log) : calls(log) {}
    std::vector<std::string>& calls;
    void QueueFrameStyles(const std::array<FrameStyle, 3>&) override { calls.push_back("Styles"); }
    void QueueFrame(int32_t state, int16_t x, int16_t y, int16_t w, int16_t h) override
    {
        calls.push_back("Frame " + std::to_string(state) + " " + std::to_string(x) + "," +
                        std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h));
    }
};

class WebAdaptorTest : public ::testing::Test
{
protected:
    WebAdaptorTest()
        : adaptor(std::make_unique<RecordingWebWrapper>(calls), std::make_shared<Frames>(calls))
    {}
    // Must stay declared before the adaptor: members are built in declaration order and destroyed
    // in reverse, and both recorders hold a reference to this vector.
    std::vector<std::string> calls;
    WebGraphicsAdaptor adaptor;
};

} // namespace

TEST_F(WebAdaptorTest, ShapesMapOntoTheWrappersCommands)
{
    const std::vector<Point> points = {{0, 0}, {10, 0}, {10, 10}};
    adaptor.SetLineWidth(2);
    adaptor.Line(1, 2, 3, 4);
    adaptor.DashedLine(1, 2, 3, 4);
    // The first colour is set as the foreground, logged as 4278255360 (0xFF00FF00), and the second
    // travels with the point list as 4278190335 (0xFF0000FF). The polyline that follows sends kind
    // 0 and colour 0.
    adaptor.Polygon(CGUIRect(0, 0, 10, 10), points.data(), 3, 2, 0xFF00FF00u, 0xFF0000FFu);
    adaptor.Polyline(CGUIRect(), points.data(), 3);
    // A scale's ticks: each pair a line of its own, an odd last point left out.
    const std::vector<Point> ticks = {{0, 0}, {0, 5}, {10, 0}, {10, 5}, {20, 0}};
    adaptor.LineSegments(ticks.data(), 5);
    // The fill is drawn before the outline, each after its own colour change, so the outline ends
    // up on top. The ellipse follows the same order and arrives as an arc from 0 to 360.
    adaptor.FilledRoundRect(CGUIRect(0, 0, 10, 10), 2, 2, 0xFF112233u, 0xFF445566u);
    adaptor.FilledEllipse(CGUIRect(0, 0, 10, 10), 3, 0xFF112233u, 0xFF445566u);
    EXPECT_EQ((std::vector<std::string>{
                  "Line 1,2,3,4", "Dashed 1,2,3,4", "Colour 4278255360",
                  "Points 3 kind 3 colour 4278190335", "Points 3 kind 0 colour 0", "Line 0,0,0,5",
                  "Line 10,0,10,5", "Colour 4279312947", "RoundRect filled", "Colour 4282668390",
                  "RoundRect outline", "Colour 4279312947", "Arc filled 0-360", "Colour 4282668390",
                  "Arc outline 0-360"}),
              calls);
    calls.clear();
    // Zero width suppresses separate segments as well as polylines, so the log stays empty after
    // both calls.
    adaptor.SetLineWidth(0);
    adaptor.Polyline(CGUIRect(), points.data(), 3);
    adaptor.LineSegments(points.data(), 2);
    EXPECT_TRUE(calls.empty()) << "no polyline without a line width";
}

TEST_F(WebAdaptorTest, PrimitivesByKind)
{
    auto primitive = adaptor.CreatePrimitive();
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Type 2 is drawn as a closed loop, so four vertices give four lines. The closing one is
    // logged from the first vertex to the last, 0,0 to 0,10.
    ASSERT_TRUE(primitive->SetVertices(square.data(), 4, 2));
    adaptor.DrawPrimitive(*primitive);
    EXPECT_EQ((std::vector<std::string>{"Line 0,0,10,0", "Line 10,0,10,10", "Line 10,10,0,10",
                                        "Line 0,0,0,10"}),
              calls);
    calls.clear();
    // SetType changes only how the stored vertices are drawn: type 0 draws nothing, and type 5
    // then uses the same four without another SetVertices. A strip of n vertices makes n - 2
    // triangles, here two lists of three points.
    primitive->SetType(0);
    adaptor.DrawPrimitive(*primitive);
    EXPECT_TRUE(calls.empty());
    primitive->SetType(5);
    adaptor.DrawPrimitive(*primitive);
    EXPECT_EQ((std::vector<std::string>{"Points 3 kind 2 colour 0", "Points 3 kind 2 colour 0"}),
              calls)
        << "a strip of four vertices is its two triangles";
    calls.clear();
    // SetArc switches the primitive to an arc with no SetType call, replacing the strip. The
    // angles 10.4 and 89.6 appear as 10 and 90 in the log.
    ASSERT_TRUE(
        primitive->SetArc(CGUIRect(0, 0, 20, 20), kAutomaticSegments, true, 1, 10.4f, 89.6f, 0));
    adaptor.DrawPrimitive(*primitive);
    EXPECT_EQ((std::vector<std::string>{"Arc filled 10-90"}), calls);
}

TEST_F(WebAdaptorTest, BevelFramesSendTheStylesOnce)
{
    // The edges are rounded first and the size is taken from the results: top 0.5 becomes 1 and
    // bottom 20.49 becomes 20, giving height 19, whereas rounding the difference of 19.99 would
    // give 20. In the same way, 0.4 and 10.6 become 0 and 11, so the width is 11.
    adaptor.BevelFrame(CGUIRect(0.4f, 0.5f, 10.6f, 20.49f), 1);
    adaptor.BevelFrame(CGUIRect(0, 0, 5, 5), 2);
    adaptor.BevelFrame(CGUIRect(0, 0, 5, 5), 0);
    // The styles come once, ahead of the first frame, and the later frames send only their state
    // and rectangle, even when the state changes.
    EXPECT_EQ((std::vector<std::string>{"Styles", "Frame 1 0,1,11,19", "Frame 2 0,0,5,5",
                                        "Frame 0 0,0,5,5"}),
              calls);
}
