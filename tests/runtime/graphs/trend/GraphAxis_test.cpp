// Axes: zoom and its refusals, double click, momentum after a flick, limit tags, drawing of
// ticks, grid and labels, and the time and text axes' own behaviour.
#include <trend/GraphTimeAxis.h>
#include <trend/GraphValueAxis.h>

#include <support/FakeSubscriptionHost.h>
#include <support/FakeTrendPieces.h>
#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>

#include <tags/Value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Graphs;
using Halyard::Test::FakeGraphControl;
using Halyard::Test::FakeSubscriptionHost;
using Halyard::Test::FakeTrendProvider;
using Halyard::Test::FakeTrendSource;
using Halyard::Test::ScopedMeasuringGraphics;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The plot is 200 pixels wide and 100 high, and Y grows downwards, so the bottom edge that carries
// the lower limit of a left axis lies at y = 110.
const CGUIRect kPlot(50, 10, 250, 110);

// Constant limits need no tag finder. Normalise runs last, once side and limits are set; tests
// that switch on ticks, labels or whole units afterwards hand those flags to the axis as they are.
AxisSettings Settings(AxisSide side, float lower, float upper)
{
    AxisSettings s;
    s.side = side;
    s.lower = ConstantLimit(lower);
    s.upper = ConstantLimit(upper);
    s.Normalise();
    return s;
}

// The axis gets its pixel size here, so a test calls this before DrawAxis. The same rectangle
// serves for all four areas, which keeps the expected line coordinates equal to the plot's own
// edges.
void Layout(GraphAxis& axis)
{
    axis.Update(kPlot, kPlot, kPlot, kPlot);
}

bool DrawAxis(GraphAxis& axis)
{
    return axis.Draw(1, 0, kPlot, kPlot, kPlot, kPlot);
}

// The tests build their axes as locals, so an axis is gone before the host, control and tags it
// refers to. That order matters because the axis takes its subscriptions back from the host when
// it is destroyed.
class GraphAxisTest : public ::testing::Test
{
protected:
    // A left axis whose limits are the tags 1 (0.0) and 2 (10.0).
    AxisSettings TagLimits(bool autoscale)
    {
        // Ids other than 1 and 2 find nothing. The lambda captures the fixture, so the settings
        // and an axis made from them must not outlive the test.
        TagFinder finder = [this](std::uint32_t id) {
            return id == 1 ? lowerTag.Get() : id == 2 ? upperTag.Get() : nullptr;
        };
        AxisSettings settings;
        settings.side = AxisSide::Left;
        settings.autoscale = autoscale;
        settings.lower = ConstDynamicNumber(finder, 1, true, false);
        settings.upper = ConstDynamicNumber(finder, 2, true, false);
        settings.Normalise();
        return settings;
    }

    ScopedMeasuringGraphics graphics;
    FakeSubscriptionHost host;
    FakeGraphControl control;
    Tag::Value::OwnedPtr lowerTag = Tag::Value::Create<float>(0.0f);
    Tag::Value::OwnedPtr upperTag = Tag::Value::Create<float>(10.0f);
};

