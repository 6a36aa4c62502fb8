// The trend graph control drawn by the OpenGL renderer in an offscreen window: the time graph
// over a block's samples with its indicator running and stopped, the text-axis graph over array
// tags, the XY graph, and a graph whose curve the menu hid.
//
// Golden images are PNGs in tests/runtime/graphs/trend/golden/. After a deliberate change of
// the drawing, run this suite with HALYARD_REGENERATE_GOLDEN=1, look at every image, keep them.
#include <trend/GraphAxis.h>
#include <trend/GraphControl.h>
#include <trend/GraphMenu.h>

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>
#include <kit/GUIResourceManager.h>

#include <support/FakeGraphHost.h>
#include <support/FakeGraphRuntime.h>
#include <support/FakeSubscriptionHost.h>
#include <support/GoldenImage.h>
#include <support/HiddenWindow.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>

#include <graphs/GraphBlock.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using namespace Graphs;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kTolerance = 8;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
// 2026-12-19 12:00:00 UTC in milliseconds since 1601.
constexpr std::int64_t Noon = 13'442'155'200'000;

// The record stores numbers with the low byte first, whatever the byte order of the machine:
// 0xFF404040 becomes 40 40 40 FF. Nothing checks the length, so the caller keeps offset + 4 within
// the vector.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The record shared by the three kinds of graph. The options are added to the input and menu bits
// of byte 4, and together with the source in byte 5 they select the variant. Each test then fills
// in its id, curve count and what else it needs.
std::vector<std::uint8_t> BaseRecord(std::uint8_t options, std::uint8_t source)
{
    // The vector starts zeroed, so a field not written below reads as 0, including the curve count
    // in byte 10 that each test has to set.
    std::vector<std::uint8_t> r(GraphItemRecord::Size, 0);
    r[4] = static_cast<std::uint8_t>(0x08 | 0x04 | options);
    r[5] = source;
    r[8] = 0x01;
    Put32(r, 16, 10); // ten seconds
    Put32(r, 20, 0xFFF8F8F0u);
    Put32(r, 24, 0xFF404040u);
    // These two bits make both limits of the left axis constants, so the values at 44 and 48 are
    // read as the floats 0 and 100 and not as tag ids.
    r[33] = 0x02 | 0x08;
    Put32(r, 44, std::bit_cast<std::uint32_t>(0.0f));
    Put32(r, 48, std::bit_cast<std::uint32_t>(100.0f));
    r[60] = 0x23; // axis line, ticks, labels
    r[62] = 0x23;
    r[63] = 0x01; // plain numbers
    Put32(r, 152, 0xFF2060C0u);
    Put32(r, 156, 0xFF000000u);
    r[172] = 0x03; // grids
    Put32(r, 184, 0xFFD0D0D0u);
    Put32(r, 188, 0xFFD0D0D0u);
    r[173] = 1;
    r[174] = 1;
    r[200] = 1; // no ruler
    return r;
}

std::vector<std::uint8_t> LongCurve(std::uint32_t series, std::uint32_t colour)
{
    std::vector<std::uint8_t> c(GraphItemRecord::LongCurveSize, 0);
    // For a graph on a block the series is a tag id. For one on arrays it is the position of the
    // array, 0 for the first one added.
    Put32(c, 0, series);
    Put32(c, 4, 0xFFFFFFFF); // no ruler-value tag
    c[8] = 0x01 | 0x02;      // line and markers
    c[10] = 2;               // line width
    c[11] = 1;               // marker style
    c[12] = 5;               // marker size
    c[13] = 255;             // alpha
    Put32(c, 16, colour);
    Put32(c, 20, colour);
    Put32(c, 24, colour);
    Put32(c, 28, 0xFFFFFFFF);
    return c;
}

