// The trend-graph pieces drawn by the OpenGL renderer in an offscreen window: every curve kind
// with markers, limit colouring through a render target, the ruler, axes with labels and grid,
// and millions of samples thinned to the plot's columns.
//
// Golden images are PNGs in tests/runtime/graphs/trend/golden/. After a deliberate change of
// the drawing, run this suite with HALYARD_REGENERATE_GOLDEN=1 (it passes and names the files
// it wrote), look at every image, and keep them.
#include <trend/AxisLabelFormat.h>
#include <trend/GraphCurve.h>
#include <trend/GraphRuler.h>
#include <trend/GraphTimeAxis.h>
#include <trend/GraphValueAxis.h>

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <render/RenderTarget.h>

#include <kit/GUIResourceManager.h>

#include <support/FakeSubscriptionHost.h>
#include <support/FakeTrendPieces.h>
#include <support/GoldenImage.h>
#include <support/HiddenWindow.h>
#include <support/ScopedTimeZone.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Graphs;
using Halyard::Test::FakeTrendSource;

// Draws curves, rulers and axes with the real renderer and judges the frame read back, by single
// pixels, by counts of coloured pixels and by golden images. One hidden window serves the whole
// suite, while a renderer and a font are set up anew for each test on a white frame. Curves are
// drawn through a Panel, which holds the two scales of one plot, over fake sources whose index 0
// is the newest sample. Pixel checks come before the golden comparison, so a wrong band or
// position is reported in plain terms. The sanitizer runtime looks this function up by name, hence
// the C linkage and default visibility.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver keeps allocations until exit
}

namespace {

// The golden images have this size, and the tolerance applies both to them and to the single-pixel
// checks. A change to any of the three affects the whole suite.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kTolerance = 8;
// Colours are written as alpha, red, green, blue.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00A000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The two scales of one plot: X over the sample times, values from 0 to 100.
struct Panel
{
    // The Y settings name just the side; the range of 0 to 100 comes from their defaults. On a
    // plot 100 pixels high, one unit of value is therefore one pixel.
    Panel(const CGUIRect& area, double xMaximum) : plot(area)
    {
        xSettings.side = AxisSide::X;
        xSettings.lower = ConstantLimit(0);
        xSettings.upper = ConstantLimit(static_cast<float>(xMaximum));
        ySettings.side = AxisSide::Left;
        x = std::make_unique<AxisScale>(xSettings, xRange, format);
        y = std::make_unique<AxisScale>(ySettings, yRange, format);
        x->SetPlotArea(plot);
        y->SetPlotArea(plot);
    }
    // The defaults describe a lone curve. Stacked curves and bars pass how many share the plot and
    // which of them this one is.
    bool Draw(GraphCurve& curve, std::uint32_t count = 1, std::uint32_t index = 0) const
    {
        return curve.Draw(count, index, plot, plot, plot, plot);
    }

