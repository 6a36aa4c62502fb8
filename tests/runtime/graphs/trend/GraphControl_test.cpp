// The trend graph control: variants and sources from the item record, curves and the curve
// mask, layout margins, operations and pointer input, the menu timer, the menu and its curve
// list, the command button registries, and graphs that die while their block samples.
#include <trend/GraphControl.h>
#include <trend/GraphMenu.h>
#include <trend/GraphRuler.h>
#include <trend/GraphValueAxis.h>

#include <support/FakeControlServices.h>
#include <support/FakeGraphHost.h>
#include <support/FakeGraphRuntime.h>
#include <support/FakeSubscriptionHost.h>
#include <support/FakeTrendPieces.h>
#include <support/KitDrawTree.h>
#include <support/ManualClock.h>
#include <support/RecordingGraphicsAdaptor.h>
#include <support/ScopedTimeZone.h>

#include <graphs/GraphBlock.h>
#include <tags/Value.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>
#include <kit/GUIEvent.h>
#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <bit>
#include <memory>

using namespace Graphs;
using Halyard::Test::FakeGraphButton;
using Halyard::Test::FakeGraphHost;
using Halyard::Test::FakeGraphMenuButtons;
using Halyard::Test::FakeGraphRuntime;
using Halyard::Test::FakeSubscriptionHost;
using Halyard::Test::ScopedMeasuringGraphics;

namespace {

// Milliseconds since 1601 of 2026-12-19 12:00:00 UTC.
constexpr std::int64_t Noon = 13'442'155'200'000;

void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The float goes in as its bit pattern and is not converted to an integer: 100.0f is 0x42C80000
// and is stored as 00 00 C8 42.
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t offset, float value)
{
    Put32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

// A graph item record: input and menu on, both value axes 0..100 (floats), no ruler.
struct Record
{
    Record()
    {
        // Bit 0x08 lets the graph take input and bit 0x04 allows the menu. Tests clear one of them
        // to see what still works without it.
        bytes[4] = 0x08 | 0x04 | 0x10;
        bytes[7] = 0; // line curves
        // Bit 0x01 gives the left value axis and 0x02 the right one. Some tests take one or both
        // away.
        bytes[8] = 0x01 | 0x02;
        Put32(bytes, 16, 60); // a minute
        // Byte 33 describes the limits of the left axis and byte 34 those of the right. Bits 0x02
        // and 0x08 mark the two limits as constants; 0x01 and 0x04 would make the numbers at those
        // offsets tag ids.
        bytes[33] = 0x02 | 0x08;
        bytes[34] = 0x02 | 0x08;
        for (std::size_t offset : {44u, 52u})
            PutFloat(bytes, offset, 0);
        for (std::size_t offset : {48u, 56u})
            PutFloat(bytes, offset, 100);
        bytes[200] = RulerSettings::None;
        Put32(bytes, 20, 0xFFFFFFFF);
    }
    // Sets only the count in the record. The curve records are handed over separately, so a test
    // can let the two disagree.
    Record& Curves(std::uint8_t n)
    {
        bytes[10] = n;
        return *this;
    }
    // This initialiser runs before the constructor's body, which can therefore write to offsets up
    // to 200 at once.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(GraphItemRecord::Size, 0);
};

// Makes either of the two curve layouts. The long one has its series at 0, the colour at 20 and
// the name's text id at 28. The short one has the X series at 0, the Y series at 4 and the colour
// at 16; the right-axis flag has no effect there. Series 1 gets the name text 501 in both.
std::vector<std::uint8_t> Curve(std::uint32_t series, std::uint32_t colour, bool right = false,
                                std::size_t size = GraphItemRecord::LongCurveSize)
{
    std::vector<std::uint8_t> bytes(size, 0);
    if (size == GraphItemRecord::LongCurveSize) {
        Put32(bytes, 0, series);
        Put32(bytes, 20, colour);
        Put32(bytes, 28, 500 + series);
        bytes[8] = right ? 0x08 : 0;
    } else {
        Put32(bytes, 0, series + 100);
        Put32(bytes, 4, series);
        Put32(bytes, 16, colour);
        Put32(bytes, 20, 500 + series);
    }
    return bytes;
}

class GraphControlTest : public ::testing::Test
{
protected:
    // Each test starts with an empty button registry, because the registry is static and outlives
    // the tests. The block samples tags 1 to 3 once a second into a ring of ten.
    GraphControlTest() : scoped(clock), root(nullptr, 0, 0, 1000, 800)
    {
        clock.SetRealtimeNs(0);
        GraphControl::ClearButtonRegistry();
        host.AddTag<float>(1, 10.0f);
        host.AddTag<float>(2, 20.0f);
        host.AddTag<float>(3, 30.0f);
        definition.id = 7;
        definition.samples = 10;
        definition.period = 1;
        definition.tags = {{1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}};
        block = std::make_unique<GraphBlock>(host, definition, 0, false);
        // A graph finds its block by id through the runtime. The default record asks for id 7, so
        // graphs made from it use this block without further setup.
        runtime.blocks[7] = block.get();
        Put32(record.bytes, 0, 7);
    }
    // Commands posted by a test would otherwise stay in the shared queue and spoil the counts of
    // the next one. They run here while the block, runtime and host still exist, since the members
    // are destroyed after this body.
    ~GraphControlTest() override
    {
        GraphControl::ClearButtonRegistry();
        CGUICommandHandler::Instance().Execute();
    }

    // Without a parent the graph goes under root. The default item id 42 is the one that the
    // button tests register for.
    std::unique_ptr<GraphControl> Make(const Record& r,
                                       std::vector<std::vector<std::uint8_t>> curves,
                                       CGUIRect rect = CGUIRect(0, 0, 400, 300),
                                       std::uint32_t itemId = 42,
                                       CGUICompositeObject* parent = nullptr)
    {
        GraphItemHead head;
        head.rect = rect;
        head.itemId = itemId;
        return std::make_unique<GraphControl>(parent != nullptr ? parent : &root, &subscriptions,
                                              head, r.bytes, curves);
    }
    // The curves take tags 1, 2 and 3 in turn, so more curves than tags are possible. The colours
    // step by 0x10 from black, which makes the second one 0xFF000010. The count stays in the
    // fixture's record afterwards.
    std::unique_ptr<GraphControl> MakeTime(std::uint8_t curves = 3)
    {
        std::vector<std::vector<std::uint8_t>> list;
        for (std::uint8_t i = 0; i < curves; ++i)
            list.push_back(Curve(1 + i % 3, 0xFF000000u | (0x10u * i)));
        record.Curves(curves);
        return Make(record, list);
    }
    // Moving the clock alone fires nothing. The timers compare with the new time only when they
    // are processed.
    void Expire(std::uint32_t ms)
    {
        clock.AdvanceMs(ms);
        CGUITimer::Instance().Process();
    }

    // The order of the members matters: the scoped object needs the clock, and the block refers to
    // the host, so each is declared after what it uses and destroyed before it.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped;
    FakeGraphRuntime runtime;
    FakeGraphHost host;
    FakeSubscriptionHost subscriptions;
    GraphBlockDefinition definition;
    std::unique_ptr<GraphBlock> block;
    CGUICompositeObject root;
    Record record;
};

} // namespace

TEST_F(GraphControlTest, VariantAndSourceFollowBytesFourAndFive)
{
    runtime.arrays.Add(1, 3);
    struct Case
    {
        std::uint8_t options, kind;
        GraphVariant variant;
        bool onBlock;
        std::size_t curveSize;
    };
    // Bit 0x01 in byte 4 selects the XY variant, and byte 5 then chooses between block (2) and
    // array (3). Without that bit, 2 means a text graph over arrays, while 0 and 1 mean a time
    // graph on a block.
    const Case cases[] = {
        {0x01, 2, GraphVariant::XY, true, GraphItemRecord::ShortCurveSize},
        {0x01, 3, GraphVariant::XY, false, GraphItemRecord::ShortCurveSize},
        {0x00, 2, GraphVariant::Text, false, GraphItemRecord::LongCurveSize},
        {0x00, 1, GraphVariant::Time, true, GraphItemRecord::LongCurveSize},
        {0x00, 0, GraphVariant::Time, true, GraphItemRecord::LongCurveSize},
    };
    for (const Case& c : cases) {
        Record r;
        Put32(r.bytes, 0, 7);
        r.bytes[4] = static_cast<std::uint8_t>(r.bytes[4] | c.options);
        r.bytes[5] = c.kind;
        r.Curves(1);
        // The series number depends on the source: tag id 1 for a block, position 0 for an array.
        auto graph = Make(r, {Curve(c.onBlock ? 1 : 0, 0xFFFF0000u, false, c.curveSize)});
        EXPECT_EQ(graph->GetVariant(), c.variant) << int(c.options) << "/" << int(c.kind);
        EXPECT_EQ(graph->GetGraphBlock() != nullptr, c.onBlock) << int(c.kind);
        EXPECT_EQ(graph->GetDataArray() != nullptr, !c.onBlock) << int(c.kind);
        EXPECT_EQ(graph->GetDataSource() != nullptr, true);
        EXPECT_EQ(graph->GetCurvesMade(), 1u);
    }
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(runtime.errors.empty()) << runtime.errors.front();
}