TEST_F(GraphAxisTest, ZoomAroundTheAnchorAndItsRefusals)
{
    GraphValueAxis axis(nullptr, &host, control, Settings(AxisSide::Left, 0, 100));
    // A left axis takes the vertical anchor, the third argument. At 0.25 of 0..100 the value 25
    // has to stay where it is while the span halves to 50, so the start becomes 25 - 0.25 * 50 =
    // 12.5 and the end 62.5.
    axis.OnZoom(0.5, 0, 0.25);
    EXPECT_DOUBLE_EQ(12.5, axis.GetStart());
    EXPECT_DOUBLE_EQ(62.5, axis.GetEnd());
    EXPECT_FLOAT_EQ(0.5f, axis.GetZoomFactor());

    // The first two rows are refused for the span they would give, 0.0002 * 0.25 = 0.00005 and
    // 400000 * 3 = 1200000. The other three are refused for the factor itself: not a number, zero
    // and negative.
    const struct
    {
        float lower, upper;
        double factor;
    } refused[] = {
        {0, 0.0002f, 0.25}, {0, 400000, 3}, {0, 100, kNaN}, {0, 100, 0}, {0, 100, -2},
    };
    for (const auto& r : refused) {
        GraphValueAxis tiny(nullptr, &host, control, Settings(AxisSide::Left, r.lower, r.upper));
        // The range is read back from the axis because 0.0002f is not exactly 0.0002 as a double.
        // A refused zoom must leave both ends bit for bit as they were, which is why the checks
        // below use exact equality.
        const double start = tiny.GetStart(), end = tiny.GetEnd();
        tiny.OnZoom(r.factor, 0.5, 0.5);
        EXPECT_EQ(start, tiny.GetStart()) << r.factor;
        EXPECT_EQ(end, tiny.GetEnd()) << r.factor;
        EXPECT_FLOAT_EQ(1.0f, tiny.GetZoomFactor());
    }
    // The same span of 400000 that refused a factor of 3 accepts a factor of 2. So it is the
    // resulting span that decides, with 800000 still allowed and 1200000 too much.
    GraphValueAxis wide(nullptr, &host, control, Settings(AxisSide::Left, 0, 400000));
    wide.OnZoom(2, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(800000, wide.GetEnd() - wide.GetStart());
}

TEST_F(GraphAxisTest, WholeUnitOrTimeValueAxesDoNotZoom)
{
    AxisSettings settings = Settings(AxisSide::Left, 0, 100);
    // With whole units set, the zoom by 0.5 that would otherwise leave a span of 50 is ignored and
    // the span stays 100.
    settings.wholeUnits = true;
    GraphValueAxis axis(nullptr, &host, control, settings);
    axis.OnZoom(0.5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(100, axis.GetEnd() - axis.GetStart());
}

// An X axis takes the first argument as its anchor and ignores the 0.9. The value 20 stays in
// place: a span of 50 starts at 20 - 0.2 * 50 = 10, and the second click goes back to a span of
// 100 starting at 20 - 0.2 * 100 = 0. The tolerance is there because 0.2f is not exactly 0.2.
TEST_F(GraphAxisTest, DoubleClickHalvesThenRestoresAroundTheSameAnchor)
{
    GraphValueAxis axis(nullptr, &host, control, Settings(AxisSide::X, 0, 100));
    axis.OnDoubleClick(0.2f, 0.9f);
    EXPECT_NEAR(10, axis.GetStart(), 1e-6);
    EXPECT_NEAR(60, axis.GetEnd(), 1e-6);
    axis.OnDoubleClick(0.2f, 0.9f);
    EXPECT_NEAR(0, axis.GetStart(), 1e-6);
    EXPECT_NEAR(100, axis.GetEnd(), 1e-6);
    EXPECT_FLOAT_EQ(1.0f, axis.GetZoomFactor());
}

TEST_F(GraphAxisTest, AFlickScrollsWithDecayingSpeedForAboutFiftyOneFrames)
{
    GraphValueAxis axis(nullptr, &host, control, Settings(AxisSide::X, 0, 100));
    axis.OnFlick(0, 0, 4, 15.0f, 0);
    ASSERT_TRUE(axis.IsMomentumRunning());
    axis.DoAnimate(16);
    EXPECT_DOUBLE_EQ(100, axis.GetStart()); // the whole span in the first frame
    int frames = 1;
    // The bound of 1000 ends the loop with a failed count if the speed does not decay far enough
    // to stop, instead of hanging the test run.
    while (axis.IsMomentumRunning() && frames < 1000) {
        axis.DoAnimate(16);
        ++frames;
    }
    EXPECT_EQ(52, frames); // 51 scrolling frames and the one that stops
    // Each scrolling frame asks the control once to refresh its value texts. The frame that only
    // notices the end of the momentum does not, hence 51 against 52 frames.
    EXPECT_EQ(51, control.valueTexts);
    EXPECT_FALSE(axis.IsAnimating());

    // A press during the momentum ends it. The check comes after one more animation step, so it
    // holds whether the press itself or the next frame stops the movement.
    axis.OnFlick(0, 0, 2, 15.0f, 0);
    axis.OnPress(0, 0);
    axis.DoAnimate(16);
    EXPECT_FALSE(axis.IsMomentumRunning());
    axis.OnFlick(0, 0, 4, std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_FALSE(axis.IsMomentumRunning());

    // The very flick that set the X axis moving leaves a left axis at rest.
    GraphValueAxis vertical(nullptr, &host, control, Settings(AxisSide::Left, 0, 100));
    vertical.OnFlick(0, 0, 4, 15.0f, 0);
    EXPECT_FALSE(vertical.IsMomentumRunning());
}

TEST_F(GraphAxisTest, ScrollAndDragMoveTheRangeAndWriteTheLimitTags)
{
    GraphValueAxis axis(nullptr, &host, control, TagLimits(true));
    EXPECT_EQ(1u, host.CountFor(lowerTag.Get()));
    EXPECT_TRUE(axis.GetScale().IsAutoscaling());
    // Half of the span of 10 moves the range from 0..10 to 5..15. Both ends go back into their
    // tags, so whatever else reads the tags sees the scrolled range.
    axis.OnScroll(0, 0.5);
    EXPECT_DOUBLE_EQ(5, axis.GetStart());
    EXPECT_FLOAT_EQ(5, lowerTag->AsFloat());
    EXPECT_FLOAT_EQ(15, upperTag->AsFloat());
    EXPECT_FALSE(axis.GetScale().IsAutoscaling()); // a vertical scroll ends auto-scaling
    // A drag moves the range against its own sign: 0.5 of the span takes the start from 5 back to
    // 0, where the scroll by 0.5 had raised it. The last argument says that a gesture is in
    // progress, and the drag is then ignored so that the movement does not count twice.
    axis.OnDrag(0, 0.5, 0, 0, false);
    EXPECT_DOUBLE_EQ(0, axis.GetStart());
    axis.OnDrag(0, 0.5, 0, 0, true); // during a gesture the gesture scrolls
    EXPECT_DOUBLE_EQ(0, axis.GetStart());
    axis.OnScroll(0, kNaN);
    EXPECT_DOUBLE_EQ(0, axis.GetStart());
}

TEST_F(GraphAxisTest, LimitTagsAreObservedWhileTheAxisLives)
{
    {
        GraphValueAxis axis(nullptr, &host, control, TagLimits(false));
        EXPECT_EQ(1u, host.CountFor(lowerTag.Get()));
        EXPECT_EQ(1u, host.CountFor(upperTag.Get()));
    }
    // The axis left the scope above, and its destructor has to hand back both observations. The
    // second count makes sure that it did not also ask the host to remove something that was not
    // subscribed.
    EXPECT_TRUE(host.subscriptions.empty());
    EXPECT_EQ(0, host.unknownRemovals);
}

TEST_F(GraphAxisTest, ALowerLimitWrittenAboveTheUpperIsPutBelowItOnce)
{
    GraphValueAxis axis(nullptr, &host, control, TagLimits(false));

    // A lower limit of 20 over an upper limit of 10 is replaced by 10 - 1 = 9, and the axis writes
    // the 9 back into the tag. Range and unzoomed span follow, 9..10 and 1. The test passes the
    // change to the axis by hand.
    lowerTag->Set(20.0f);
    axis.OnValueChanged(lowerTag->GetData());
    EXPECT_FLOAT_EQ(9, lowerTag->AsFloat());
    EXPECT_DOUBLE_EQ(9, axis.GetStart());
    EXPECT_DOUBLE_EQ(10, axis.GetEnd());
    EXPECT_DOUBLE_EQ(1, axis.GetUnzoomedSpan());
    EXPECT_EQ(1, control.layouts);
    // Writing the tag back causes a change message of its own. The axis already holds 9, so the
    // echo must not start another layout; otherwise one bad value would keep write-back and layout
    // going.
    axis.OnValueChanged(lowerTag->GetData()); // the echo of the write-back
    EXPECT_EQ(1, control.layouts);
    EXPECT_FLOAT_EQ(9, lowerTag->AsFloat());

    // The other way round, the limit just written gives way again: an upper limit of 2 under a
    // lower limit of 9 becomes 9 + 1 = 10.
    upperTag->Set(2.0f);
    axis.OnValueChanged(upperTag->GetData());
    EXPECT_FLOAT_EQ(10, upperTag->AsFloat());
    EXPECT_DOUBLE_EQ(10, axis.GetEnd());
}

TEST_F(GraphAxisTest, ValueAxisDrawsLineTicksGridAndPercentLabels)
{
    AxisSettings settings = Settings(AxisSide::Left, 0, 200);
    settings.ticks = settings.axisLine = settings.labels = settings.grid = true;
    settings.percent = true;
    // Two different colours tell the segment calls apart. The ticks come first in the line colour
    // and the grid second in its own.
    settings.lineColour = 0xFF112233u;
    settings.gridColour = 0xFF445566u;
    GraphValueAxis axis(nullptr, &host, control, settings);
    Layout(axis);
    ASSERT_TRUE(DrawAxis(axis));
    const auto& calls = graphics.adaptor->calls;
    // The trailing space matters: without it the search would also match the LineSegments entries.
    const auto lines = graphics.adaptor->Matching("Line ");
    ASSERT_EQ(1u, lines.size());
    const auto segments = graphics.adaptor->Matching("LineSegments");
    ASSERT_EQ(2u, segments.size()) << ::testing::PrintToString(calls);
    EXPECT_NE(std::string::npos, segments[0].find("ff112233"));
    EXPECT_NE(std::string::npos, segments[1].find("ff445566"));
    // The grid starts at the bottom edge and spans the plot.
    EXPECT_NE(std::string::npos, segments[1].find("50,110,250,110"));
    // Labels are drawn from the lower limit upwards. In percent mode a value is shown as its part
    // of the range, so 0 reads 0 % and the upper limit 200 reads 100 %.
    const auto texts = graphics.adaptor->Matching("Text ");
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::string::npos, texts.front().find("'0 %'"));
    EXPECT_NE(std::string::npos, texts.back().find("'100 %'"));
}

TEST_F(GraphAxisTest, ABrokenRangeOrAZeroPixelPlotFailsTheDraw)
{
    AxisSettings settings = Settings(AxisSide::X, 0, 100);
    settings.ticks = true;
    GraphValueAxis axis(nullptr, &host, control, settings);
    // Left and right edge are both 50, so an X axis has no pixels to spread its range over. Draw
    // reports that by returning false, and a later update with a proper rectangle makes the same
    // axis drawable again.
    const CGUIRect flat(50, 10, 50, 110);
    axis.Update(flat, flat, flat, flat);
    EXPECT_FALSE(axis.Draw(1, 0, flat, flat, flat, flat));
    Layout(axis);
    EXPECT_TRUE(DrawAxis(axis));
    // Steps of less than a pixel would put several ticks on one column. Draw has to refuse before
    // it issues its first call, so the log is cleared here and must still be empty afterwards.
    axis.GetRange().majorPixelStep = 0.5f;
    graphics.adaptor->calls.clear();
    EXPECT_FALSE(DrawAxis(axis));
    EXPECT_TRUE(graphics.adaptor->calls.empty());
    axis.SetStart(kNaN);
    EXPECT_FALSE(DrawAxis(axis));
}

class GraphTimeAxisTest : public GraphAxisTest
{
protected:
    // The axis keeps using the provider it is given. A test may change the sample times or the
    // period after construction, and the next scroll or zoom works with the new ones. The span is
    // in seconds, while the axis range is in milliseconds.
    std::unique_ptr<GraphTimeAxis> MakeAxis(double spanSeconds, const std::string& format,
                                            bool labels = true)
    {
        AxisSettings settings;
        settings.labels = labels;
        settings.span = spanSeconds;
        settings.timeAxis = true;
        settings.Normalise();
        return std::make_unique<GraphTimeAxis>(nullptr, &host, control, settings, format, provider,
                                               provider.times);
    }

    FakeTrendProvider provider;
};

TEST_F(GraphTimeAxisTest, InitialRangeScrollsAndTheAutoscrollValue)
{
    // Fifty samples a second apart run from 51000 to the newest at 100000. The ten-second range
    // first ends at the newest sample, 90000..100000, and scrolling to the start puts its left
    // edge on the oldest.
    provider.times.values = Halyard::Test::SampleTimes(100000, 1000, 50);
    control.autoscroll->Set(true);
    auto axis = MakeAxis(10, "hh:mm:ss");
    EXPECT_DOUBLE_EQ(90000, axis->GetStart());
    EXPECT_DOUBLE_EQ(100000, axis->GetEnd());
    axis->ScrollToStart(true);
    EXPECT_FALSE(control.autoscroll->AsBool());
    EXPECT_DOUBLE_EQ(51000, axis->GetStart());
    EXPECT_DOUBLE_EQ(61000, axis->GetEnd());
    axis->ScrollToEnd();
    EXPECT_TRUE(control.autoscroll->AsBool());
    EXPECT_DOUBLE_EQ(99000, axis->GetStart());

    // With several samples the range starts one sample before the newest, 100000 - 1000 = 99000.
    // With a single sample there is none before it and the range starts at that sample. With no
    // samples the range stays put, yet scrolling to the start still switches autoscroll off.
    provider.times.values = {42000};
    axis->ScrollToEnd();
    EXPECT_DOUBLE_EQ(42000, axis->GetStart());
    provider.times.values.clear();
    axis->ScrollToStart(true);
    EXPECT_FALSE(control.autoscroll->AsBool());
    EXPECT_DOUBLE_EQ(42000, axis->GetStart());
}

TEST_F(GraphTimeAxisTest, ScrollingReevaluatesAutoscroll)
{
    provider.times.values = Halyard::Test::SampleTimes(100000, 1000, 50);
    auto axis = MakeAxis(10, "hh:mm:ss");
    // The range is 80000..90000. Half a span back gives 75000..85000, which does not reach the
    // newest sample at 100000, so autoscroll stays off. Three spans forward give 105000..115000,
    // beyond it, and the change of autoscroll asks for a new layout.
    axis->SetStart(80000);
    axis->OnScroll(-0.5, 0);
    EXPECT_FALSE(control.autoscroll->AsBool());
    EXPECT_FALSE(axis->IsRelayoutNeeded());
    axis->OnScroll(3, 0); // past the newest sample
    EXPECT_TRUE(control.autoscroll->AsBool());
    EXPECT_TRUE(axis->IsRelayoutNeeded());
}

TEST_F(GraphTimeAxisTest, ZoomStopsAtFourSamplesAndAtTenYears)
{
    provider.times.values = Halyard::Test::SampleTimes(1.3e13, 1000, 20);
    auto axis = MakeAxis(10, "hh:mm:ss");
    // A tenth of ten seconds would be 1000 ms. Four samples of 1000 ms are the least, so the span
    // stops at 4000 and the zoom factor is the one really reached, 4000 / 10000 = 0.4.
    axis->OnZoom(0.1, 0.5, 0.5);
    EXPECT_EQ(4000.0, axis->GetEnd() - axis->GetStart());
    EXPECT_FLOAT_EQ(0.4f, axis->GetZoomFactor());
    axis->OnZoom(1e12, 0, 0.5);
    EXPECT_EQ(GraphTimeAxis::kLongestSpan, axis->GetEnd() - axis->GetStart());
    const double start = axis->GetStart();
    axis->OnZoom(kNaN, 0.5, 0.5);
    axis->OnZoom(0.5, kNaN, 0.5);
    EXPECT_EQ(start, axis->GetStart());
    provider.period = 0; // no division by zero, no span below one millisecond per sample
    // With a period of 0 a sample counts as one millisecond, so the shortest span is 4 * 1 = 4 ms.
    // Near 1.3e13 a double still resolves about 0.002 ms, which lets the exact comparison hold.
    axis->OnZoom(1e-20, 0, 0);
    EXPECT_EQ(4.0, axis->GetEnd() - axis->GetStart());
}

TEST_F(GraphTimeAxisTest, StartEndAndMiddleLabelsAsTheWidthAllows)
{
    // Labels are formatted in the local time zone, so it has to be fixed for the text 12:34.56 to
    // come out on machines in other zones.
    Halyard::Test::ScopedTimeZone zone("UTC");
    provider.times.values = Halyard::Test::SampleTimes(0, 1000, 1);
    const struct
    {
        float width;
        std::size_t labels;
    } cases[] = {{90, 1}, {96, 2}, {143, 2}, {144, 3}};
    // The limits 96 and 144 are two and three times 48: a second label appears as soon as two fit
    // side by side, the middle one when three do. Below that the start label alone remains.
    for (const auto& c : cases) {
        auto axis = MakeAxis(60, "hh:mm.ss");
        axis->SetStart(45296000 + 11644473600000.0); // 12:34:56 of 1970-01-01
        graphics.adaptor->calls.clear();
        axis->DrawLabels(CGUIRect(0, 0, c.width, 12), CGUIRect(0, 0, c.width, 12));
        const auto texts = graphics.adaptor->Matching("Text ");
        ASSERT_EQ(c.labels, texts.size()) << c.width;
        EXPECT_NE(std::string::npos, texts[0].find("'12:34.56'"));
    }
    // When the text measures zero wide, the width cannot tell how many labels fit. One label is
    // drawn then, even on an axis 300 wide.
    graphics.adaptor->charWidth = 0;
    auto axis = MakeAxis(60, "hh:mm:ss");
    graphics.adaptor->calls.clear();
    axis->DrawLabels(CGUIRect(0, 0, 300, 12), CGUIRect(0, 0, 300, 12));
    EXPECT_EQ(1u, graphics.adaptor->Matching("Text ").size());
}

TEST_F(GraphTimeAxisTest, AnUnknownFormatPostsItsMessage)
{
    // The recorder has to exist before the axis, because the message is posted while the axis is
    // being built.
    Halyard::Test::SystemMessageRecorder messages;
    auto axis = MakeAxis(60, "mm:hh");
    ASSERT_EQ(1u, messages.Texts().size());
    EXPECT_EQ("Graph time format not found. Using hh:mm:ss instead.", messages.Texts()[0]);
}

TEST(GraphTextAxisLabels, SplitAtCommas)
{
    using V = std::vector<std::string>;
    // A comma ends a label, and the rest after the last comma counts only if it has characters. So
    // a trailing comma adds no label, while two bare commas end two empty ones.
    EXPECT_EQ((V{"A", "B", "C"}), GraphTextAxis::SplitLabels("A,B,C"));
    EXPECT_EQ((V{"A", "B"}), GraphTextAxis::SplitLabels("A,B,"));
    EXPECT_EQ((V{"", "B"}), GraphTextAxis::SplitLabels(",B"));
    EXPECT_EQ((V{}), GraphTextAxis::SplitLabels(""));
    EXPECT_EQ((V{"", ""}), GraphTextAxis::SplitLabels(",,"));
}

TEST_F(GraphAxisTest, TextAxisRelabelsWhenItsTagChanges)
{
    auto labelTag = Tag::Value::CreateString("Mo,Tu,We", 64);
    TagFinder finder = [&](std::uint32_t id) { return id == 9 ? labelTag.Get() : nullptr; };
    FakeTrendSource samples;
    AxisSettings settings;
    settings.labels = true;
    // The axis covers 3 elements and reads its labels from tag 9. Its span is the element count,
    // not the label count, so it stays 3 when fewer labels arrive.
    GraphTextAxis axis(nullptr, &host, control, settings, samples, 3, 3, 9, finder, {});
    EXPECT_EQ(3u, axis.GetLabels().size());
    EXPECT_DOUBLE_EQ(3, axis.GetEnd() - axis.GetStart());
    labelTag->Set(std::string("Sa,Su"));
    axis.OnValueChanged(labelTag->GetData());
    EXPECT_EQ((std::vector<std::string>{"Sa", "Su"}), axis.GetLabels());
    EXPECT_EQ(1, control.layouts);
    EXPECT_EQ(1, control.valueTexts);
    Layout(axis);
    graphics.adaptor->calls.clear();
    ASSERT_TRUE(DrawAxis(axis));
    const auto texts = graphics.adaptor->Matching("Text ");
    // Three elements but two labels: the third position is still drawn, with an empty text.
    ASSERT_EQ(3u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("'Sa'"));
    EXPECT_NE(std::string::npos, texts[2].find("''"));

    // The finder knows no tag 77. The axis is built all the same and just has no labels.
    GraphTextAxis missing(nullptr, &host, control, settings, samples, 3, 3, 77, finder, {});
    EXPECT_TRUE(missing.GetLabels().empty());
}

} // namespace
