// What the trend graph and the bargraph build on: the chart area's touch handlers, the curve
// factories by kind, the scale ticks and the limit bindings.
#include "ControlFixture.h"
#include "support/FakeGraphCurves.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/GraphChartArea.h>
#include <controls/GraphCurveFactory.h>
#include <controls/LimitBindings.h>
#include <controls/ScaleTicks.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>

#include <memory>
#include <stdexcept>

using namespace Halyard::Test;
using Curves = FakeGraphCurves;

namespace {

// Runs the chart area, the curve factories, the tick painter and the limit bindings against fakes
// that write down what reaches them, so that a test compares whole call sequences and not just end
// states. The recording graph and the click-logging parent write to the same log, which is what
// makes the order between owner and parent visible. The fake curves keep their log and failure
// switches in static state that outlives a test, so the fixture resets them after each one. The
// limit tests instead look at whether a limit pointer owns or borrows its value and at how often
// the host counts a tag as attached.
class RecordingGraph final : public Controls::GraphChartOwnerAbs
{
public:
    explicit RecordingGraph(std::vector<std::string>& log) : m_Log(log) {}
    // Logs a closed menu as well, so a test can see that the area asked and that the menu state
    // was the owner's to judge.
    void RequestValueTextUpdate() override { m_Log.push_back(menuOpen ? "texts" : "no texts"); }
    void SetAutoScale(bool on) override { m_Log.push_back(on ? "auto scale" : "fixed scale"); }
    bool menuOpen = false;

private:
    std::vector<std::string>& m_Log;
};

class ClickLog final : public CGUICompositeObject
{
public:
    ClickLog(CGUICompositeObject* parent, std::vector<std::string>& log)
        : CGUICompositeObject(parent, 0, 0, 800, 480), m_Log(log)
    {}
    bool DoClick(eC_Value, eC_Value) override
    {
        m_Log.push_back("parent click");
        return true;
    }

private:
    std::vector<std::string>& m_Log;
};

class GraphPiecesTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // The chart areas hang on the root and were given the host, so they leave before the base
        // fixture is torn down.
        root.RemoveAllObjects();
        Curves::Log().clear();
        // A switch left on would make the factory calls of the next test return null or throw.
        Curves::NoMemory() = false;
        Curves::ConstructorThrows() = false;
        ControlTest::TearDown();
    }

    // Declared before the root, so it is constructed first and destroyed last: the root is gone
    // before the recording adaptor is.
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
};

} // namespace

TEST_F(GraphPiecesTest, AChartTapRestoresAutoScaleBeforeTheDefaultHandling)
{
    RecordingGraph graph(log);
    auto* parent = new ClickLog(&root, log);
    auto* area = new Controls::GraphChartArea(&host, parent, CGUIRect(0, 0, 300, 200), graph);
    area->SetTouchScrollEnabled(true);
    // A direct call reaches the area alone: the owner is told, but no parent click is logged,
    // because handing the tap on is the work of the event path used below.
    EXPECT_TRUE(area->DoClick(10, 10) == false); // a tap goes on to the parent
    EXPECT_EQ((std::vector<std::string>{"no texts", "auto scale"}), log);
    log.clear();
    // Press and release at the same point make one tap. The three log entries cover both events,
    // so the owner hears of it once, and before the parent does.
    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 10, 10, GUIModifier::LeftButton, 0));
    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, 10, 10, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"no texts", "auto scale", "parent click"}), log);
}

TEST_F(GraphPiecesTest, ChartDragsRefreshTheValueTextsOnlyWithTheMenuOpen)
{
    RecordingGraph graph(log);
    auto* area = new Controls::GraphChartArea(&host, &root, CGUIRect(0, 0, 300, 200), graph);
    area->SetTouchScrollEnabled(true);
    area->DoDrag(0, 3, 10, 13);
    graph.menuOpen = true;
    area->DoDrag(0, 3, 10, 16);
    // The area asks its owner on both drags; the first entry only records that the menu was closed
    // at that moment.
    EXPECT_EQ((std::vector<std::string>{"no texts", "texts"}), log);
    // Both drags count, whatever the menu state: 3 + 3 = 6.
    EXPECT_FLOAT_EQ(6, area->GetDragDistance());
}