TEST_F(GraphControlTest, TimeVariantOnTheViewerBufferNamesItsCurves)
{
    host.texts[0xFFFFFFFF] = "";
    record.bytes[5] = 1;
    auto graph = MakeTime(2);
    // CollectCurveNames adds to the list it is given and leaves out a name that is already in it,
    // so the entry put in here is not doubled.
    std::vector<std::string> names{""};
    graph->CollectCurveNames(names);
    // Both curves are unnamed: the empty name is there once.
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(graph->GetVariant(), GraphVariant::Time);
}

TEST_F(GraphControlTest, MissingSourcesAreReportedAndTheGraphStillDraws)
{
    ScopedMeasuringGraphics graphics;
    // No block has the id 99. The graph reports that once, but still builds its time axis and both
    // curves, so drawing, zooming and scrolling have to work without a data source.
    Put32(record.bytes, 0, 99);
    auto timeGraph = MakeTime(2);
    EXPECT_EQ(timeGraph->GetDataSource(), nullptr);
    EXPECT_NE(timeGraph->GetXAxis(), nullptr);
    EXPECT_EQ(timeGraph->GetCurvesMade(), 2u);
    ASSERT_EQ(runtime.errors.size(), 1u);
    EXPECT_EQ(runtime.errors[0], "Graph block not found 99");
    timeGraph->ElementsScreenShown();
    EXPECT_TRUE(timeGraph->DoDraw());
    timeGraph->Zoom(0.5f, -1, -1);
    timeGraph->ScrollToEnd();

    Record text;
    text.bytes[5] = 2;
    text.Curves(1);
    auto textGraph = Make(text, {Curve(0, 0xFF00FF00u)});
    // The array id is past the end of the table: an array of no elements, no curve data.
    ASSERT_NE(textGraph->GetDataArray(), nullptr);
    EXPECT_EQ(textGraph->GetDataArray()->GetCapacity(), 0u);
    // An array without elements has no tag source to give out, and that is a quiet state: the
    // error count below is still the one from the block.
    EXPECT_EQ(textGraph->GetDataArray()->FindTagSource(0, false), nullptr);
    EXPECT_TRUE(textGraph->DoDraw());
    EXPECT_EQ(runtime.errors.size(), 1u);
}

TEST_F(GraphControlTest, CurvesFollowTheirAxesAndMissingOnesFallBack)
{
    // Curve 1 wants the right axis; with only a left axis it takes the left one. Without any
    // value axis a curve is skipped but keeps its place in the mask.
    record.bytes[8] = 0x01;
    record.Curves(2);
    auto leftOnly = Make(record, {Curve(1, 0xFF0000FFu), Curve(2, 0xFF00FF00u, true)});
    EXPECT_EQ(leftOnly->GetCurvesMade(), 2u);
    EXPECT_EQ(leftOnly->GetRightAxis(), nullptr);

    // With byte 8 at 0 no curve can be made. The legend keeps two entries, since a curve's
    // position is also its bit in the mask and later curves must not slide down. The error count
    // covers both graphs of this test.
    record.bytes[8] = 0;
    auto none = Make(record, {Curve(1, 0xFF0000FFu), Curve(2, 0xFF00FF00u, true)});
    EXPECT_EQ(none->GetCurvesMade(), 0u);
    EXPECT_EQ(none->GetLegend().size(), 2u);
    EXPECT_EQ(runtime.errors.size(), 2u);
}

TEST_F(GraphControlTest, CurveMaskFromAppStateDecidesWhatIsShown)
{
    ScopedMeasuringGraphics graphics;
    struct Case
    {
        std::int32_t stored;
        std::uint32_t visible;
    };
    for (const Case c : {Case{-1, 3}, Case{0, 0}, Case{0b101, 2}, Case{0b010, 1}}) {
        // A graph reads its mask while it is being built, under the instance number it is about to
        // get. The mask therefore has to be stored for the next number before the graph exists.
        // With three curves, -1 shows all three and 0b101 the first and the third.
        runtime.masks[GraphControl::PeekInstanceCounter()] = c.stored;
        auto graph = MakeTime(3);
        EXPECT_EQ(graph->CountVisibleCurves(), c.visible) << c.stored;
        EXPECT_TRUE(graph->DoDraw());
    }
}

TEST_F(GraphControlTest, CurvesFromThirtyTwoOnAreAlwaysShown)
{
    // The mask has 32 bits. A stored 0 hides curves 0 to 31, and the two beyond it, 32 and 33,
    // have no bit that could hide them.
    runtime.masks[GraphControl::PeekInstanceCounter()] = 0;
    auto graph = MakeTime(34);
    EXPECT_EQ(graph->GetCurvesMade(), 34u);
    EXPECT_EQ(graph->CountVisibleCurves(), 2u);
}

TEST_F(GraphControlTest, InstanceNumbersKeepCounting)
{
    const std::uint16_t first = GraphControl::PeekInstanceCounter();
    auto a = MakeTime(1);
    // Clearing the registry must not set the counter back, or a new graph would share a number,
    // and with it a stored mask, with one that still lives.
    GraphControl::ClearButtonRegistry();
    auto b = MakeTime(1);
    EXPECT_EQ(a->GetInstance(), first);
    EXPECT_EQ(b->GetInstance(), first + 1);
}

TEST_F(GraphControlTest, PlotMarginsNeverGoBelowFourPixels)
{
    record.bytes[8] = 0; // no value axes, no labels anywhere
    record.Curves(0);
    auto graph = Make(record, {}, CGUIRect(10, 20, 210, 120));
    graph->UpdateLayout();
    // The graph spans x 10..210. With nothing to draw at the sides the plot still keeps 4 pixels
    // away from both, so 14 and 206 are its outermost edges. Vertically it only has to stay inside
    // the graph.
    const CGUIRect& plot = graph->GetPlotRect();
    EXPECT_GE(plot.GetX1(), 14);
    EXPECT_LE(plot.GetX2(), 206);
    EXPECT_GE(plot.GetY1(), 20);
    EXPECT_LE(plot.GetY2(), 120);
    EXPECT_GT(plot.GetWidth(), 0);
}

