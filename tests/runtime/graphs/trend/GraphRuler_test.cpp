// The ruler: finding its sample, hitting it, dragging and snapping, moves, the enable tag and
// the save-time tag, and drawing as a line or a band.
#include <trend/GraphRuler.h>
#include <trend/GraphTimeAxis.h>

#include <support/FakeSubscriptionHost.h>
#include <support/FakeTrendPieces.h>
#include <support/LogCapture.h>
#include <support/ScopedTimeZone.h>

#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Graphs;
using Halyard::Test::FakeGraphControl;
using Halyard::Test::FakeSubscriptionHost;
using Halyard::Test::FakeTrendProvider;
using Halyard::Test::ScopedMeasuringGraphics;

namespace {

// Drives a GraphRuler over a real time axis and fake surroundings, and checks its position, its
// hit zone, its tags and its draw calls. The fixture lays out the axis first, since a new ruler
// takes its starting position from the visible range. With 3000 ms across 300 pixels, one pixel is
// 10 ms, so positions in ms and press points in pixels convert by that factor. Presses, drags and
// releases go straight to the ruler; the effects are read from the ruler, the axis, the fake
// control and the recorded drawing calls.
const CGUIRect kPlot(0, 0, 300, 100);

class GraphRulerTest : public ::testing::Test
{
protected:
    GraphRulerTest()
    {
        // Eleven samples a second apart, 10000 ms the newest; the visible range 0 to 3000 ms.
        provider.times.values = Halyard::Test::SampleTimes(10000, 1000, 11);
        // Index 0 is the newest sample, so index i lies at 10000 - 1000 * i ms; index 8, for
        // example, is 2000 ms.
        AxisSettings settings;
        settings.span = 3;
        settings.timeAxis = true;
        settings.Normalise();
        axis = std::make_unique<GraphTimeAxis>(nullptr, &host, control, settings, "hh:mm:ss",
                                               provider, provider.times);
        // The start has to be set and the plot laid out before MakeRuler is called, because the
        // ruler places itself in this range.
        axis->SetStart(0);
        axis->Update(kPlot, kPlot, kPlot, kPlot);
    }

    std::unique_ptr<GraphRuler> MakeRuler(RulerSettings settings = {})
    {
        return std::make_unique<GraphRuler>(settings, 1000, true, control, &host, *axis,
                                            provider.times, finder);
    }