TEST_F(GraphPiecesTest, TheDefaultFactoryMakesTheCurveOfTheKind)
{
    Controls::GraphFactoryDefaultOf<Curves> factory;
    Curves::PointList points(3);
    Curves::Values values{1, 2, 3, 4, &points};
    const Controls::PlotRect plot{10, 20, 310.7f, 140.2f};
    struct Case
    {
        uint8_t kind;
        const char* made;
    };
    // Kinds 1 and 2 make lines and 3 makes a bar; a number outside these falls back to the texture
    // and is passed on unchanged, so 255 logs "texture 255".
    const Case cases[] = {{0, "texture 0"}, {1, "line 1"},    {2, "line 2"},
                          {3, "bar 3"},     {4, "texture 4"}, {255, "texture 255"}};
    for (const Case& c : cases) {
        Curves::Log().clear();
        std::unique_ptr<Curves::Curve> curve(
            factory.CreateCurve(plot, c.kind, points, 3, 9, values));
        ASSERT_NE(nullptr, curve) << int(c.kind);
        // Comparing the whole log also proves that one call constructs one curve and nothing
        // besides.
        EXPECT_EQ(std::vector<std::string>{c.made}, Curves::Log()) << int(c.kind);
        // The curve gets the address of the caller's point list, not of a copy, so the list has to
        // outlive the curve's use of it.
        EXPECT_EQ(&points, curve->values.ruler);
        EXPECT_EQ(4, curve->values.d);
        if (auto* texture = dynamic_cast<Curves::Texture*>(curve.get())) {
            // The target size is the plot's extent cut to whole pixels, not rounded: 310.7 - 10 =
            // 300.7 gives 300, and 140.2 - 20 = 120.2 gives 120.
            EXPECT_EQ(300, texture->targetWidth);
            EXPECT_EQ(120, texture->targetHeight);
        }
        if (auto* bar = dynamic_cast<Curves::Bar*>(curve.get())) {
            EXPECT_EQ(9, bar->data);
        }
    }
}

TEST_F(GraphPiecesTest, KindTwoSizesTheSharedPointsAndKindOneLeavesThem)
{
    Controls::GraphFactoryDefaultOf<Curves> factory;
    Curves::PointList points(3);
    // Kind 1 runs first because kind 2 resizes the shared list: with the order swapped, the size
    // of 3 could no longer show that kind 1 left it alone.
    std::unique_ptr<Curves::Curve> one(factory.CreateCurve({}, 1, points, 500, 0, {}));
    EXPECT_EQ(3u, points.size());
    std::unique_ptr<Curves::Curve> two(factory.CreateCurve({}, 2, points, 500, 0, {}));
    EXPECT_EQ(500u, points.size());
    // The line also has a list of its own, sized to the same 500 points as the shared one.
    EXPECT_EQ(500u, dynamic_cast<Curves::Line&>(*two).own.size());
}

TEST_F(GraphPiecesTest, TheWebFactoryMakesThePlainCurveInPlaceOfTheTexture)
{
    Controls::GraphFactoryWebOf<Curves> factory;
    Curves::PointList points;
    // These are kinds for which the default factory makes a texture; the line below shows that
    // kind 1 gives a line here too.
    for (const uint8_t kind : {uint8_t{0}, uint8_t{4}, uint8_t{255}}) {
        Curves::Log().clear();
        std::unique_ptr<Curves::Curve> curve(
            factory.CreateCurve({0, 0, 300.7f, 120.2f}, kind, points, 0, 0, {}));
        EXPECT_NE(nullptr, dynamic_cast<Curves::Plain*>(curve.get()));
        EXPECT_EQ(std::vector<std::string>{"plain " + std::to_string(kind)}, Curves::Log());
    }
    std::unique_ptr<Curves::Curve> line(factory.CreateCurve({}, 1, points, 0, 0, {}));
    EXPECT_NE(nullptr, dynamic_cast<Curves::Line*>(line.get()));
}

TEST_F(GraphPiecesTest, NoMemoryGivesNoCurveAndAThrowingCurveIsFreed)
{
    Controls::GraphFactoryDefaultOf<Curves> factory;
    Curves::PointList points;
    Curves::NoMemory() = true;
    // One kind for each sort of curve, texture, line and bar, since each has its own allocation
    // that may fail.
    for (const uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{3}})
        EXPECT_EQ(nullptr, factory.CreateCurve({}, kind, points, 0, 0, {}));
    // An empty log means that no curve constructor was entered after the failed allocation.
    EXPECT_TRUE(Curves::Log().empty());
    Curves::NoMemory() = false;
    Curves::ConstructorThrows() = true;
    // The count runs on across tests, so only the difference is meaningful.
    const int frees = Curves::Curve::Frees();
    // When a constructor throws, the language frees the storage through the matching operator
    // delete before the exception reaches the caller, so the count rises by exactly one.
    EXPECT_THROW(factory.CreateCurve({}, 3, points, 0, 0, {}), std::runtime_error);
    EXPECT_EQ(frees + 1, Curves::Curve::Frees());
}