TEST_F(GraphControlTest, PlotFractions)
{
    auto graph = MakeTime(1);
    graph->UpdateLayout();
    const CGUIRect plot = graph->GetPlotRect();
    struct Case
    {
        float x, y;
        double fx, fy;
    };
    const float midX = (plot.GetX1() + plot.GetX2()) / 2, midY = (plot.GetY1() + plot.GetY2()) / 2;
    // X is counted from the left and Y from the bottom, so a point a quarter of the way down gives
    // 0.75. A point on the edge or outside, such as -1, -1, stands for the middle of the plot.
    const Case cases[] = {
        {-1, -1, 0.5, 0.5},
        {plot.GetX1(), plot.GetY1(), 0.5, 0.5}, // on the edge: not strictly inside
        {midX, midY, 0.5, 0.5},
        {plot.GetX1() + plot.GetWidth() / 4, plot.GetY1() + plot.GetHeight() / 4, 0.25, 0.75},
        {plot.GetX2() + 10, midY, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        double fx = 0, fy = 0;
        graph->ToPlotFraction(c.x, c.y, fx, fy);
        EXPECT_NEAR(fx, c.fx, 1e-6) << c.x;
        EXPECT_NEAR(fy, c.fy, 1e-6) << c.y;
    }
}

TEST_F(GraphControlTest, ZoomInTwoHalvesTheSpanAndZeroDoesNothing)
{
    auto graph = MakeTime(1);
    graph->UpdateLayout();
    GraphAxis& left = *graph->GetLeftAxis();
    // The position -1, -1 zooms around the middle. A factor of 0 is ignored, and a factor of a
    // half then turns 0..100 into 25..75, which keeps the centre at 50.
    graph->Zoom(0, -1, -1);
    EXPECT_DOUBLE_EQ(left.GetEnd() - left.GetStart(), 100);
    graph->Zoom(1.0f / 2, -1, -1); // ZoomIn with value 2
    EXPECT_DOUBLE_EQ(left.GetEnd() - left.GetStart(), 50);
    EXPECT_DOUBLE_EQ((left.GetEnd() + left.GetStart()) / 2, 50);
}

TEST_F(GraphControlTest, AutoscaleSwitchesOffOnZoomAndBackOnReset)
{
    record.bytes[62] |= 0x80; // left axis: auto-scaling, in the autoscale list
    auto graph = MakeTime(1);
    ASSERT_EQ(graph->GetAutoscaleCount(), 1u);
    AxisScale& scale = graph->GetLeftAxis()->GetScale();
    EXPECT_TRUE(scale.IsAutoscaling());
    // Auto-scaling would undo a manual zoom with the next data, so zooming switches it off.
    // Resetting the view brings it back, and a double click, being a zoom too, ends it again.
    graph->Zoom(0.5f, -1, -1);
    EXPECT_FALSE(scale.IsAutoscaling());
    graph->OnResetView();
    EXPECT_TRUE(scale.IsAutoscaling());
    graph->DoDoubleClick(100, 100);
    EXPECT_FALSE(scale.IsAutoscaling());
}

TEST_F(GraphControlTest, InputDisabledLeavesEventsToTheKitButKeepsTheMenuReachable)
{
    // The cast is needed because ~0x08 is an int. Without this bit the handlers return false and
    // the kit may use the events itself, but the press is still remembered, so the click one pixel
    // away can start the menu timer.
    record.bytes[4] &= static_cast<std::uint8_t>(~0x08);
    auto graph = MakeTime(1);
    EXPECT_FALSE(graph->DoButtonDown(100, 100));
    EXPECT_FALSE(graph->DoDrag(3, 3, 103, 103));
    EXPECT_FALSE(graph->DoClick(101, 100));
    EXPECT_TRUE(graph->GetMenuTimer().IsRunning());
    EXPECT_FALSE(graph->OnGestureZoom(100, 100, 2, 0, 0));
    EXPECT_FALSE(graph->OnGestureFlick(100, 100, 2, 50));
}

TEST_F(GraphControlTest, ADeclinedDragIsStillConsumed)
{
    auto graph = MakeTime(1);
    graph->UpdateLayout();
    // A drag outside every piece's interest: nobody takes it, the graph does.
    EXPECT_TRUE(graph->DoDrag(0, 0, 1, 1));
}

TEST_F(GraphControlTest, TapNearThePressStartsTheMenuTimer)
{
    struct Case
    {
        float dx, dy;
        bool starts;
    };
    // Each direction is compared with 5 on its own and 5 itself is already too far. So 4.9, 4.9 is
    // a tap although the straight distance is about 6.9, while 5, 0 is not.
    const Case cases[] = {{0, 0, true},  {4, 0, true},  {0, -4, true},  {4.9f, 4.9f, true},
                          {5, 0, false}, {0, 5, false}, {-5, 0, false}, {30, 30, false}};
    for (const Case& c : cases) {
        auto graph = MakeTime(1);
        graph->DoButtonDown(100, 100);
        graph->DoClick(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(graph->GetMenuTimer().IsRunning(), c.starts) << c.dx << "," << c.dy;
        // The click uses up the recorded press whether or not it was a tap. Otherwise a later
        // click without a press of its own could be measured against an old position.
        EXPECT_FALSE(graph->IsPressRecorded());
    }
    // A click without a press starts nothing.
    auto graph = MakeTime(1);
    graph->DoClick(100, 100);
    EXPECT_FALSE(graph->GetMenuTimer().IsRunning());
}

TEST_F(GraphControlTest, SingleTapOpensTheMenuAfterTheDelayAndADoubleTapNever)
{
    FakeGraphMenuButtons buttons;
    auto graph = MakeTime(2);
    graph->DoButtonDown(100, 100);
    graph->DoClick(100, 100);
    // One millisecond before the delay ends nothing has opened; the next one opens the menu. The
    // delay leaves time for a second tap to turn the first into a double tap.
    Expire(runtime.menuDelay - 1);
    EXPECT_EQ(graph->GetMenu(), nullptr);
    Expire(1);
    ASSERT_NE(graph->GetMenu(), nullptr);
    EXPECT_EQ(buttons.margins.size(), 1u);

    // A second tap closes it.
    graph->DoButtonDown(100, 100);
    graph->DoClick(100, 100);
    Expire(runtime.menuDelay);
    EXPECT_EQ(graph->GetMenu(), nullptr);

    // Double tap: the second press stops the timer, the double click keeps it stopped.
    graph->DoButtonDown(100, 100);
    graph->DoClick(100, 100);
    Expire(runtime.menuDelay / 2);
    graph->DoButtonDown(100, 100);
    // The double click is delivered both before and after the click that belongs to it. Neither
    // order may restart the timer, so even three delays later there is no menu.
    graph->DoDoubleClick(100, 100);
    graph->DoClick(100, 100);
    graph->DoDoubleClick(100, 100);
    Expire(runtime.menuDelay * 3);
    EXPECT_EQ(graph->GetMenu(), nullptr);
    // The menu was opened and closed without touching a row, so no mask was written.
    EXPECT_EQ(runtime.maskWrites, 0);
}

TEST_F(GraphControlTest, MenuNeedsRoomAndIsCentredAndCapped)
{
    struct Case
    {
        float width, height;
        bool opens;
        CGUIRect frame;
        CGUIRect list;
    };
    // The menu needs more than 200 by 80 pixels, so 201 x 81 is the smallest that opens. It takes
    // at most 300 x 180 and is centred: (640 - 300) / 2 = 170 and (400 - 180) / 2 = 110. The list
    // leaves 5 % at the sides and the top and takes 60 % of the height, 9 + 108 = 117.
    const Case cases[] = {
        {200, 100, false, {}, {}},
        {300, 80, false, {}, {}},
        {201, 81, true, CGUIRect(0, 0, 201, 81), {}},
        {250, 150, true, CGUIRect(0, 0, 250, 150), CGUIRect(12.5f, 7.5f, 237.5f, 97.5f)},
        {640, 400, true, CGUIRect(170, 110, 470, 290), CGUIRect(15, 9, 285, 117)},
    };
    for (const Case& c : cases) {
        runtime.errors.clear();
        record.Curves(1);
        auto graph = Make(record, {Curve(1, 0xFF0000FFu)}, CGUIRect(0, 0, c.width, c.height));
        graph->ToggleMenu();
        GraphMenu* menu = graph->GetMenu();
        ASSERT_EQ(menu != nullptr, c.opens) << c.width << "x" << c.height;
        // A graph that is too small says so in exactly one error, and the remaining checks need a
        // menu.
        if (!c.opens) {
            ASSERT_EQ(runtime.errors.size(), 1u);
            EXPECT_EQ(runtime.errors[0], "Graph control is too small for the Menu!");
            continue;
        }
        EXPECT_EQ(menu->GetFrame(), c.frame) << c.width;
        EXPECT_EQ(menu->GetAbsRect(), c.frame) << c.width;
        // A case with an empty list rectangle checks only the frame.
        if (c.list.IsValid()) {
            EXPECT_EQ(menu->GetListRect(), c.list) << c.width;
        }
    }
}

TEST_F(GraphControlTest, RowFontSizeFitsTheListButStaysWithinTheSettingAndTwenty)
{
    struct Case
    {
        float height;
        std::uint32_t rows;
        std::uint16_t setting;
        std::uint16_t size;
    };
    // The size is the larger of the height per row and the setting, and no more than 20. So 60 /
    // 30 = 2 gives way to a setting of 10 but beats 1, 108 / 9 = 12 beats 8, and 108 / 3 = 36 is
    // cut to 20. Zero rows give 20 as well, without a division by zero.
    const Case cases[] = {{60, 30, 10, 10}, {60, 30, 1, 2},   {108, 3, 12, 20},
                          {108, 9, 8, 12},  {60, 30, 25, 20}, {50, 0, 5, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphMenu::RowFontSize(c.height, c.rows, c.setting), c.size)
            << c.height << "/" << c.rows << "/" << c.setting;
}

TEST_F(GraphControlTest, MenuListHasARowPerCurveAndARowTogglesItsCurve)
{
    runtime.texts[501] = "Flow";
    runtime.texts[502] = "Level";
    auto graph = MakeTime(2);
    graph->ToggleMenu();
    GraphMenu* menu = graph->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetRows().size(), 2u);
    EXPECT_EQ(menu->GetRows()[0]->GetText(), "Flow");
    EXPECT_EQ(menu->GetRows()[1]->GetText(), "Level");
    EXPECT_EQ(menu->GetRows()[1]->GetColour(), 0xFF000010u);

    // The row clears bit 1 in the graph's active mask at once and marks the texts as out of date.
    // The stored mask is left alone until the menu closes.
    menu->GetRows()[1]->DoClick(0, 0);
    EXPECT_EQ(graph->ActiveCurveMask() & 0b11u, 0b01u);
    EXPECT_TRUE(graph->AreTextsDirty());
    EXPECT_EQ(graph->CountVisibleCurves(), 1u);
    // Activity keeps the menu open past the auto-close time once.
    Expire(GraphControl::MenuAutoCloseMs);
    EXPECT_NE(graph->GetMenu(), nullptr);
    Expire(GraphControl::MenuAutoCloseMs);
    EXPECT_EQ(graph->GetMenu(), nullptr);
    // One write on closing covers whatever was toggled while the menu was open.
    ASSERT_EQ(runtime.maskWrites, 1);
    EXPECT_EQ(runtime.masks[graph->GetInstance()] & 0b11, 0b01);

    // Opened and closed without a change: nothing is written.
    graph->ToggleMenu();
    graph->ToggleMenu();
    EXPECT_EQ(runtime.maskWrites, 1);
}

TEST_F(GraphControlTest, NoCurvesStillGivesOneEmptyRow)
{
    auto graph = MakeTime(0);
    graph->ToggleMenu();
    ASSERT_NE(graph->GetMenu(), nullptr);
    // The list is not left empty for a graph without curves. It gets a single row in opaque black
    // that stands for no curve.
    ASSERT_EQ(graph->GetMenu()->GetRows().size(), 1u);
    EXPECT_EQ(graph->GetMenu()->GetRows()[0]->GetColour(), 0xFF000000u);
}

TEST_F(GraphControlTest, MenuNotAllowedOnlyClearsThePress)
{
    // Clearing this bit is a choice of the configuration, so refusing the menu reports no error,
    // unlike a graph that is too small.
    record.bytes[4] &= static_cast<std::uint8_t>(~0x04);
    auto graph = MakeTime(1);
    graph->ToggleMenu();
    EXPECT_EQ(graph->GetMenu(), nullptr);
    EXPECT_TRUE(runtime.errors.empty());
}

TEST_F(GraphControlTest, ButtonsBindBeforeAndAfterTheirGraph)
{
    FakeGraphButton before, after, autoscroll, stranger, other;
    // Buttons may be built before their graph. Until a graph with item id 42 appears they wait in
    // the registry, which is why nothing is bound yet. A button for id 43 and one with a code that
    // graphs do not serve must stay unbound.
    GraphControl::RegisterCommandButton(42, 900, before, 3072);
    GraphControl::RegisterCommandButton(42, 0, autoscroll, 3090);
    GraphControl::RegisterCommandButton(43, 901, stranger, 3073);
    GraphControl::RegisterCommandButton(42, 902, other, 3080); // not a graph code
    EXPECT_EQ(before.bindings, 0);

    auto graph = MakeTime(1);
    // The graph exists now, so this button is bound on the spot. The code picks the value: 3072
    // the start time, 3073 the end time, 3074 the ruler time and 3090 the autoscroll state. The
    // button's parameter is passed along unchanged.
    GraphControl::RegisterCommandButton(42, 903, after, 3074);

    EXPECT_EQ(before.value, graph->GetStartTimeHolder());
    EXPECT_EQ(before.parameter, 900u);
    EXPECT_EQ(after.value, graph->GetRulerTimeHolder());
    EXPECT_EQ(after.code, 3074);
    EXPECT_EQ(autoscroll.value, graph->GetAutoscrollValue());
    EXPECT_EQ(stranger.bindings, 0);
    EXPECT_EQ(other.bindings, 0);
    EXPECT_EQ(autoscroll.value->AsUInt8(), 1); // on a screen, autoscroll starts on
}

TEST_F(GraphControlTest, TwoGraphsOfOneIdShareThePendingButtonsButNotTheLaterOnes)
{
    FakeGraphButton pending, late;
    GraphControl::RegisterCommandButton(42, 1, pending, 3073);
    auto first = MakeTime(1);
    auto second = MakeTime(1);
    // Both graphs have the id 42. The waiting button is bound by each of them in turn and ends up
    // with the value of the second. Lookup by id keeps returning the first, so a button registered
    // later is bound to that one alone.
    EXPECT_EQ(GraphControl::Find(42), first.get());
    EXPECT_EQ(pending.bindings, 2);
    EXPECT_EQ(pending.value, second->GetEndTimeHolder());
    GraphControl::RegisterCommandButton(42, 1, late, 3073);
    EXPECT_EQ(late.value, first->GetEndTimeHolder());
}

TEST_F(GraphControlTest, RegistriesHoldNoDeadEntries)
{
    auto graph = MakeTime(1);
    EXPECT_EQ(GraphControl::Find(42), graph.get());
    graph.reset();
    EXPECT_EQ(GraphControl::Find(42), nullptr);
    {
        // The button dies while it is still waiting. The graph built next must pass over the entry
        // and not call into an object that is gone.
        FakeGraphButton gone;
        GraphControl::RegisterCommandButton(42, 1, gone, 3072);
    }
    auto rebuilt = MakeTime(1); // the dead pending button is skipped
    EXPECT_EQ(GraphControl::Find(42), rebuilt.get());
    // Clearing forgets graphs as well as buttons. The rebuilt graph is still alive but can no
    // longer be found, so a button registered now is not bound to it.
    GraphControl::ClearButtonRegistry();
    EXPECT_EQ(GraphControl::Find(42), nullptr);
    FakeGraphButton afterChange;
    GraphControl::RegisterCommandButton(42, 1, afterChange, 3072);
    EXPECT_EQ(afterChange.bindings, 0);
}

TEST_F(GraphControlTest, PrintoutAndXYGraphsStartWithoutAutoscroll)
{
    // A printed page shows a fixed range, so its graph starts with autoscroll off. An XY graph
    // starts without it too, but there it can still be switched on.
    runtime.printout = true;
    auto printed = MakeTime(1);
    EXPECT_EQ(printed->GetAutoscrollValue()->AsUInt8(), 0);
    runtime.printout = false;
    Record xy;
    Put32(xy.bytes, 0, 7);
    xy.bytes[4] |= 0x01;
    xy.Curves(1);
    auto graph = Make(xy, {Curve(1, 0xFF0000FFu, false, GraphItemRecord::ShortCurveSize)});
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 0);
    graph->SetAutoscroll(true);
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 1);
}