class GraphControlGui : public ::testing::Test
{
protected:
    // The window is opened once for the suite and shared by its tests. If that fails, the
    // assertion in SetUp ends each test before its body and shows the window's error text.
    static void SetUpTestSuite() { s_Hidden.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { s_Hidden.Close(); }

    // The clock is declared first, since the scoped object that puts it in place refers to it. The
    // fixed zone keeps the time labels in the images independent of the machine.
    GraphControlGui() : scoped(clock), zone("UTC"), root(nullptr, 0, 0, kWidth, kHeight) {}

    void SetUp() override
    {
        ASSERT_TRUE(s_Hidden.window && s_Hidden.window->Surface()) << s_Hidden.error;
        model = std::make_unique<Rnd::RendererModelPlatform>(s_Hidden.window, Rnd::FrameSettings{},
                                                             true, false);
        gfx = model->Wrapper();
        ASSERT_NE(nullptr, gfx);
        auto& manager = CGUIResourceManager::Instance();
        // The golden images hold this font's glyphs at size 10, so the test needs the font file at
        // this path and another font would change the pictures.
        font = manager.RegisterFontResource("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10,
                                            FNT_NORMAL);
        manager.RequestFontResource(font);
        runtime.labelFont = font;
        runtime.texts[900] = "hh:mm:ss";
        // The window outlives the test, so the frame starts from plain white and not from what the
        // previous test drew.
        gfx->Clear(kWhite);
        GraphControl::ClearButtonRegistry();
    }
    void TearDown() override
    {
        // The font goes back while the model still exists. The pointer to the wrapper belongs to
        // the model and is cleared before the model is released.
        GraphControl::ClearButtonRegistry();
        CGUIResourceManager::Instance().FreeFontResource(font);
        gfx = nullptr;
        model.reset();
    }
    // Turns milliseconds since 1601 into the nanoseconds since 1970 that the clock takes: noon
    // becomes 1797681600000 ms, times a million.
    void SetNow(std::int64_t ms) { clock.SetRealtimeNs((ms - UnixOffsetMs) * 1'000'000); }

    // The default rectangle leaves a white border of 10 pixels in the 320 x 240 window. The graph
    // becomes a child of root, so the test has to let go of it before the fixture ends.
    std::unique_ptr<GraphControl> Make(const std::vector<std::uint8_t>& record,
                                       const std::vector<std::vector<std::uint8_t>>& curves,
                                       CGUIRect rect = CGUIRect(10, 10, 310, 230))
    {
        GraphItemHead head;
        head.rect = rect;
        head.itemId = 1;
        return std::make_unique<GraphControl>(&root, &subscriptions, head, record, curves);
    }
    void ExpectGolden(const std::string& name)
    {
        Halyard::Test::ExpectGoldenImage(gfx->ReadFrame(), TREND_GOLDEN_DIR, name, kTolerance);
    }

    static Halyard::Test::HiddenWindow s_Hidden;
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped;
    Halyard::Test::ScopedTimeZone zone;
    Halyard::Test::FakeGraphRuntime runtime;
    Halyard::Test::FakeGraphHost host;
    Halyard::Test::FakeSubscriptionHost subscriptions;
    CGUICompositeObject root;
    std::unique_ptr<Rnd::RendererModelPlatform> model;
    Rnd::OpenGLGraphicsWrapper* gfx = nullptr;
    FontResource_t font = 0;
};

Halyard::Test::HiddenWindow GraphControlGui::s_Hidden;

} // namespace

TEST_F(GraphControlGui, TimeGraphFollowsItsBlockWithTheIndicator)
{
    host.AddTag<float>(1, 20);
    host.AddTag<float>(2, 60);
    GraphBlockDefinition definition;
    definition.id = 3;
    definition.samples = 20;
    definition.period = 1;
    definition.tags = {{1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}};
    SetNow(Noon);
    GraphBlock block(host, definition, 0, false);
    // The graph looks its block up by the id at offset 0 while it is being built, so the block
    // must be entered here before Make runs.
    runtime.blocks[3] = &block;
    auto record = BaseRecord(0x10, 0);
    Put32(record, 0, 3);
    Put32(record, 12, 900);
    record[10] = 2;
    auto graph = Make(record, {LongCurve(1, 0xFFD02020u), LongCurve(2, 0xFF2080FFu)});
    // The graph is shown before sampling starts, so it is told of the samples as they arrive.
    graph->ElementsScreenShown();
    block.StartStop(true);
    block.RunQueuedJobs();
    // The start took the first sample; seven more follow at whole seconds after noon. One curve
    // climbs from 20 to 76 and the other falls from 60 to 25, so they cross just after the third
    // second and the picture shows which line is which.
    for (int i = 1; i < 8; ++i) {
        clock.AdvanceMs(1000);
        SetNow(Noon + 1000 * i);
        host.tags[1]->Set(static_cast<float>(20 + 8 * i));
        host.tags[2]->Set(static_cast<float>(60 - 5 * i));
        block.HandleJob(GraphBlock::TimeOut);
    }
    // The block's messages to its viewers wait in the command queue. Running it lets the graph
    // take in the new samples before it draws.
    CGUICommandHandler::Instance().Execute();
    ASSERT_TRUE(graph->DoDraw());
    ASSERT_TRUE(graph->DoDraw()); // the second turn draws with the fitted layout
    EXPECT_TRUE(graph->IsSourceRunning());
    // The end time value follows the visible range.
    EXPECT_EQ(graph->GetEndTimeHolder()->AsUInt64(),
              static_cast<std::uint64_t>(static_cast<std::int64_t>(graph->GetXAxis()->GetEnd())));
    ExpectGolden("graph_time_running");

    block.StartStop(false);
    // The second picture is drawn on the same surface, so the running indicator has to be wiped
    // out first. One draw is enough now because the layout is already fitted.
    gfx->Clear(kWhite);
    ASSERT_TRUE(graph->DoDraw());
    ExpectGolden("graph_time_stopped");
    graph->ElementsScreenHidden();
}