TEST_F(GraphPiecesTest, ScaleTicksByCountAndEdge)
{
    const CGUIRect bar(100, 50, 140, 250);
    struct Case
    {
        Controls::ScaleTickPainter::Edge edge;
        uint8_t count;
        std::vector<std::string> lines;
    };
    // The base line runs 10 px inside the named edge: left 100 + 10 = 110, right 140 - 10 = 130. A
    // count of n divides it into n parts with n + 1 ticks, so 2 parts over 50 to 250 give ticks at
    // 50, 150 and 250. The end ticks are 10 px long and the one between them 5. A count of 0
    // leaves the base line alone, with nothing to divide.
    const Case cases[] = {
        {Controls::ScaleTickPainter::Left,
         1,
         {"Line 110,50,110,250", "Line 110,50,100,50", "Line 110,250,100,250"}},
        {Controls::ScaleTickPainter::Left, 0, {"Line 110,50,110,250"}},
        {Controls::ScaleTickPainter::Right,
         2,
         {"Line 130,50,130,250", "Line 130,50,140,50", "Line 130,150,135,150",
          "Line 130,250,140,250"}},
        {Controls::ScaleTickPainter::Bottom,
         2,
         {"Line 100,240,140,240", "Line 100,240,100,250", "Line 120,240,120,245",
          "Line 140,240,140,250"}},
        {Controls::ScaleTickPainter::Top,
         1,
         {"Line 100,60,140,60", "Line 100,60,100,50", "Line 140,60,140,50"}},
    };
    for (const Case& c : cases) {
        graphics.adaptor->calls.clear();
        Controls::ScaleTickPainter(c.edge, c.count, 0xFF000000u).Draw(bar);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines)
            expected.push_back(line + " ff000000 w1"); // one pixel in the painter's colour
        // The order counts too: the base line first, then the ticks from the low coordinate to the
        // high one.
        EXPECT_EQ(expected, graphics.adaptor->calls) << int(c.edge) << " " << int(c.count);
    }
}

TEST_F(GraphPiecesTest, TheGuardRestoresTheDrawingState)
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    gfx.SetCliprect(CGUIRect(0, 0, 100, 100));
    gfx.SetAntialiasing(false);
    {
        // Takes the clip and antialiasing state here and puts it back when the inner block ends.
        // Both are changed inside the block, so a guard that restored just one would be noticed.
        Controls::GraphicsStateGuard guard;
        gfx.SetCliprect(CGUIRect(5, 5, 10, 10));
        gfx.SetAntialiasing(true);
    }
    CGUIRect clip;
    gfx.GetCliprect(clip);
    EXPECT_EQ(CGUIRect(0, 0, 100, 100), clip);
    EXPECT_FALSE(gfx.GetAntialiasing());
}

TEST_F(GraphPiecesTest, SwitchingLimitsDeletesOnlyOwnedConstants)
{
    Controls::ObjectControl bar(nullptr, &host);
    Tag::Value::OwnedPtr limit;
    Controls::SetBarLimit(bar, limit, Tag::Value::TypeUInt16, 65535, nullptr, false);
    ASSERT_TRUE(limit.IsOwned());
    EXPECT_EQ(65535, limit->AsInt64());
    // The integer constant is held as a 64-bit value although its type was given as UInt16, so
    // 65535 stays positive.
    EXPECT_EQ(Tag::Value::TypeInt64, limit->GetDataType());

    // With a tag given, the limit points at the tag itself and the constant 0 plays no part; the
    // bar is attached to the tag once.
    Controls::SetBarLimit(bar, limit, Tag::Value::TypeInt16, 0, TagAt(3), true);
    EXPECT_TRUE(limit.IsBorrowed());
    EXPECT_EQ(TagAt(3), limit.Get());
    EXPECT_EQ(1u, host.CountFor(TagAt(3)));

    // Going back to a constant gives up a borrowed pointer, so the tag must not be deleted along
    // with it.
    Controls::SetBarLimit(bar, limit, Tag::Value::TypeFloat, 2.5, nullptr, false);
    EXPECT_TRUE(limit.IsOwned());
    EXPECT_DOUBLE_EQ(2.5, limit->AsDouble());
    TagAt(3)->Set(int32_t{8}); // the tag lives on
    EXPECT_EQ(8, TagAt(3)->AsInt32());

    // The same 32 bits are read by the last flag: 0xFFFFFFFE is -2 as signed and 4294967294 as
    // unsigned. The flag before it makes the number a tag id instead.
    Controls::SetBarLimitFromId(bar, limit, 0xFFFFFFFEu, false, false);
    EXPECT_EQ(-2, limit->AsInt64());
    Controls::SetBarLimitFromId(bar, limit, 0xFFFFFFFEu, false, true);
    EXPECT_EQ(4294967294LL, limit->AsInt64());
    Controls::SetBarLimitFromId(bar, limit, static_cast<uint32_t>(IdOf(4)), true, false);
    EXPECT_EQ(TagAt(4), limit.Get());
    Controls::SetBarLimitFromFloat(bar, limit, 0, 1.25f, false);
    EXPECT_DOUBLE_EQ(1.25, limit->AsDouble());
}