TEST_F(GraphControlTest, CurveParameterFromARecordOrATag)
{
    runtime.AddTag<std::uint32_t>(77, 12);
    auto first = Curve(1, 0xFF0000FFu);
    // Bit 0x10 says that the curve has a parameter at offset 32, and the number is taken as it
    // stands. Adding 0x20 makes it a tag id: tag 77 yields 12, and tag 78, which does not exist,
    // yields 0xFFFFFFFF.
    first[8] |= 0x10;
    Put32(first, 32, 5);
    record.Curves(1);
    EXPECT_EQ(Make(record, {first})->GetCurveParameter(), 5u);
    first[8] |= 0x20;
    Put32(first, 32, 77);
    EXPECT_EQ(Make(record, {first})->GetCurveParameter(), 12u);
    Put32(first, 32, 78);
    EXPECT_EQ(Make(record, {first})->GetCurveParameter(), 0xFFFFFFFFu);
}

TEST_F(GraphControlTest, DataChangesArePostedAndDoNotReachADeadGraph)
{
    auto graph = MakeTime(2);
    graph->ElementsScreenShown();
    block->StartStop(true);
    // The sample reaches the graph as a posted command and not as a direct call, so at least one
    // command is waiting here and has to be run.
    block->RunQueuedJobs(); // a sample: the block tells its viewers
    EXPECT_GE(CGUICommandHandler::Instance().GetNumberOfCommands(), 1u);
    CGUICommandHandler::Instance().Execute();

    EXPECT_EQ(block->LiveViewerCount(), 1u);
    graph->PostDataChanged();
    graph->PostResetView();
    EXPECT_EQ(CGUICommandHandler::Instance().GetNumberOfCommands(), 2u);
    // The destructor has to sign off from the block, which knew one viewer until now. The two
    // commands posted above stay in the queue and outlive the graph they were meant for.
    graph.reset();
    EXPECT_EQ(block->LiveViewerCount(), 0u) << "the dead graph is still told of new samples";
    // Starting again takes another sample. With no viewer left it posts nothing, so the queue
    // still holds the two old commands, and running those must not touch the destroyed graph.
    block->StartStop(false);
    block->StartStop(true);
    block->RunQueuedJobs(); // a sample that no graph hears of
    // The two posted for the dead graph run without it (the sanitizers see any use of it).
    EXPECT_EQ(CGUICommandHandler::Instance().GetNumberOfCommands(), 2u);
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(CGUICommandHandler::Instance().GetNumberOfCommands(), 0u);
}

