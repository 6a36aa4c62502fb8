// Shapes as the item readers build them, drawn through the recording adaptor.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/Shapes.h>

using namespace Halyard::Test;

namespace {

// Draws shapes one at a time and compares the recorded calls. The shapes hang under screen, and
// host and the tags come from the base fixture.
class ShapeTest : public ControlTest
{
protected:
    // The shapes go before their tags.
    void TearDown() override
    {
        screen.RemoveAllObjects();
        ControlTest::TearDown();
    }
    std::vector<std::string> DrawCalls(CGUIObject& shape)
    {
        // Clears the record first, so each result describes a single drawing and a test can change
        // the style between two of them.
        graphics.adaptor->calls.clear();
        shape.DoDraw();
        return graphics.adaptor->calls;
    }

    ScopedRecordingGraphics graphics;
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 400, 300)};
};

} // namespace

TEST_F(ShapeTest, CornerValuesAreClampedToHalfTheSides)
{
    auto* rect = new Controls::RectangleShape(&screen, &host, CGUIRect(10, 10, 50, 30));
    rect->SetCornerValues(100, 100);
    // The rectangle is 40 by 20, so the radii stop at 20 and 10.
    EXPECT_EQ(20, rect->GetRadiusX());
    EXPECT_EQ(10, rect->GetRadiusY());
    rect->SetCornerValues(7, 4);
    // Corner values are halved with the remainder dropped: 7 gives 3 and 4 gives 2.
    EXPECT_EQ(3, rect->GetRadiusX());
    EXPECT_EQ(2, rect->GetRadiusY());
    rect->SetCornerValues(-8, 4);
    // A negative value gives radius 0, not a negative one.
    EXPECT_EQ(0, rect->GetRadiusX());
    rect->Style().filled = true;
    rect->Style().fillColour = 0xFF00FF00u;
    // One radius of 0 is still drawn as a rounded rectangle, with fill and border in one call.
    EXPECT_EQ((std::vector<std::string>{
                  "FilledRoundRect 10,10,50,30,0,2 fill ff00ff00 border ff000000 w1"}),
              DrawCalls(*rect));
}

TEST_F(ShapeTest, RectangleOutlineAndFill)
{
    auto* rect = new Controls::RectangleShape(&screen, &host, CGUIRect(10, 10, 50, 30));
    rect->Style().lineWidth = 3;
    EXPECT_EQ((std::vector<std::string>{"Rect 10,10,50,30 ff000000 w3"}), DrawCalls(*rect));
    rect->Style().filled = true;
    graphics.adaptor->antialiasing = true;
    // With an outline of width 3 the fill is drawn first and pulled in by half of it: 10 + 1.5 =
    // 11.5 and 50 - 1.5 = 48.5.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 11.5,11.5,48.5,28.5 ffffffff w1",
                                        "Rect 10,10,50,30 ff000000 w3"}),
              DrawCalls(*rect));
    rect->Style().lineWidth = 0;
    // Without an outline there is no inset, so the fill takes the full rectangle.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 10,10,50,30 ffffffff w1"}), DrawCalls(*rect))
        << "a filled rectangle of width 0 is only filled";
    rect->Style().filled = false;
    EXPECT_TRUE(DrawCalls(*rect).empty());
}

TEST_F(ShapeTest, ALineIsDrawnFromItsFirstEnd)
{
    // (100, 50) to (20, 50) as the reader delivers it: 99 at the larger x.
    auto* line = new Controls::LineShape(&screen, &host, 99, 50, 20, 50);
    line->SetLineWidth(1);
    // The rectangle spans both ends, widened by the line width on each side: x from 20 - 1 to 99 +
    // 1, y from 50 - 1 to 50 + 1. The drawn line still starts at the larger x.
    EXPECT_EQ(CGUIRect(19, 49, 100, 51), line->GetRelRect());
    EXPECT_EQ((std::vector<std::string>{"Line 99,50,20,50 ff000000 w1"}), DrawCalls(*line));
    EXPECT_FALSE(graphics.adaptor->antialiasing) << "the line mode is restored";
    line->SetLineWidth(0);
    EXPECT_TRUE(DrawCalls(*line).empty());
    EXPECT_EQ(CGUIRect(20, 50, 99, 50), line->GetRelRect());
    // Widening by -30 would put the top at 50 + 30 = 80 and the bottom at 50 - 30 = 20.
    line->SetLineWidth(-30); // turns the rectangle over: nothing left
    EXPECT_TRUE(DrawCalls(*line).empty());
}

TEST_F(ShapeTest, ALineFollowsItsEndPointTags)
{
    auto* line = new Controls::LineShape(&screen, &host, 10, 20, 60, 20);
    line->SetLineWidth(2);
    Controls::ControlBlock block;
    block.widthTag = IdOf(0); // the x of the end point
    // Set before InitFromItem, which takes the value over at once. The 80 is a position and not a
    // length: the line ends at x 80, not at 10 + 80.
    TagAt(0)->Set(int32_t{80});
    line->InitFromItem(false, block, {});
    // With line width 2 the ends (10, 20) and (80, 20) give x from 8 to 82 and y from 18 to 22.
    EXPECT_EQ(CGUIRect(8, 18, 82, 22), line->GetRelRect());
    EXPECT_EQ((std::vector<std::string>{"Line 10,20,80,20 ff000000 w2"}), DrawCalls(*line));
}