TEST_F(GraphControlGui, TextAxisGraphShowsArrayElementsAsBars)
{
    runtime.arrays.Add(500, 6);
    runtime.arrays.Add(600, 6);
    for (std::uint32_t k = 0; k < 6; ++k) {
        // The first array rises from 5 to 80 and the second falls from 90 to 30, both inside the
        // fixed range 0..100, so no bar is cut off.
        runtime.AddTag<std::int16_t>(500 + k, static_cast<std::int16_t>(15 * k + 5));
        runtime.AddTag<std::int16_t>(600 + k, static_cast<std::int16_t>(90 - 12 * k));
    }
    auto record = BaseRecord(0, 2);
    record[7] = 3; // bars
    record[10] = 2;
    record[66] = 3; // X is the element index
    auto graph = Make(record, {LongCurve(0, 0xFF30A030u), LongCurve(1, 0xFFE08020u)});
    // Stops the test if the arrays were not found; otherwise an empty plot would be compared and
    // the image difference would hide the cause.
    ASSERT_NE(graph->GetDataArray(), nullptr);
    ASSERT_TRUE(graph->DoDraw());
    ASSERT_TRUE(graph->DoDraw());
    ExpectGolden("graph_text_bars");
}

TEST_F(GraphControlGui, XYGraphPlotsOneArrayAgainstAnother)
{
    runtime.arrays.Add(700, 8); // x
    runtime.arrays.Add(800, 8); // y
    for (std::uint32_t k = 0; k < 8; ++k) {
        runtime.AddTag<float>(700 + k, static_cast<float>(k * 12));
        runtime.AddTag<float>(800 + k, static_cast<float>(50 + 40 * std::sin(k * 0.8)));
    }
    // Option 0x01 makes this an XY graph. Its X axis needs limits of its own, in byte 32 and the
    // floats at 36 and 40, laid out like those of the left axis.
    auto record = BaseRecord(0x01, 3);
    record[32] = 0x02 | 0x08;
    Put32(record, 36, std::bit_cast<std::uint32_t>(0.0f));
    Put32(record, 40, std::bit_cast<std::uint32_t>(100.0f));
    record[10] = 1;
    std::vector<std::uint8_t> curve(GraphItemRecord::ShortCurveSize, 0);
    // A short curve record names two series: X comes from position 0, the tags from 700, and Y
    // from position 1, the tags from 800. The sample count of 8 in byte 14 matches the length of
    // both arrays.
    Put32(curve, 0, 0);
    Put32(curve, 4, 1);
    curve[8] = 0x01 | 0x02;
    curve[10] = 2;
    curve[11] = 2;
    curve[12] = 6;
    curve[14] = 8; // samples
    Put32(curve, 16, 0xFF8020C0u);
    Put32(curve, 20, 0xFFFFFFFF);
    auto graph = Make(record, {curve});
    ASSERT_NE(graph->GetDataArray(), nullptr);
    ASSERT_TRUE(graph->DoDraw());
    ASSERT_TRUE(graph->DoDraw());
    ExpectGolden("graph_xy");
}

TEST_F(GraphControlGui, AMenuRowHidesItsCurve)
{
    runtime.arrays.Add(500, 6);
    runtime.arrays.Add(600, 6);
    for (std::uint32_t k = 0; k < 6; ++k) {
        runtime.AddTag<std::int16_t>(500 + k, static_cast<std::int16_t>(15 * k + 5));
        runtime.AddTag<std::int16_t>(600 + k, static_cast<std::int16_t>(90 - 12 * k));
    }
    auto record = BaseRecord(0, 2);
    record[10] = 2;
    record[66] = 3;
    auto graph = Make(record, {LongCurve(0, 0xFF30A030u), LongCurve(1, 0xFFE08020u)});
    // The menu is opened the way an operator does it. A press and a click one pixel away count as
    // a tap, and the menu appears when the delay has passed and the timers are processed.
    graph->DoButtonDown(100, 100);
    graph->DoClick(101, 100);
    clock.AdvanceMs(runtime.menuDelay);
    CGUITimer::Instance().Process();
    ASSERT_NE(graph->GetMenu(), nullptr);
    graph->GetMenu()->GetRows()[0]->DoClick(0, 0);
    // Closing the menu writes the changed mask to the application state. Bit 0 is cleared for the
    // first curve, which leaves 0b10, and the picture is taken without the menu in it.
    graph->CloseMenu();
    EXPECT_EQ(runtime.masks[graph->GetInstance()] & 0b11, 0b10);
    ASSERT_TRUE(graph->DoDraw());
    ASSERT_TRUE(graph->DoDraw());
    ExpectGolden("graph_menu_hid_curve");
}