TEST_F(GraphControlTest, TheFirstSampleScrollsTheTimeAxisToTheStart)
{
    auto graph = MakeTime(1);
    graph->ElementsScreenShown();
    block->StartStop(true);
    block->RunQueuedJobs();
    CGUICommandHandler::Instance().Execute();
    // Starting the block took one sample and index 0 is the newest, so both checks refer to the
    // same time. The value behind an end time button has to follow the range that this first
    // sample set.
    ASSERT_EQ(block->GetTimeSource(false).GetCount(), 1u);
    // The range now ends at (or beyond) the newest sample time.
    EXPECT_GE(graph->GetXAxis()->GetEnd(), block->GetTimeSource(false).GetValue(0));
    EXPECT_EQ(graph->GetEndTimeHolder()->AsUInt64(),
              static_cast<std::uint64_t>(static_cast<std::int64_t>(graph->GetXAxis()->GetEnd())));
}

// The clock set back ten minutes a minute after the start: the ring then holds samples taken
// before the step with later times than those taken since. An autoscrolled graph ends at the
// newest sample and shows the samples since the step, at every frame, not only once the clock
// has passed the ring's oldest sample again.
TEST_F(GraphControlTest, AutoscrollFollowsTheNewestSampleAcrossAStepBackOfTheClock)
{
    ScopedMeasuringGraphics graphics;
    // The ring has to be large enough for the 60 samples before the step to stay in it beside the
    // 20 after it. With the usual ten they would soon be overwritten and the mixed order of times
    // would be gone.
    definition.samples = 600;
    block = std::make_unique<GraphBlock>(host, definition, 0, false);
    // The assignment destroyed the fixture's first block, so the runtime must be pointed at the
    // new one before a graph looks it up.
    runtime.blocks[7] = block.get();
    constexpr std::int64_t Start = 1'700'000'000'000;
    clock.SetRealtimeNs(Start * 1'000'000);
    auto graph = MakeTime(1);
    graph->ElementsScreenShown();
    block->StartStop(true);
    block->RunQueuedJobs();
    // One second of operation in the order of the program: the clock moves, the block takes its
    // sample, the posted messages reach the graph, and a frame is drawn.
    auto sample = [&] {
        clock.AdvanceMs(1000);
        block->HandleJob(GraphBlock::TimeOut);
        CGUICommandHandler::Instance().Execute();
        graph->DoDraw();
    };
    for (int i = 1; i < 60; ++i)
        sample();
    const GraphDataSource& times = block->GetTimeSource(false);
    ASSERT_EQ(times.GetCount(), 60u);
    const double beforeStep = times.GetValue(0);
    const double span = graph->GetXAxis()->GetEnd() - graph->GetXAxis()->GetStart();
    ASSERT_GT(span, 0);

    // Ten minutes back from the time of the last sample, 59 seconds after the start. The first new
    // sample lies 540 seconds before the start and the twentieth 521 seconds before it, so the new
    // times stay below the old ones throughout the loop.
    clock.SetRealtimeNs((Start + 59'000 - 600'000) * 1'000'000);
    std::vector<double> since;
    for (int i = 0; i < 20; ++i) {
        sample();
        since.push_back(times.GetValue(0));
        const double newest = times.GetValue(0);
        ASSERT_LT(newest, beforeStep);
        const double start = graph->GetXAxis()->GetStart();
        const double end = graph->GetXAxis()->GetEnd();
        SCOPED_TRACE(i);
        // The step may move the range but not stretch it to cover both groups of samples.
        EXPECT_NEAR(end - start, span, 1e-6);
        EXPECT_GE(end, newest);
        EXPECT_LE(end - newest, span * 0.5) << "the newest sample is on the right, not the left";
        // Twenty samples a second apart fit easily into the minute shown, so the first one after
        // the step must not have left the range on the left.
        EXPECT_LE(start, since.front()) << "every sample since the step is in the range";
    }
    graph->ElementsScreenHidden();
}

// The range of an autoscrolled graph follows from the samples its block holds, not from when
// its frames are drawn: built before or after the first sample, drawn after every sample, only
// at the end, or between a sample and the command that tells the graph of it. A newest sample
// exactly at the range's end moves the range on, so that it stands a right margin before the
// end, and the frames after it keep it there.
struct FrameMoments
{
    // The first flag decides whether the graph hears of the first sample by a message or finds it
    // already in the block. The second adds a frame after each sample, and the third lets a frame
    // be drawn while the block's message is still waiting.
    bool builtBeforeTheFirstSample, drawnAfterEverySample, drawnBeforeTheCommand;
};

class GraphControlFramesTest : public GraphControlTest,
                               public ::testing::WithParamInterface<FrameMoments>
{
};