    CGUIRect plot;
    AxisLabelFormatNumber format{0, ""};
    AxisSettings xSettings, ySettings;
    AxisRange xRange, yRange;
    // Declared last, so the scales are destroyed before the settings, ranges and format they were
    // built from.
    std::unique_ptr<AxisScale> x, y;
};

// The sine is mapped from -1..1 onto low..high. With phase 0, low 10 and high 60, the first value
// is the middle, 35. One wave takes about 10.5 samples.
FakeTrendSource Wave(std::size_t n, double phase, double low, double high)
{
    FakeTrendSource source;
    for (std::size_t i = 0; i < n; ++i)
        source.values.push_back(low + (high - low) * (0.5 + 0.5 * std::sin(phase + 0.6 * i)));
    return source;
}

class TrendGui : public ::testing::Test
{
protected:
    // The window is opened once, because the tests can share it; the renderer on top of it is
    // rebuilt in SetUp.
    static void SetUpTestSuite() { s_Hidden.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { s_Hidden.Close(); }

    void SetUp() override
    {
        // A machine without a usable display fails here with the window's own error text, before a
        // renderer is built on it.
        ASSERT_TRUE(s_Hidden.window && s_Hidden.window->Surface()) << s_Hidden.error;
        model = std::make_unique<Rnd::RendererModelPlatform>(s_Hidden.window, Rnd::FrameSettings{},
                                                             true, false);
        gfx = model->Wrapper();
        ASSERT_NE(nullptr, gfx);
        auto& manager = CGUIResourceManager::Instance();
        // The axis labels are drawn with this font at this size, so the "axes" image depends on
        // it.
        font = manager.RegisterFontResource("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11,
                                            FNT_NORMAL);
        manager.RequestFontResource(font);
        gfx->Clear(kWhite);
    }
    void TearDown() override
    {
        // The font is given back while the renderer still exists, and gfx is cleared first because
        // it points into the model.
        CGUIResourceManager::Instance().FreeFontResource(font);
        gfx = nullptr;
        model.reset();
    }

    uint32_t Pixel(int x, int y)
    {
        const CGUIImageData one =
            gfx->ReadFrame(CGUIRect(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(x + 1), static_cast<float>(y + 1)));
        // The alpha read from the frame does not matter here; it is forced to opaque so that the
        // result compares with the colour constants.
        return one.GetPixel(0, 0) | 0xFF000000u;
    }
    static bool Near(uint32_t a, uint32_t b) { return Halyard::Test::NearColour(a, b, kTolerance); }
    void ExpectGolden(const std::string& name)
    {
        Halyard::Test::ExpectGoldenImage(gfx->ReadFrame(), TREND_GOLDEN_DIR, name, kTolerance);
    }

    static Halyard::Test::HiddenWindow s_Hidden;
    std::unique_ptr<Rnd::RendererModelPlatform> model;
    Rnd::OpenGLGraphicsWrapper* gfx = nullptr;
    FontResource_t font = 0;
};

// Static, since the suite set-up runs without a test object.
Halyard::Test::HiddenWindow TrendGui::s_Hidden;

TEST_F(TrendGui, EveryCurveKindWithMarkers)
{
    FakeTrendSource times;
    // Twelve samples at 11 down to 0 ms, which just fill the X range of the first three panels.
    times.values = Halyard::Test::SampleTimes(11, 1, 12);
    FakeTrendSource a = Wave(12, 0, 10, 60), b = Wave(12, 2, 5, 30), c = Wave(12, 4, 20, 90);

    Panel linePanel(CGUIRect(10, 10, 150, 110), 11);
    GraphLineCurve line(0, *linePanel.x, *linePanel.y, times, a, nullptr);
    line.Configure(0, kRed, 0, 2, false, true, 100, true, CurveMarker::Circle, 7, 1, 255);
    GraphLineCurve crosses(0, *linePanel.x, *linePanel.y, times, c, nullptr);
    crosses.Configure(0, kBlue, 0, 1, false, true, 100, true, CurveMarker::Cross, 7, 2, 255);
    ASSERT_TRUE(linePanel.Draw(line));
    ASSERT_TRUE(linePanel.Draw(crosses));

    Panel areaPanel(CGUIRect(170, 10, 310, 110), 11);
    GraphAreaCurve area(1, nullptr, 12, *areaPanel.x, *areaPanel.y, times, a, nullptr);
    area.Configure(0, 0xFF80C0FFu, 0, 1, false, true, 100, true, CurveMarker::Square, 5, 1, 255);
    ASSERT_TRUE(areaPanel.Draw(area));

    Panel stackPanel(CGUIRect(10, 130, 150, 230), 11);
    // Both stacked curves work on this one vector of sums, with a place for each of the 12
    // samples. The order of drawing matters: index 0 goes first and index 1 builds on what it
    // left. The values reach at most 30 + 60 = 90, so the stack stays inside the scale.
    auto sums = std::make_shared<std::vector<double>>();
    GraphAreaCurve lower(2, sums, 12, *stackPanel.x, *stackPanel.y, times, b, nullptr);
    GraphAreaCurve upper(2, sums, 12, *stackPanel.x, *stackPanel.y, times, a, nullptr);
    lower.Configure(0, kGreen, 0, 1, false, true, 100, true, CurveMarker::Diamond, 7, 1, 255);
    upper.Configure(0, 0xFFFFA000u, 0, 1, false, true, 100, true, CurveMarker::Triangle, 7, 2, 255);
    ASSERT_TRUE(stackPanel.Draw(lower, 2, 0));
    ASSERT_TRUE(stackPanel.Draw(upper, 2, 1));

    // The range ends at 7 ms although the samples go on to 11, so the later bars fall outside the
    // plot. This gives every sample 140 / 7 = 20 pixels for its three bars.
    Panel barPanel(CGUIRect(170, 130, 310, 230), 7);
    GraphBarCurve bars1(3, *barPanel.x, *barPanel.y, times, a, nullptr);
    GraphBarCurve bars2(3, *barPanel.x, *barPanel.y, times, b, nullptr);
    GraphBarCurve bars3(3, *barPanel.x, *barPanel.y, times, c, nullptr);
    bars1.Configure(0, kRed, 0, 1, false, true, 100, false, 0, 0, 1, 255);
    bars2.Configure(0, kGreen, 0, 1, false, true, 100, false, 0, 0, 2, 255);
    bars3.Configure(0, kBlue, 0, 1, false, true, 100, true, CurveMarker::Plus, 7, 3, 255);
    ASSERT_TRUE(barPanel.Draw(bars1, 3, 0));
    ASSERT_TRUE(barPanel.Draw(bars2, 3, 1));
    ASSERT_TRUE(barPanel.Draw(bars3, 3, 2));
    ExpectGolden("curve_kinds");
}

TEST_F(TrendGui, LimitColouringThroughTheRenderTarget)
{
    FakeTrendSource times;
    times.values = Halyard::Test::SampleTimes(40, 1, 41);
    FakeTrendSource wave = Wave(41, 0, 5, 95);
    // On this plot the value v lies at y = 110 - v, which puts the limits 30 and 70 at y 80 and
    // 40. The wave runs from 5 to 95 and so crosses both.
    wave.limitLow = 30;
    wave.limitHigh = 70;
    Panel panel(CGUIRect(10, 10, 310, 110), 40);
    GraphTargetLineCurve curve(panel.plot, 0, *panel.x, *panel.y, times, wave, nullptr);
    curve.Configure(kRed, kGreen, kBlue, 3, true, true, 100, false, 0, 0, 1, 255);
    // Checked first, since the colouring is meant to go through this target.
    ASSERT_TRUE(curve.GetTarget()->IsCreated());
    ASSERT_TRUE(panel.Draw(curve));

    // A band colour almost transparent erases the curve above the upper limit.
    Panel erased(CGUIRect(10, 130, 310, 230), 40);
    GraphTargetLineCurve partly(erased.plot, 0, *erased.x, *erased.y, times, wave, nullptr);
    partly.Configure(kRed, kGreen, 0x0800FF00u, 3, true, true, 100, false, 0, 0, 1, 255);
    ASSERT_TRUE(erased.Draw(partly));

    // Colour 1 below the lower limit, 2 between, 3 above; nothing above in the erased one.
    const CGUIImageData frame = gfx->ReadFrame();
    int below = 0, between = 0, above = 0, erasedAbove = 0, foreign = 0;
    // The limit lines lie at y 40 and 80; the thick line's edges there are left out.
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 310; ++x) {
            // The line is 3 pixels wide, so near a limit its pixels can belong to either band.
            if (std::abs(y - 40) <= 3 || std::abs(y - 80) <= 3)
                continue;
            const uint32_t p = frame.GetPixel(x, y) | 0xFF000000u;
            if (Near(p, kWhite))
                continue;
            if (Near(p, kRed) && y > 80)
                ++below;
            else if (Near(p, kGreen) && y > 40 && y < 80)
                ++between;
            else if (Near(p, kBlue) && y < 40)
                ++above;
            else if (Near(p, kRed) || Near(p, kGreen) || Near(p, kBlue))
                ++foreign;
        }
    // In the lower plot the upper limit lies at y = 230 - 70 = 160, so these rows are the band
    // above it.
    for (int y = 130; y < 160; ++y)
        for (int x = 10; x < 310; ++x)
            if (!Near(frame.GetPixel(x, y) | 0xFF000000u, kWhite))
                ++erasedAbove;
    // The minimum counts make sure the curve was really drawn in each band; without them an empty
    // frame would pass the two upper bounds.
    EXPECT_GT(below, 100);
    EXPECT_GT(between, 100);
    EXPECT_GT(above, 100);
    EXPECT_LT(foreign, 10);
    EXPECT_LT(erasedAbove, 10);
    ExpectGolden("limit_colouring");
}

// The line curve drawn the long way, into its render target with the band quads over it and
// the target blended onto the plot, to compare with what its Draw leaves.
class TargetFlowCurve : public GraphTargetLineCurve
{
public:
    using GraphTargetLineCurve::GraphTargetLineCurve;