TEST_F(GraphPiecesTest, BarLimitsFollowTheValuesLimitSettings)
{
    Controls::ObjectControl bar(nullptr, &host);
    // Replaces tag 1 by a short, because a limit of a short value binds to a value of the same
    // type; the pointer is fetched afterwards, as the cast needs the new object.
    Tag::ValueManager::Instance()->SetValue(FirstTag + 1, Tag::Value::Create<short>(0));
    auto* high = dynamic_cast<Tag::NumericValue<short>*>(TagAt(1));
    auto value = Tag::Value::Create<short>(0);
    auto* numeric = dynamic_cast<Tag::NumericValue<short>*>(value.Get());
    // One limit is a constant and the other a bound tag, so a single refresh has to yield both an
    // owned and a borrowed pointer.
    numeric->SetMinimum(-7);
    numeric->GetLimits().maximum.Bind(*high);
    Tag::Value::OwnedPtr minimum;
    Tag::Value::OwnedPtr maximum;
    Controls::RefreshBarLimits(bar, *value, minimum, maximum);
    EXPECT_TRUE(minimum.IsOwned());
    EXPECT_EQ(-7, minimum->AsInt64());
    EXPECT_EQ(high, maximum.Get());
    EXPECT_EQ(1u, host.CountFor(high));
}

TEST_F(GraphPiecesTest, AGaugeAttachesItsValueAndLimitTags)
{
    Controls::ObjectControl gauge(nullptr, &host);
    auto* value = dynamic_cast<Tag::NumericValue<int>*>(TagAt(0));
    value->GetLimits().minimum.Bind(*dynamic_cast<Tag::NumericValue<int>*>(TagAt(1)));
    EXPECT_EQ(TagAt(0), Controls::AttachGaugeValue(gauge, static_cast<uint32_t>(IdOf(0))));
    EXPECT_EQ(1u, host.CountFor(TagAt(0)));
    // Attaching the value also attaches the tag bound to its minimum, so that a change of the
    // limit can reach the gauge.
    EXPECT_EQ(1u, host.CountFor(TagAt(1)));
    EXPECT_EQ(nullptr, Controls::AttachGaugeValue(gauge, 5));

    Tag::Value::OwnedPtr limit;
    // 4e9 is above the signed 32-bit maximum of 2147483647 but fits the unsigned range, so a
    // detour through a signed int would show.
    Controls::SetGaugeLimit(gauge, limit, Controls::GaugeConstant::UInt32, 4e9, nullptr, false);
    EXPECT_EQ(4000000000u, limit->AsUInt32());
    Controls::SetGaugeLimit(gauge, limit, Controls::GaugeConstant::Float, 0.5, nullptr, false);
    EXPECT_FLOAT_EQ(0.5f, limit->AsFloat());
}

TEST_F(GraphPiecesTest, GaugeGeometryHelpers)
{
    // The larger margin is taken side by side, not from one set as a whole: 3 over 0, 5 over 1, 2
    // over 1, 8 over 4.
    EXPECT_EQ((Controls::Gauge::Margins{3, 5, 2, 8}),
              Controls::Gauge::MaxMargins({3, 1, 2, 8}, {0, 5, 1, 4}));
    std::array<uint8_t, 16> a{};
    std::array<uint8_t, 16> b{};
    EXPECT_TRUE(Controls::Gauge::SameRecord(a, b));
    // Changing the last byte shows that the comparison runs to the end of the record.
    b[15] = 1;
    EXPECT_FALSE(Controls::Gauge::SameRecord(a, b));
    EXPECT_FALSE(Controls::Gauge::AnyNegative({0, 1, 2, 3, 4, 5, 6}));
    // The negative value is last and above -1, so neither a scan that stops early nor a cut to
    // whole numbers would find it.
    EXPECT_TRUE(Controls::Gauge::AnyNegative({0, 1, 2, 3, 4, 5, -0.5f}));
}