TEST_P(GraphControlFramesTest, TheAutoscrolledRangeIsTheSameWheneverTheFramesAreDrawn)
{
    const FrameMoments c = GetParam();
    ScopedMeasuringGraphics graphics;
    constexpr std::int64_t Start = 1'709'634'000'000; // a minute's span, samples once a second
    clock.SetRealtimeNs(Start * 1'000'000);
    // A quarter of the 60-second span is 15 seconds, the distance expected between the newest
    // sample and the right end.
    record.bytes[9] = 25; // a right margin of a quarter of the span
    std::unique_ptr<GraphControl> graph;
    const auto build = [&] {
        graph = MakeTime(1);
        graph->ElementsScreenShown();
    };
    // With the flag set, the first draw sees the new sample in the block although the graph has
    // not been told of it yet. The command and the second draw after it must not move the range
    // once more.
    const auto frame = [&] {
        if (c.drawnBeforeTheCommand)
            graph->DoDraw();
        CGUICommandHandler::Instance().Execute();
        graph->DoDraw();
    };
    if (c.builtBeforeTheFirstSample)
        build();
    block->StartStop(true);
    block->RunQueuedJobs();
    if (!c.builtBeforeTheFirstSample)
        build();
    frame();
    // Two samples inside the range, then the newest exactly at its end.
    for (const std::int64_t second : {45, 46, 60}) {
        // The clock is set to fixed seconds, not advanced by a step, so the newest sample lies
        // exactly 60000 ms after the first and falls on the end of the range.
        clock.SetRealtimeNs((Start + second * 1000) * 1'000'000);
        block->HandleJob(GraphBlock::TimeOut);
        if (c.drawnAfterEverySample)
            frame();
    }
    // The first of these frames brings the range up to date in the cases that did not draw before.
    // The second shows that a further frame without new data leaves it where it is.
    frame();
    frame();
    const GraphDataSource& times = block->GetTimeSource(false);
    ASSERT_EQ(times.GetCount(), 4u);
    const double newest = times.GetValue(0);
    ASSERT_DOUBLE_EQ(60'000, newest - times.GetValue(3));
    // The end is the newest time plus the 15000 ms margin, and the start is 60000 ms before that,
    // which is newest - 45000.
    EXPECT_DOUBLE_EQ(newest + 15'000, graph->GetXAxis()->GetEnd());
    EXPECT_DOUBLE_EQ(newest - 45'000, graph->GetXAxis()->GetStart());
    graph->ElementsScreenHidden();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GraphControlFramesTest,
    ::testing::Values(FrameMoments{false, true, false}, FrameMoments{false, false, false},
                      FrameMoments{false, true, true}, FrameMoments{true, true, false},
                      FrameMoments{true, false, false}, FrameMoments{true, true, true}));

TEST_F(GraphControlTest, RulerOperationsNeedARuler)
{
    // Without a ruler the ruler operations have nothing to move. They can be called all the same,
    // since buttons may send them to a graph of this kind.
    auto without = MakeTime(1);
    without->MoveRuler(0.5f);
    without->RulerToStart();
    EXPECT_EQ(without->GetRuler(), nullptr);

    record.bytes[200] = RulerSettings::Always;
    record.bytes[201] = 2;
    // Offset 192 holds the id of the tag that saves the ruler's time, and 0xFFFFFFFF stands for
    // none.
    Put32(record.bytes, 192, 0xFFFFFFFF);
    Put32(record.bytes, 196, 0xFFFFFFFF);
    auto with = MakeTime(1);
    ASSERT_NE(with->GetRuler(), nullptr);
    with->RulerToEnd();
    with->MoveRulerOneSample(0);

    // An id that is set but finds no tag counts as an error. It costs the graph its ruler, with
    // one message, while the graph itself is still built.
    Put32(record.bytes, 192, 4444); // a save-time tag that does not exist
    runtime.errors.clear();
    auto refused = MakeTime(1);
    EXPECT_EQ(refused->GetRuler(), nullptr);
    EXPECT_EQ(runtime.errors.size(), 1u);
}

TEST_F(GraphControlTest, DataArrayGraphObservesElementsWhileShown)
{
    Halyard::Test::ManualClock& c = clock;
    runtime.arrays.Add(300, 3);
    for (std::uint32_t k = 0; k < 3; ++k)
        runtime.AddTag<std::int16_t>(300 + k, static_cast<std::int16_t>(k));
    Record text;
    text.bytes[5] = 2;
    text.bytes[66] = 3;
    text.Curves(1);
    auto graph = Make(text, {Curve(0, 0xFF00FF00u)});
    ASSERT_NE(graph->GetDataArray(), nullptr);
    EXPECT_EQ(graph->GetCurvesMade(), 1u);
    // Array elements are observed only while the graph is on the screen, each by one subscription.
    // Hiding the graph takes them back, as the last check shows.
    graph->ElementsScreenShown();
    EXPECT_EQ(subscriptions.CountFor(&*runtime.tags[301]), 1u);
    // A changed element does not refresh the array right away. It is marked, and the refresh runs
    // when the period is over, so a burst of changes to many elements costs one refresh.
    graph->OnValueChanged(runtime.tags[301]->GetData());
    EXPECT_TRUE(graph->GetDataArray()->IsRefreshPending());
    c.AdvanceMs(GraphDataArray::RefreshPeriodMs);
    CGUITimer::Instance().Process();
    EXPECT_FALSE(graph->GetDataArray()->IsRefreshPending());
    graph->ElementsScreenHidden();
    EXPECT_EQ(subscriptions.CountFor(&*runtime.tags[301]), 0u);
}

TEST_F(GraphControlTest, BadRecordsGiveAGraphThatDrawsAsFarAsItCan)
{
    // The cases below run the public operations on records that contradict themselves. They have
    // no result of their own to compare: getting to the end without a crash is the test.
    ScopedMeasuringGraphics graphics;
    runtime.arrays.Add(300, 2);
    runtime.AddTag<double>(300, 1.0); // an element type no curve shows
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> record;
        std::vector<std::vector<std::uint8_t>> curves;
    };
    std::vector<Case> cases;
    cases.push_back({"all bits set", std::vector<std::uint8_t>(GraphItemRecord::Size, 0xFF), {}});
    cases.push_back({"all zero", std::vector<std::uint8_t>(GraphItemRecord::Size, 0), {}});
    // Seventeen bytes end inside the field at offset 16, of which only the first byte is there, so
    // reading a field must respect the real length of the record.
    cases.push_back({"short record", std::vector<std::uint8_t>(17, 0x5A), {}});
    Record fewer;
    fewer.Curves(5); // the count says five, one record follows
    cases.push_back({"fewer curves than counted", fewer.bytes, {Curve(1, 0xFF0000FFu)}});
    Record absurd;
    Put32(absurd.bytes, 0, 7);
    Put32(absurd.bytes, 16, 0xFFFFFFFF); // a span of 136 years
    absurd.bytes[9] = 250;               // a right margin of 250 %
    absurd.Curves(1);
    cases.push_back({"absurd span", absurd.bytes, {Curve(1, 0xFF0000FFu)}});
    Record missingLimit;
    Put32(missingLimit.bytes, 0, 7);
    missingLimit.bytes[33] = 0x01 | 0x04; // both limits are tags that do not exist
    missingLimit.Curves(1);
    cases.push_back({"missing limit tags", missingLimit.bytes, {Curve(1, 0xFF0000FFu)}});
    Record refused;
    refused.bytes[5] = 2;
    refused.Curves(1);
    cases.push_back({"array of doubles", refused.bytes, {Curve(0, 0xFF0000FFu)}});
    Record shortCurves;
    Put32(shortCurves.bytes, 0, 7);
    shortCurves.Curves(2);
    // The first curve record breaks off after three bytes and the second is empty.
    cases.push_back({"short curve records", shortCurves.bytes, {{1, 2, 3}, {}}});
    // The calls follow the life of a graph: shown, drawn, operated, menu opened, drawn with the
    // menu, hidden. Each graph is a local and so is destroyed with the menu in whatever state it
    // was left.
    for (const Case& c : cases) {
        runtime.errors.clear();
        GraphItemHead head;
        head.rect = CGUIRect(0, 0, 300, 200);
        head.itemId = 5;
        GraphControl bad(&root, &subscriptions, head, c.record, c.curves);
        bad.ElementsScreenShown();
        bad.DoDraw();
        bad.DoDraw();
        bad.Zoom(2, -1, -1);
        bad.ScrollToEnd();
        bad.DoButtonDown(50, 50);
        bad.DoDrag(10, 5, 60, 55);
        bad.DoClick(50, 50);
        bad.OnResetView();
        bad.ToggleMenu();
        bad.DoDraw();
        bad.ElementsScreenHidden();
        SUCCEED() << c.what;
    }
    // The refused array and the missing limits were reported.
    runtime.errors.clear();
    GraphItemHead head;
    head.rect = CGUIRect(0, 0, 300, 200);
    GraphControl array(&root, &subscriptions, head, refused.bytes, {Curve(0, 0xFF0000FFu)});
    EXPECT_EQ(array.GetDataArray(), nullptr);
    EXPECT_EQ(runtime.errors, (std::vector<std::string>{"Graph data array not found"}));
    runtime.errors.clear();
    GraphControl limits(&root, &subscriptions, head, missingLimit.bytes, {Curve(1, 0xFF0000FFu)});
    EXPECT_EQ(runtime.errors.size(), 2u);
}

TEST_F(GraphControlTest, ARebuiltScreenKeepsItsGraphsInstanceAndMask)
{
    GraphItemHead head;
    head.rect = CGUIRect(0, 0, 400, 300);
    head.itemId = 61;
    // Screen and item id together identify a graph across rebuilds, so both are set here. The
    // neighbour further down differs in the item id only.
    head.screenId = 12;
    record.Curves(1);
    std::uint16_t first = 0;
    {
        GraphControl graph(&root, &subscriptions, head, record.bytes, {Curve(1, 0xFF0000FFu)});
        first = graph.GetInstance();
        graph.ToggleMenu();
        // The operator hides the only curve, and closing the menu stores the mask with bit 0
        // cleared under the graph's number.
        graph.GetMenu()->GetRows()[0]->DoClick(0, 0);
        graph.CloseMenu();
        EXPECT_EQ(runtime.masks[first] & 1, 0);
        // A second graph of that screen and id while the first lives: its own number.
        GraphControl twin(&root, &subscriptions, head, record.bytes, {Curve(1, 0xFF0000FFu)});
        EXPECT_NE(twin.GetInstance(), first);
    }
    GraphItemHead other = head;
    other.itemId = 62;
    GraphControl neighbour(&root, &subscriptions, other, record.bytes, {Curve(1, 0xFF0000FFu)});
    EXPECT_NE(neighbour.GetInstance(), first);
    // The screen is built again: the graph takes its number and the operator's mask back.
    GraphControl again(&root, &subscriptions, head, record.bytes, {Curve(1, 0xFF0000FFu)});
    // Both earlier owners are gone, so the number is free again. The stored mask comes back with
    // it, and the curve stays hidden.
    EXPECT_EQ(again.GetInstance(), first);
    EXPECT_EQ(again.CountVisibleCurves(), 0u);
}

TEST_F(GraphControlTest, DraggingTheRulerMovesItsTimeIntoTheValueAndTheTag)
{
    ScopedMeasuringGraphics graphics;
    Halyard::Test::ScopedTimeZone zone("UTC");
    // The ruler writes its time into this tag as text, using the format from text 900, so the tag
    // has to be a string with room for it.
    runtime.tags[90] = Tag::Value::CreateString("", 32);
    Tag::Value& saved = *runtime.tags[90];
    runtime.texts[900] = "hh:mm:ss";
    Put32(record.bytes, 12, 900);
    record.bytes[200] = RulerSettings::Always;
    record.bytes[201] = 2;
    Put32(record.bytes, 192, 90);
    Put32(record.bytes, 196, 0xFFFFFFFF);
    constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
    clock.SetRealtimeNs((Noon - UnixOffsetMs) * 1'000'000);
    auto graph = MakeTime(1);
    ASSERT_NE(graph->GetRuler(), nullptr);
    graph->ElementsScreenShown();
    block->StartStop(true);
    block->RunQueuedJobs();
    for (int i = 1; i < 8; ++i) {
        clock.AdvanceMs(1000);
        block->HandleJob(GraphBlock::TimeOut);
    }
    CGUICommandHandler::Instance().Execute();
    // The ruler goes to the newest sample before the drawing. The two frames then fit the layout,
    // which has to be final before the ruler's time is turned into a screen position.
    graph->RulerToEnd();
    ASSERT_TRUE(graph->DoDraw());
    ASSERT_TRUE(graph->DoDraw());
    GraphRuler& ruler = *graph->GetRuler();
    const double before = ruler.GetPosition();
    // The press has to hit the ruler itself, so its X is worked out from the ruler's time through
    // the scale of the axis. Anywhere else the same movement would drag the plot.
    const float x = static_cast<float>(graph->GetXAxis()->GetScale().ValueToScreen(before, false));
    const CGUIRect plot = graph->GetPlotRect();
    const float y = (plot.GetY1() + plot.GetY2()) / 2;
    ASSERT_TRUE(graph->DoButtonDown(x, y));
    ASSERT_TRUE(ruler.IsPressed());
    // A quarter of the plot's width to the left is a quarter of the 60 seconds shown, 15 seconds.
    // From 12:00:07 that leads to 11:59:52, the text expected in the tag.
    graph->DoDrag(-plot.GetWidth() / 4, 0, x - plot.GetWidth() / 4, y);
    graph->DoClick(x - plot.GetWidth() / 4, y);
    EXPECT_FALSE(ruler.IsPressed());
    EXPECT_LT(ruler.GetPosition(), before);
    // The value behind the ruler time button holds the same time, cut to whole milliseconds.
    EXPECT_EQ(graph->GetRulerTimeHolder()->AsUInt64(),
              static_cast<std::uint64_t>(static_cast<std::int64_t>(ruler.GetPosition())));
    // A quarter of the minute shown back from the newest sample (12:00:07).
    EXPECT_EQ(saved.ToText(), "11:59:52");
    graph->ElementsScreenHidden();
}

// A ruler time button follows the ruler wherever it is moved, also by the snap to a sample that
// ends a drag (no drag step or redraw comes after it).
TEST_F(GraphControlTest, TheRulerTimeButtonFollowsEveryRulerMove)
{
    ScopedMeasuringGraphics graphics;
    record.bytes[200] = RulerSettings::Always;
    Put32(record.bytes, 192, 0xFFFFFFFF);
    Put32(record.bytes, 196, 0xFFFFFFFF);
    auto graph = MakeTime(1);
    ASSERT_NE(graph->GetRuler(), nullptr);
    FakeGraphButton button;
    // Code 3074 binds the button to the ruler time. The graph exists already, so this happens at
    // once.
    GraphControl::RegisterCommandButton(42, 0, button, 3074);
    graph->ElementsScreenShown();
    block->StartStop(true);
    block->RunQueuedJobs();
    for (int i = 1; i < 5; ++i) {
        clock.AdvanceMs(1000);
        block->HandleJob(GraphBlock::TimeOut);
    }
    CGUICommandHandler::Instance().Execute();
    GraphRuler& ruler = *graph->GetRuler();
    // The position is set directly, with no drag step or frame that could pass it on. The list is
    // cleared for each move, so its last entry must come from this one. The 0.0 checks that a zero
    // time is shown like the others.
    for (const double time : {1000.0, 2500.0, 0.0}) {
        button.shown.clear();
        ruler.SetPosition(time);
        ASSERT_FALSE(button.shown.empty()) << time;
        EXPECT_EQ(button.shown.back(), static_cast<std::uint64_t>(time));
    }
    graph->ElementsScreenHidden();
}

// Records the plain text calls too, with the colour in force.
class TextRecordingGraphics final : public Halyard::Test::RecordingGraphicsAdaptor
{
public:
    // The position is left out and the colour at the time of the call is added, so an entry can be
    // searched for the text colour.
    void Text(float, float, const std::string& text) override
    {
        calls.push_back("Text '" + text + "' " + Hex(colour));
    }
};

// The open menu on a kit root, as the program shows it: touches come through the kit's event
// dispatch and the tree is drawn as the root draws it.
class GraphMenuOnScreenTest : public GraphControlTest
{
protected:
    // The colour at offset 28 is the one the menu fills its background with. Replacing the graph
    // destroys the one before it, so a menu pointer from an earlier call is no longer valid.
    GraphMenu* Open(std::uint32_t borderColour)
    {
        Put32(record.bytes, 28, borderColour);
        record.Curves(2);
        // The parent is the kit's root and not the fixture's plain container, so that touches can
        // travel from the root down to the menu.
        graph = Make(record, {Curve(1, 0xFF2040D0u), Curve(2, 0xFFE08020u)},
                     CGUIRect(0, 0, 400, 300), 42, &screen);
        graph->ToggleMenu();
        return graph->GetMenu();
    }
    // Both events go in at the root and the kit decides who gets them. That is the point here,
    // where other tests call the handlers of a row or the graph directly.
    void Tap(float x, float y)
    {
        screen.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
        screen.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, GUIModifier::LeftButton, 0));
    }

    GraphMenuOnScreenTest() { Rnd::GraphicsFacade::Init(graphics); }
    // The graph and its menu go first, while the graphics are still in place; only then is the
    // facade shut down.
    ~GraphMenuOnScreenTest() override
    {
        graph.reset();
        Rnd::GraphicsFacade::Exit();
    }

    std::shared_ptr<TextRecordingGraphics> graphics = std::make_shared<TextRecordingGraphics>();
    CGUI screen{0, 0, 1000, 800};
    std::unique_ptr<GraphControl> graph;
};