    Halyard::Test::ScopedTimeZone zone{"UTC"};
    ScopedMeasuringGraphics graphics;
    FakeSubscriptionHost host;
    FakeGraphControl control;
    FakeTrendProvider provider;
    // The axis is built on the host, control and provider above; declared after them, it is
    // destroyed before them.
    std::unique_ptr<GraphTimeAxis> axis;
    Tag::Value::OwnedPtr enable = Tag::Value::Create<bool>(false);
    Tag::Value::OwnedPtr saveTime = Tag::Value::CreateString("", 32);
    // Ids 5 and 6 are the known tags. Other ids give null, which the test for unknown tags relies
    // on.
    TagFinder finder = [this](std::uint32_t id) -> Tag::Value* {
        return id == 5 ? enable.Get() : id == 6 ? saveTime.Get() : nullptr;
    };
};

TEST_F(GraphRulerTest, FindSampleWithinHalfAPeriod)
{
    auto ruler = MakeRuler();
    // Around 5000 ms the sample is found up to 499 ms away, so 5499 gives 5 while 4499 already
    // belongs to 4000 ms, index 6. Before the oldest sample the reach is longer: -800 still gives
    // 10, and -1000 gives none. NaN and huge times give -1 too.
    const struct
    {
        double time;
        int index;
    } cases[] = {
        {5499, 5},  {4499, 6},   {5000, 5},  {-800, 10},         {-1000, -1},
        {10499, 0}, {10500, -1}, {10000, 0}, {std::nan(""), -1}, {1e300, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, ruler->FindSample(c.time)) << c.time;
    // With no samples the moves have no target and leave the position where it was.
    provider.times.values.clear();
    EXPECT_EQ(-1, ruler->FindSample(5000));
    ruler->MoveOneSample(true);
    ruler->ToOldest();
    ruler->ToNewest();
    EXPECT_DOUBLE_EQ(1000, ruler->GetPosition());
}

TEST_F(GraphRulerTest, StartsAThirdIntoTheRangeAndHitsWithinNineteenPixels)
{
    auto ruler = MakeRuler();
    EXPECT_DOUBLE_EQ(1000, ruler->GetPosition());
    ASSERT_FALSE(control.rulerTimes.empty());
    control.autoscroll->Set(true);
    // The ruler stands at 1000 ms, x = 100. A press 20 pixels to either side misses, one at 19.5
    // pixels hits.
    EXPECT_FALSE(ruler->OnPress(120, 50)); // x = 100
    EXPECT_FALSE(ruler->OnPress(80, 50));
    EXPECT_TRUE(ruler->OnPress(119.5f, 50));
    EXPECT_TRUE(ruler->IsPressed());
    // Taking hold of the ruler switches autoscroll off.
    EXPECT_FALSE(control.autoscroll->AsBool());
    EXPECT_TRUE(ruler->OnFlick(0, 0, 2, 10, 0)); // no scrolling while held
    ruler->OnRelease(0, 0);
    EXPECT_TRUE(ruler->OnPress(81, 50));

    // In this touch mode the zone is no longer centred on the line: with a width of 12, x = 111
    // hits, while x = 99, one pixel to the left, misses.
    control.touchMode = 3;
    RulerSettings wide;
    wide.width = 12;
    auto band = MakeRuler(wide);
    EXPECT_TRUE(band->OnPress(111, 50));
    EXPECT_FALSE(band->OnPress(99, 50));
}

TEST_F(GraphRulerTest, DragMovesReleaseSnapsToTheFoundSample)
{
    auto ruler = MakeRuler();
    EXPECT_FALSE(ruler->OnDrag(0.1, 0, 0, 0, false)); // not pressed
    ASSERT_TRUE(ruler->OnPress(100, 50));
    // The drag is a fraction of the visible range: 0.2 * 3000 = 600 ms, added to 1000. While held,
    // the ruler may stand between samples.
    EXPECT_TRUE(ruler->OnDrag(0.2, 0, 0, 0, false));
    EXPECT_DOUBLE_EQ(1600, ruler->GetPosition());
    EXPECT_DOUBLE_EQ(1600, control.rulerTimes.back());
    // A NaN movement is accepted as handled but does not move the ruler.
    EXPECT_TRUE(ruler->OnDrag(std::nan(""), 0, 0, 0, false));
    EXPECT_DOUBLE_EQ(1600, ruler->GetPosition());
    EXPECT_TRUE(ruler->OnRelease(0, 0));
    EXPECT_DOUBLE_EQ(2000, ruler->GetPosition());
    EXPECT_EQ(8, ruler->GetSampleIndex());
    EXPECT_FALSE(ruler->OnRelease(0, 0));

    // Past the visible end the graph scrolls with the ruler.
    ASSERT_TRUE(ruler->OnPress(200, 50));
    ruler->OnDrag(0.5, 0, 0, 0, false);
    EXPECT_DOUBLE_EQ(3500, ruler->GetPosition());
    // The start moves by the whole 1500 ms of the drag, not just by the 500 ms of overshoot, so
    // the ruler keeps its place at x = 200.
    EXPECT_DOUBLE_EQ(1500, axis->GetStart());
}

TEST_F(GraphRulerTest, MovesBySampleAndFractionKeepTheRulerVisible)
{
    auto ruler = MakeRuler();
    ruler->SetPosition(1000);
    ruler->MoveOneSample(true);
    EXPECT_DOUBLE_EQ(2000, ruler->GetPosition());
    ruler->MoveOneSample(false);
    ruler->MoveOneSample(false);
    EXPECT_DOUBLE_EQ(0, ruler->GetPosition());
    ruler->MoveOneSample(false); // the oldest already
    EXPECT_DOUBLE_EQ(0, ruler->GetPosition());
    ruler->ToNewest();
    EXPECT_DOUBLE_EQ(10000, ruler->GetPosition());
    EXPECT_DOUBLE_EQ(10000, axis->GetEnd());
    ruler->MoveOneSample(true); // the newest already
    EXPECT_EQ(0, ruler->GetSampleIndex());
    ruler->MoveByFraction(-0.1);
    // 10000 - 300 = 9700 ms, and the nearest sample is still the one at 10000.
    EXPECT_DOUBLE_EQ(10000, ruler->GetPosition()); // 300 ms back snaps to the same sample
    ruler->MoveByFraction(std::nan(""));
    EXPECT_DOUBLE_EQ(10000, ruler->GetPosition());
    ruler->ToOldest();
    EXPECT_DOUBLE_EQ(0, axis->GetStart());
}

TEST_F(GraphRulerTest, EnableTagShowsAndHidesTheRuler)
{
    RulerSettings settings;
    settings.mode = RulerSettings::ByEnableTag;
    settings.enableTagId = 5;
    auto ruler = MakeRuler(settings);
    EXPECT_EQ(1u, host.CountFor(enable.Get()));
    EXPECT_FALSE(ruler->IsVisible());
    EXPECT_FALSE(ruler->OnPress(100, 50));
    ruler->Draw(1, 0, kPlot, kPlot, kPlot, kPlot);
    EXPECT_TRUE(graphics.adaptor->calls.empty());
    enable->Set(true);
    // The test passes the new value on itself; the ruler changes its visibility here and asks the
    // control for one new layout.
    ruler->OnUpdate(enable->GetData());
    EXPECT_TRUE(ruler->IsVisible());
    EXPECT_EQ(1, control.layouts);
    EXPECT_TRUE(ruler->OnPress(100, 50));
    // Destroying the ruler has to end its subscription, or the host would keep a dead receiver.
    ruler.reset();
    EXPECT_EQ(0u, host.CountFor(enable.Get()));
}

TEST_F(GraphRulerTest, UnknownTagsEndTheConstruction)
{
    // Each refusal is also written on the log's "Graph" channel.
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    RulerSettings missingEnable;
    missingEnable.mode = RulerSettings::ByEnableTag;
    missingEnable.enableTagId = 77;
    try {
        MakeRuler(missingEnable);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ("Graph ruler: Enable tag not found", e.what());
    }
    RulerSettings missingSaveTime;
    missingSaveTime.saveTimeTagId = 78;
    try {
        MakeRuler(missingSaveTime);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ("Graph ruler: Save time tag not found", e.what());
    }
    // The output is closed before the captured text is read.
    CloseLogOutput();
    for (const char* line : {"[Graph]: Graph ruler: Enable tag not found\n",
                             "[Graph]: Graph ruler: Save time tag not found\n"})
        EXPECT_NE(capture.Text().find(line), std::string::npos) << capture.Text();
    RulerSettings none;
    none.mode = RulerSettings::None;
    EXPECT_FALSE(MakeRuler(none)->IsVisible());
}

TEST_F(GraphRulerTest, SaveTimeTagGetsTheFormattedPosition)
{
    RulerSettings settings;
    settings.saveTimeTagId = 6;
    auto ruler = MakeRuler(settings);
    // Construction already writes the starting position, 1000 ms. The text is a time of day, so
    // the fixture pins the zone to UTC.
    EXPECT_EQ("00:00:01", saveTime->ToText());
    ruler->SetPosition(2000);
    EXPECT_EQ("00:00:02", saveTime->ToText());
}

TEST_F(GraphRulerTest, DrawnAsALineOrAsATranslucentBand)
{
    RulerSettings settings;
    settings.colour = 0xFF00FF00u;
    settings.width = 3;
    auto ruler = MakeRuler(settings);
    ruler->Update(kPlot, kPlot, kPlot, kPlot);
    ASSERT_TRUE(ruler->Draw(1, 0, kPlot, kPlot, kPlot, kPlot));
    // The line runs one pixel past the plot at both ends, from -1 to 101.
    EXPECT_EQ((std::vector<std::string>{"Line 100,-1,100,101 ff00ff00 w3"}),
              graphics.adaptor->calls);
    ASSERT_TRUE(ruler->OnPress(100, 50));
    graphics.adaptor->calls.clear();
    ruler->Draw(1, 0, kPlot, kPlot, kPlot, kPlot);
    // While held, the ruler is drawn in another colour and with width 5 instead of 3.
    EXPECT_EQ((std::vector<std::string>{"Line 100,-1,100,101 ff800000 w5"}),
              graphics.adaptor->calls);
    ruler->OnRelease(0, 0);
    ruler->SetBand(10);
    graphics.adaptor->calls.clear();
    ruler->Draw(1, 0, kPlot, kPlot, kPlot, kPlot);
    // The band extends to the right of the position, 100 to 110, and keeps the ruler's colour with
    // the alpha lowered from ff to 40.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 100,-1,110,101 4000ff00 w1"}),
              graphics.adaptor->calls);
    EXPECT_EQ(0, graphics.adaptor->clip.GetX1()); // the clip is put back
    EXPECT_EQ(1000, graphics.adaptor->clip.GetX2());
}

TEST_F(GraphRulerTest, UpdateBringsTheRulerBackIntoTheRange)
{
    auto ruler = MakeRuler();
    ruler->SetPosition(9000);
    ruler->Update(kPlot, kPlot, kPlot, kPlot);
    // SetPosition did not scroll the axis, so 9000 lies outside 0 to 3000 and Update pulls it to
    // the nearer end. After the axis moves to 5000, the same rule pulls it up to the new start.
    EXPECT_DOUBLE_EQ(3000, ruler->GetPosition());
    axis->SetStart(5000);
    ruler->Update(kPlot, kPlot, kPlot, kPlot);
    EXPECT_DOUBLE_EQ(5000, ruler->GetPosition());
}

} // namespace