TEST_F(ShapeTest, APolygonIsClosedAndMovedByItsTags)
{
    auto* polygon = new Controls::PolygonShape(&screen, &host, CGUIRect(10, 10, 30, 30));
    const Rnd::Point points[] = {{10, 10}, {30, 10}, {20, 30}};
    polygon->SetPoints(points);
    polygon->SetLineWidth(2);
    // The points span 10 to 30. At line width 2 the rectangle begins one before the smallest
    // coordinate and ends two past the largest.
    EXPECT_EQ(CGUIRect(9, 9, 32, 32), polygon->GetRelRect());
    // Three points are drawn as four, since the first is repeated to close the outline. Unfilled,
    // the fill colour is fully transparent.
    EXPECT_EQ((std::vector<std::string>{
                  "Polygon 4 10,10 30,10 20,30 10,10 fill 00000000 border ff000000 w2"}),
              DrawCalls(*polygon));
    Controls::ControlBlock block;
    block.xTag = IdOf(0);
    block.yTag = IdOf(1);
    // The position tags refer to the rectangle's corner, which is at 9 because of the line width,
    // not to the first point at 10.
    TagAt(0)->Set(int32_t{9});
    TagAt(1)->Set(int32_t{9});
    polygon->InitFromItem(false, block, {});
    EXPECT_EQ(polygon->GetPoints()[0].x, 10) << "placing it where it is moves nothing";
    // Going from 9 to 109 moves all points by 100 in x, and the 59 below moves them by 50 in y:
    // (10, 10) becomes (110, 60).
    Change(*polygon, 0, 109);
    Change(*polygon, 1, 59);
    EXPECT_EQ((std::vector<std::string>{
                  "Polygon 4 110,60 130,60 120,80 110,60 fill 00000000 border ff000000 w2"}),
              DrawCalls(*polygon));

    polygon->Style().filled = true;
    polygon->Style().fillColour = 0xFF123456u;
    polygon->SetLineWidth(0);
    EXPECT_EQ((std::vector<std::string>{
                  "Polygon 4 110,60 130,60 120,80 110,60 fill ff123456 border 00000000 w0"}),
              DrawCalls(*polygon))
        << "filled, without outline below width 1";
    polygon->Style().filled = false;
    EXPECT_TRUE(DrawCalls(*polygon).empty());
}

TEST_F(ShapeTest, AFailedArcIsTriedAgain)
{
    // The group's offset of (100, 50) shows which calls use local and which use absolute
    // coordinates.
    auto* group = new CGUICompositeObject(&screen, CGUIRect(100, 50, 300, 250));
    auto* ellipse = new Controls::EllipseShape(group, &host, CGUIRect(10, 10, 50, 30));
    // The angles are in radians; the recorded primitive shows them as 0 and 180 degrees.
    ellipse->SetAngles(0, 3.1415927f);
    // Lets exactly one arc fail. That drawing leaves nothing behind and the shape stays marked for
    // a rebuild, so the next drawing makes the arc and clears the mark.
    graphics.adaptor->arcFailures = 1;
    EXPECT_TRUE(DrawCalls(*ellipse).empty());
    EXPECT_TRUE(ellipse->NeedsRebuild());
    EXPECT_EQ((std::vector<std::string>{"Primitive 10 10 50 30 0 180 at 100,50 ff000000 w1"}),
              DrawCalls(*ellipse));
    EXPECT_FALSE(ellipse->NeedsRebuild());
    ellipse->Style().filled = true;
    // The filled call carries absolute coordinates, 100 + 10 and 50 + 10, and no angles, although
    // SetAngles still holds half a turn.
    EXPECT_EQ((std::vector<std::string>{
                  "FilledEllipseRect 110,60,150,80 fill ffffffff border ff000000 w1"}),
              DrawCalls(*ellipse));
    ellipse->Style().filled = false;
    ellipse->SetLineWidth(0);
    EXPECT_TRUE(DrawCalls(*ellipse).empty());
}

TEST_F(ShapeTest, ARuleOverlayIsDrawnOverTheShape)
{
    auto* rect = new Controls::RectangleShape(&screen, &host, CGUIRect(0, 0, 10, 10));
    Controls::ControlBlock block;
    block.ruleCount = 1;
    block.ruleTags[0] = IdOf(0);
    block.ruleKinds[0] = Controls::ControlBase::RuleCover;
    block.ruleParameters[0] = 0xFF0000FFu;
    rect->InitFromItem(false, block, {});
    // The shape's own outline comes first and the cover last, over the whole rectangle, with the
    // rule colour's alpha FF turned into C0.
    EXPECT_EQ((std::vector<std::string>{"Rect 0,0,10,10 ff000000 w1",
                                        "FilledRect 0,0,10,10 c00000ff w1"}),
              DrawCalls(*rect));
}