// Rows keep the height of their font size even when the font's metrics are not known yet (the
// recording adaptor answers a line height of 0), and a tap in the menu beside the rows stays in
// the menu instead of reaching the graph beneath, which would close it.
TEST_F(GraphMenuOnScreenTest, TapsThroughTheDispatchSwitchRowsAndStayInTheMenu)
{
    GraphMenu* menu = Open(0xFF000000u);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetRows().size(), 2u);
    // The list is 60 % of the 180 pixel menu, 108 high. Two rows would allow 54 each, and the
    // limit cuts that to 20.
    ASSERT_EQ(menu->GetRowFontSize(), 20u);
    const CGUIRect list = menu->GetCurveList()->GetAbsRect();
    EXPECT_GE(menu->GetRows()[0]->GetHeight(), 20.0f);

    // Rows are at least 20 high, so 10 falls in the first and 30 in the second. The mask goes from
    // 0b11 to 0b01, then to 0b00, stays there for the tap below the rows, and gets bit 1 back from
    // the last one.
    const struct
    {
        const char* where;
        float dy;
        std::uint32_t mask;
    } taps[] = {{"second row", 30, 0b01u},
                {"first row", 10, 0b00u},
                {"below the rows", 100, 0b00u},
                {"second row again", 30, 0b10u}};
    for (const auto& tap : taps) {
        Tap(list.GetX1() + 100, list.GetY1() + tap.dy);
        EXPECT_EQ(graph->ActiveCurveMask() & 0b11u, tap.mask) << tap.where;
        EXPECT_FALSE(graph->GetMenuTimer().IsRunning()) << tap.where << " reached the graph";
        EXPECT_EQ(graph->GetMenu(), menu) << tap.where;
    }
    // Beside the list, below the (absent) buttons.
    Tap(menu->GetAbsRect().GetX1() + 3, menu->GetAbsRect().GetY2() - 3);
    EXPECT_FALSE(graph->GetMenuTimer().IsRunning()) << "the menu let a tap through";
}