    // The order is fixed: the target is opened, the samples go into it, and FinishTarget colours
    // it and blends it onto the plot. With no samples drawn the result is false and nothing is
    // blended.
    bool DrawThroughTarget(const CGUIRect& plot)
    {
        BeginTarget(plot);
        if (!DrawSamples(plot))
            return false;
        FinishTarget(plot);
        return true;
    }
};

TEST_F(TrendGui, LimitColouringLeavesThePixelsOfTheTargetsBands)
{
    // Many steep segments across both limit lines, a segment end, and the widths of a plain
    // line, a wide GL line and a tessellated one. No point lies on a pixel centre: there the
    // target's own projection may round a tie the other way than the plot's.
    const std::size_t n = 400;
    FakeTrendSource times;
    times.values = Halyard::Test::SampleTimes(static_cast<double>(n - 1), 1, n);
    FakeTrendSource wave;
    // The values swing between 5 and 95 about every 17 samples. With 400 samples on 288 pixels
    // that is a full swing in roughly 12 pixels, hence the steep segments.
    for (std::size_t i = 0; i < n; ++i)
        wave.values.push_back(50 + 45 * std::sin(0.37 * static_cast<double>(i)) *
                                       std::cos(0.011 * static_cast<double>(i)));
    wave.segmentStarts = {150};
    const struct
    {
        const char* name;
        float width;
        float low, high;
        uint32_t colours[3];
    } cases[] = {
        {"thin", 1, 30.3f, 70.6f, {kRed, kGreen, kBlue}},
        {"wide", 3, 25, 80, {kRed, kGreen, kBlue}},
        {"tessellated", 8, 40, 60, {kRed, kGreen, kBlue}},
        {"erasing above", 1, 30, 70, {kRed, kGreen, 0x0800FF00u}},
        {"erasing between", 3, 30, 70, {kRed, 0x05FF00FFu, kBlue}},
        {"limits crossed", 1, 70, 30, {0xFFFF8000u, kGreen, 0x800000FFu}},
        {"no limits", 1, -3.4e38f, 3.4e38f, {kRed, kGreen, kBlue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wave.limitLow = c.low;
        wave.limitHigh = c.high;
        Panel panel(CGUIRect(12, 8, 300, 220), static_cast<double>(n - 1));
        // Sets the visible range directly, so that 0 to 399 ms spans exactly this plot.
        panel.x->SetRangeInArea(0, static_cast<double>(n - 1), panel.plot);
        TargetFlowCurve curve(panel.plot, 0, *panel.x, *panel.y, times, wave, nullptr);
        curve.Configure(c.colours[0], c.colours[1], c.colours[2], c.width, true, true, 1000, false,
                        0, 0, 1, 255);
        ASSERT_TRUE(curve.GetTarget()->IsCreated());
        gfx->Clear(kWhite);
        ASSERT_TRUE(curve.DrawThroughTarget(panel.plot));
        const CGUIImageData expected = gfx->ReadFrame();
        // Without this the second drawing would lie on top of the first and hide differences.
        gfx->Clear(kWhite);
        ASSERT_TRUE(panel.Draw(curve));
        const CGUIImageData drawn = gfx->ReadFrame();
        // Has to hold before the loop, which reads both images at the same coordinates.
        ASSERT_EQ(expected.pixels.size(), drawn.pixels.size());
        int differ = 0, coloured = 0;
        for (uint32_t y = 0; y < drawn.height; ++y)
            for (uint32_t x = 0; x < drawn.width; ++x) {
                const uint32_t want = expected.GetPixel(x, y) | 0xFF000000u;
                differ += Near(want, drawn.GetPixel(x, y) | 0xFF000000u) ? 0 : 1;
                coloured += Near(want, kWhite) ? 0 : 1;
            }
        // Two blank frames would also be equal, so the reference has to contain a real curve.
        EXPECT_GT(coloured, 1000);
        // Not one pixel may differ by more than the tolerance.
        EXPECT_EQ(0, differ);
    }
}

TEST_F(TrendGui, RulerAsLineAndAsBand)
{
    Halyard::Test::FakeTrendProvider provider;
    provider.times.values = Halyard::Test::SampleTimes(10000, 1000, 11);
    Halyard::Test::FakeSubscriptionHost host;
    Halyard::Test::FakeGraphControl control;
    AxisSettings settings;
    settings.span = 9;
    settings.timeAxis = true;
    settings.Normalise();
    GraphTimeAxis axis(nullptr, &host, control, settings, "hh:mm:ss", provider, provider.times);
    axis.SetStart(0);
    const CGUIRect top(10, 10, 310, 110), bottom(10, 130, 310, 230);
    // The axis is laid out for the upper plot alone. The lower one has the same left and right
    // edges, so times fall on the same x there.
    axis.Update(top, top, top, top);
    RulerSettings line;
    line.colour = kBlue;
    line.width = 3;
    // The settings name no tags, so an empty finder is enough.
    GraphRuler thin(line, 1000, true, control, &host, axis, provider.times, {});
    thin.Update(top, top, top, top);
    ASSERT_TRUE(thin.Draw(1, 0, top, top, top, top));
    GraphRuler band(line, 1000, true, control, &host, axis, provider.times, {});
    // 6000 of 9000 ms over 300 pixels is x = 10 + 200 = 210, and the band covers 210 to 240. The
    // pixel checked at 225 is its middle.
    band.SetPosition(6000);
    band.SetBand(30);
    ASSERT_TRUE(band.Draw(1, 0, bottom, bottom, bottom, bottom));
    EXPECT_TRUE(Near(kBlue, Pixel(110, 60))); // 3000 ms of 9000 over 300 px
    // The second ruler has moved on, so nothing solid blue stands at the first one's x in the
    // lower plot.
    EXPECT_FALSE(Near(kBlue, Pixel(110, 180)));
    EXPECT_FALSE(Near(kWhite, Pixel(225, 180))); // the translucent band
    ExpectGolden("ruler");
}

TEST_F(TrendGui, AxesWithLabelsGridAndPercent)
{
    // Time labels show local time, so the zone is fixed before the axes are built.
    Halyard::Test::ScopedTimeZone zone("UTC");
    Halyard::Test::FakeSubscriptionHost host;
    Halyard::Test::FakeGraphControl control;
    // The margins of 60 pixels on the left and 40 below leave room for ticks and labels.
    const CGUIRect plot(60, 10, 300, 200);
    AxisSettings value;
    value.side = AxisSide::Left;
    value.lower = ConstantLimit(0);
    value.upper = ConstantLimit(250);
    value.ticks = value.axisLine = value.labels = value.grid = value.percent = true;
    value.labelFont = font;
    value.Normalise();
    GraphValueAxis left(nullptr, &host, control, value);
    Halyard::Test::FakeTrendProvider provider;
    // The first number is a whole count of days in ms, and 45296000 ms is 12:34:56, the time of
    // day of the newest sample. The 120 samples cover 119 s, more than the visible span of 60 s.
    provider.times.values = Halyard::Test::SampleTimes(11644473600000.0 + 45296000, 1000, 120);
    AxisSettings time;
    time.span = 60;
    time.timeAxis = true;
    time.ticks = time.axisLine = time.labels = time.grid = true;
    time.labelFont = font;
    time.gridColour = 0xFFE0E0FFu;
    time.Normalise();
    GraphTimeAxis bottom(nullptr, &host, control, time, "hh:mm:ss", provider, provider.times);
    // Both entries are cast to the common base because a braced list in a loop needs a single
    // element type.
    for (GraphAxis* axis : {static_cast<GraphAxis*>(&left), static_cast<GraphAxis*>(&bottom)}) {
        axis->Update(plot, plot, plot, plot);
        ASSERT_TRUE(axis->Draw(1, 0, plot, plot, plot, plot));
    }
    ExpectGolden("axes");
}

TEST_F(TrendGui, MillionsOfSamplesThinnedWithTheirSpikeVisible)
{
    const std::size_t n = 2600000;
    FakeTrendSource times, values;
    // Times run from n down to 1, so sample i lies at n - i ms.
    times.values = Halyard::Test::SampleTimes(static_cast<double>(n), 1, n);
    values.values.assign(n, 30);
    for (std::size_t i = 0; i < n; ++i)
        values.values[i] = 30 + 5 * std::sin(static_cast<double>(i) * 1e-4);
    // About 8700 samples share a pixel column here, so thinning that merely skipped samples would
    // almost surely lose this one.
    const std::size_t spike = 1234567;
    values.values[spike] = 95;
    Panel panel(CGUIRect(10, 10, 310, 230), static_cast<double>(n));
    panel.x->SetRangeInArea(0, static_cast<double>(n), panel.plot);
    GraphLineCurve curve(0, *panel.x, *panel.y, times, values, nullptr);
    curve.Configure(0, kRed, 0, 1, false, true, static_cast<std::uint32_t>(n), false, 0, 0, 1, 255);
    ASSERT_TRUE(panel.Draw(curve));
    // At most four points for each of 301 columns, however many samples there are.
    EXPECT_LE(curve.GetPointsDrawn(), 4u * 301);
    // The spike's time is 2600000 - 1234567 = 1365433 ms, which falls near x = 167.
    const double spikeX = panel.x->ValueToScreen(static_cast<double>(n - spike), false);
    bool seen = false;
    // Row 30 stands for a value of about 91. The rest of the curve stays between 25 and 35, so red
    // in this row can come from the spike alone. The neighbouring columns are tried as well, to
    // allow for rounding.
    for (int dx = -1; dx <= 1 && !seen; ++dx)
        seen = Near(kRed, Pixel(static_cast<int>(spikeX) + dx, 30));
    EXPECT_TRUE(seen);
    ExpectGolden("thinned");
}

} // namespace