// The menu's background lies beneath its list and buttons, and the rows' names stay readable on
// it whatever its colour.
TEST_F(GraphMenuOnScreenTest, TheBackgroundIsDrawnBeneathTheRows)
{
    // The text colour follows the background: white on black and black on light grey.
    const struct
    {
        std::uint32_t background;
        std::string shownText;
    } cases[] = {{0xFF000000u, "ffffffff"}, {0xFFF0F0F0u, "ff000000"}};
    for (const auto& c : cases) {
        GraphMenu* menu = Open(c.background);
        ASSERT_NE(menu, nullptr);
        graphics->calls.clear();
        Halyard::Test::DrawKitTree(*menu, menu->GetAbsRect());
        const auto& calls = graphics->calls;
        // A call is taken as background if it fills exactly the menu's rectangle. The colour is
        // not compared, as the entry only has to begin with this text.
        const std::string fill =
            "FilledRect " + Halyard::Test::RecordingGraphicsAdaptor::Coords(
                                {menu->GetAbsRect().GetX1(), menu->GetAbsRect().GetY1(),
                                 menu->GetAbsRect().GetX2(), menu->GetAbsRect().GetY2()});
        std::vector<std::size_t> fills, swatches;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind(fill, 0) == 0)
                fills.push_back(i);
            // The swatch of the first row is found by the colour of the first curve, 0xFF2040D0,
            // in a filled rectangle.
            if (calls[i].find("ff2040d0") != std::string::npos &&
                calls[i].rfind("FilledRect", 0) == 0)
                swatches.push_back(i);
        }
        ASSERT_FALSE(fills.empty()) << "no background";
        ASSERT_FALSE(swatches.empty()) << "no row";
        // Later calls paint over earlier ones, so even the last background fill has to come before
        // the first swatch.
        EXPECT_LT(fills.back(), swatches.front()) << "the background covers the rows";
        const auto texts = graphics->Matching("Text");
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.front().find(c.shownText), std::string::npos) << texts.front();
        graph.reset();
    }
}

// The menu's button row: which buttons the flag bits give, what each runs, where the row lies.
class GraphMenuButtonsTest : public GraphControlTest
{
protected:
    // A 640 x 400 graph: the menu is 300 x 180, its list (15, 9) to (285, 117).
    GraphMenu* Open(std::uint8_t flags, std::uint8_t sourceKind = 0)
    {
        // Byte 5 selects a live block or the archive viewer, and byte 6 holds one bit per button.
        // Calling this again replaces the graph, and the pointers to the earlier menu and its
        // buttons are lost with it.
        record.bytes[5] = sourceKind;
        record.bytes[6] = flags;
        record.Curves(1);
        graph = Make(record, {Curve(1, 0xFF0000FFu)}, CGUIRect(0, 0, 640, 400));
        graph->ToggleMenu();
        return graph->GetMenu();
    }
    // What the buttons run when released, in row order.
    std::vector<std::string> Pressed(GraphMenu& menu)
    {
        // The log is emptied first, so the result holds only what these buttons ran, in the order
        // of the row.
        services.log.clear();
        for (Controls::Button* button : menu.GetButtons())
            button->RunAction(true);
        return services.log;
    }

    Halyard::Test::FakeControlServices services;
    std::unique_ptr<GraphControl> graph;
};

TEST_F(GraphMenuButtonsTest, FlagBitsGiveTheButtonsAndTheArchiveModeTheirFunctions)
{
    struct Case
    {
        const char* name;
        std::uint8_t flags;
        std::uint8_t sourceKind;
        std::vector<std::string> runs;
    };
    // Parameter 1 is the graph block (7) or the graph's item number (42).
    const Case cases[] = {
        {"none", 0x00, 0, {}},
        {"live block",
         0x3F,
         0,
         {"sf 3099 7  0 1 65535", "sf 3084 7  0 1 65535", "sf 3092 7  0 1 65535",
          "sf 3083 42  0 1 65535", "sf 3082 42  0 1 65535", "sf 3100 42  0 1 65535"}},
        {"archive viewer", 0x06, 1, {"sf 3096 7  0 1 65535", "sf 3098 7  0 1 65535"}},
        {"bits 6 and 7 make no button", 0xC1, 0, {"sf 3099 7  0 1 65535"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphMenu* menu = Open(c.flags, c.sourceKind);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(c.runs, Pressed(*menu));
        graph->CloseMenu();
    }
}

TEST_F(GraphMenuButtonsTest, TheRowIsCentredBelowTheListAndANarrowOneFitsIt)
{
    // Flags 0x41: two slots, the start/stop button in the left one, the right one empty. The
    // side is 180 - 9 (margin) - (117 + 2) = 52.
    GraphMenu* menu = Open(0x41);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetButtons().size(), 1u);
    // Two slots of 52 and the gap are centred on 150, the middle of the 300 wide menu. The left
    // slot runs from 97 to 149, and it keeps that place although the right one is empty.
    const float row = 2 * 52 + GraphMenu::ButtonGap;
    EXPECT_EQ(menu->ButtonRowRect(), CGUIRect(150 - row / 2, 121, 150 + row / 2, 173));
    EXPECT_EQ(menu->GetButtons()[0]->GetRelRect(), CGUIRect(97, 121, 149, 173));

    // Six buttons of 52 would be 322 wide: they shrink to fill the 270 of the list exactly.
    menu = Open(0x3F);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetButtons().size(), 6u);
    EXPECT_FLOAT_EQ(menu->ButtonRowRect().GetX1(), 15);
    EXPECT_FLOAT_EQ(menu->ButtonRowRect().GetX2(), 285);
    const float side = (270 - 5 * GraphMenu::ButtonGap) / 6;
    for (std::size_t i = 0; i < 6; ++i) {
        const CGUIRect rect = menu->GetButtons()[i]->GetRelRect();
        SCOPED_TRACE(i);
        // Head corners are whole pixels, the fractions cut off.
        EXPECT_FLOAT_EQ(rect.GetX1(), std::trunc(15 + i * (side + GraphMenu::ButtonGap)));
        EXPECT_LE(rect.GetX2(), 285);
        // The height is cut off in the same way: 121 + 43.3 ends at 164, which leaves 43 pixels.
        EXPECT_FLOAT_EQ(rect.GetY2() - rect.GetY1(), std::trunc(121 + side) - 121);
    }
}

TEST_F(GraphMenuButtonsTest, TheStartStopImageFollowsTheBlocksRunningState)
{
    GraphMenu* menu = Open(0x01);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetButtons().size(), 1u);
    Controls::Button* button = menu->GetButtons()[0];
    EXPECT_EQ(button->GetStateCount(), 2u);
    EXPECT_EQ(button->GetCurrentState(), 0u);
    // The button watches the block's running state. The change is handed to it directly here, once
    // to running and once back, so the image is shown to follow in both directions.
    Tag::Value& running = block->RunningStateTag();
    running.Set(std::uint8_t{1});
    button->OnValueChanged(running.GetData());
    EXPECT_EQ(button->GetCurrentState(), 1u);
    running.Set(std::uint8_t{0});
    button->OnValueChanged(running.GetData());
    EXPECT_EQ(button->GetCurrentState(), 0u);
}
