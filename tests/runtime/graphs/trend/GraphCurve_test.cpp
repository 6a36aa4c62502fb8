// Curves and their markers, drawn into a recording adaptor: visible samples, segments, colours,
// bars side by side, stacked areas, limit bands, ruler values, thinning to the plot's columns
// and the inputs that must draw nothing.
#include <trend/AxisLabelFormat.h>
#include <trend/GraphCurve.h>
#include <trend/GraphRuler.h>
#include <trend/GraphTimeAxis.h>
#include <trend/TrendCurves.h>

#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>
#include <render/RenderTarget.h>

#include <support/FakeSubscriptionHost.h>
#include <support/FakeTrendPieces.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace Graphs;
using Halyard::Test::FakeTrendSource;
using Halyard::Test::ScopedMeasuringGraphics;

namespace {

// With 100 px both ways a value of 0 to 100 maps to one pixel per unit and an X range of 0 to 10
// to ten pixels per unit, so the expected coordinates in the tests can be worked out by hand.
const CGUIRect kPlot(0, 0, 100, 100);

AxisSettings Axis(AxisSide side, float lower, float upper)
{
    AxisSettings s;
    s.side = side;
    s.lower = ConstantLimit(lower);
    s.upper = ConstantLimit(upper);
    return s;
}

// A time axis from 0 over the samples (a millisecond apart) and its ruler.
struct RulerOnSamples
{
    // The sample times are copied into the provider, so a test that changes its own `times`
    // afterwards does not move the ruler's samples. Set up the times first, then build this
    // object.
    RulerOnSamples(const FakeTrendSource& times, double span)
    {
        provider.times.values = times.values;
        provider.period = 1;
        AxisSettings settings;
        settings.span = span;
        settings.timeAxis = true;
        axis = std::make_unique<GraphTimeAxis>(nullptr, &host, control, settings, "hh:mm:ss",
                                               provider, provider.times);
        axis->SetStart(0);
        ruler = std::make_unique<GraphRuler>(RulerSettings{}, 1, false, control, &host, *axis,
                                             provider.times, TagFinder{});
    }

    // The axis and the ruler are handed references and pointers to these three members. They are
    // declared first so that they exist before the two are built and are destroyed after them; the
    // ruler, which uses the axis, goes first of all.
    Halyard::Test::FakeTrendProvider provider;
    Halyard::Test::FakeSubscriptionHost host;
    Halyard::Test::FakeGraphControl control;
    std::unique_ptr<GraphTimeAxis> axis;
    std::unique_ptr<GraphRuler> ruler;
};

// X from 0 to 10 over 100 px, values 0 to 100 over 100 px (y = 100 - v).
class GraphCurveTest : public ::testing::Test
{
protected:
    // Index 0 is the newest sample: times run 9, 8 .. 0 while values run 10, 20 .. 100. Sample 0
    // therefore lands at x = 9 * 10 = 90 and y = 100 - 10 = 90, and sample 9 at 0,0.
    GraphCurveTest()
    {
        x.SetPlotArea(kPlot);
        y.SetPlotArea(kPlot);
        times.values = Halyard::Test::SampleTimes(9, 1, 10);
        values.values = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    }

    // Bands and markers are off and the line is on, so only the second colour shows. The first and
    // third colours differ from it, which makes a wrong choice of colour visible in the recorded
    // call.
    void Plain(GraphCurve& curve, std::uint32_t colour = 0xFFFF0000u)
    {
        curve.Configure(0xFF0000FFu, colour, 0xFF00FF00u, 2, false, true, 1000, false, 0, 0, 4,
                        255);
    }
    // The same rectangle serves for all four areas, and by default the curve is the only one drawn
    // (count 1, index 0). Tests of bars and stacked areas pass their own count and index.
    bool DrawCurve(GraphCurve& curve, std::uint32_t count = 1, std::uint32_t index = 0)
    {
        return curve.Draw(count, index, kPlot, kPlot, kPlot, kPlot);
    }
    std::vector<std::string> Calls(const std::string& prefix)
    {
        return graphics.adaptor->Matching(prefix);
    }

    // Declared first, so the recording adaptor is in place before the other members are built and
    // goes away after them. The scales further down are built from the settings, ranges and format
    // above them, so that order matters too.
    ScopedMeasuringGraphics graphics;
    AxisLabelFormatNumber format{0, ""};
    AxisSettings xSettings = Axis(AxisSide::X, 0, 10);
    AxisSettings ySettings = Axis(AxisSide::Left, 0, 100);
    AxisRange xRange, yRange;
    AxisScale x{xSettings, xRange, format};
    AxisScale y{ySettings, yRange, format};
    FakeTrendSource times, values;
};

TEST_F(GraphCurveTest, LineThroughTheVisibleSamplesInColourTwo)
{
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    Plain(curve);
    ASSERT_TRUE(DrawCurve(curve));
    const auto lines = Calls("Polyline");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Polyline 10 90,90 80,80 70,70 60,60 50,50 40,40 30,30 20,20 10,10 0,0 ffff0000 w2",
              lines[0]);
    EXPECT_EQ(0, graphics.adaptor->clip.GetX1()); // the clip is put back
    EXPECT_EQ(1000, graphics.adaptor->clip.GetX2());

    // From the newest sample not right of the range to the first one left of it.
    x.SetRangeInArea(2.5, 5.5, kPlot);
    graphics.adaptor->calls.clear();
    DrawCurve(curve);
    EXPECT_EQ(4u, curve.GetPointsDrawn()); // 5, 4, 3 and 2
    // The range of 3 units over 100 px gives 33.33 px a unit. Time 5 lands at (5 - 2.5) * 33.33 =
    // 83.33 and time 2 at -16.67: the point left of the plot is kept so that the line runs up to
    // the edge, where the clip cuts it.
    EXPECT_EQ(0u,
              Calls("Polyline").at(0).find("Polyline 4 83.3333,50 50,40 16.6667,30 -16.6667,20"));
    EXPECT_LT(times.reads, 200u);
}

TEST_F(GraphCurveTest, ColoursAreLimitedToTheMaximumAlpha)
{
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    // The last argument is an upper limit for alpha, not a factor. 0xFF comes down to 128 = 0x80,
    // while 0x20 is already below the limit and stays as it is.
    curve.Configure(0xFF0000FFu, 0xFFFF0000u, 0x2000FF00u, 1, false, true, 100, false, 0, 0, 1,
                    128);
    EXPECT_EQ(0x800000FFu, curve.GetColour(0));
    EXPECT_EQ(0x80FF0000u, curve.GetColour(1));
    EXPECT_EQ(0x2000FF00u, curve.GetColour(2));
    DrawCurve(curve);
    EXPECT_NE(std::string::npos, Calls("Polyline")[0].find("80ff0000"));
}

// Each case takes back the condition of the one before, so that a single reason is left for
// drawing nothing.
TEST_F(GraphCurveTest, NothingToDraw)
{
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    Plain(curve);
    curve.Configure(0, 0xFFFF0000u, 0, 1, false, true, 0, false, 0, 0, 1, 255);
    DrawCurve(curve); // a maximum of 0 samples
    EXPECT_TRUE(graphics.adaptor->calls.empty());
    // Brings the maximum back to 1000 samples; from here the empty values alone must stop the
    // drawing, although the times still hold ten samples.
    Plain(curve);
    values.values.clear();
    DrawCurve(curve);
    EXPECT_TRUE(graphics.adaptor->calls.empty());
    values.values = {1, 2, 3};
    x.SetRangeInArea(5, 5, kPlot); // a broken scale
    DrawCurve(curve);
    EXPECT_TRUE(graphics.adaptor->calls.empty());
    // The range is valid again, so the rectangle without width is the only reason left.
    x.SetRangeInArea(0, 10, kPlot);
    const CGUIRect empty(0, 0, 0, 100);
    curve.Draw(1, 0, empty, empty, empty, empty);
    EXPECT_TRUE(graphics.adaptor->calls.empty());
}

TEST_F(GraphCurveTest, SegmentEndsAndNonFiniteValuesSplitTheLine)
{
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    Plain(curve);
    // Sample 3 is the oldest of its segment, so the first line takes samples 0 to 3 and the next
    // one starts at sample 4. The NaN at sample 7 ends that line after 4, 5 and 6 and leaves 8 and
    // 9 for the last one.
    times.segmentStarts = {3};
    values.values[7] = std::nan("");
    DrawCurve(curve);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Polyline 4 "));
    EXPECT_EQ(0u, lines[1].find("Polyline 3 "));
    EXPECT_EQ(0u, lines[2].find("Polyline 2 10,10 0,0"));
    // The step across the segment end is drawn on its own.
    EXPECT_EQ((std::vector<std::string>{"Line 60,60,50,50 ffff0000 w2"}), Calls("Line "));
}

TEST_F(GraphCurveTest, XYCurvesDrawEveryPointInsideTheArea)
{
    // Without time order the X values cannot be searched, so the points are tested one by one and
    // keep their index order. X = 20 lies outside 0 to 10 and drops out; its neighbours at 1 and 3
    // are joined directly.
    times.timeOrdered = false;
    times.values = {5, 1, 20, 3};
    values.values = {50, 10, 20, 30};
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    Plain(curve);
    DrawCurve(curve);
    EXPECT_EQ((std::vector<std::string>{"Polyline 3 50,50 10,90 30,70 ffff0000 w2"}),
              Calls("Polyline"));
}

TEST_F(GraphCurveTest, LongRangesDrawFourPointsPerColumnAndKeepTheSpike)
{
    const std::size_t n = 100000;
    // 100,000 samples over 100 px are 1,000 to a column, far more than can be drawn one by one.
    // The two spikes are single samples, which thinning by a fixed step would very likely miss.
    times.values = Halyard::Test::SampleTimes(10, 10.0 / n, n);
    values.values.assign(n, 50);
    values.values[n / 3] = 99;
    values.values[n / 2] = 1;
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    Plain(curve);
    // The maximum of 1000 set by Plain is raised to n so that the whole history may be drawn, the
    // spikes in its middle included.
    curve.Configure(0, 0xFFFF0000u, 0, 1, false, true, n, false, 0, 0, 1, 255);
    DrawCurve(curve);
    // 101 columns rather than 100 allow for a partly covered column at the edge. Every other value
    // is 50, so a y of 1 or 99 in the line can only come from a spike.
    EXPECT_LE(curve.GetPointsDrawn(), 4u * 101);
    const std::string line = Calls("Polyline").at(0);
    EXPECT_NE(std::string::npos, line.find(",1 "));  // the spike up to 99
    EXPECT_NE(std::string::npos, line.find(",99 ")); // and the one down to 1
}

// A curve over a ring keeps the extremes of its blocks between frames: whatever happened to the
// ring since (appends past its end, a reset refilled with the same times, a load, segment marks
// and gaps, a range moved by a fraction of a column or sliding on with each new sample), it
// draws exactly what a curve draws that reads every sample. Once with about 190 samples a column
// (small blocks cut by the columns), once with about 3,000 (large blocks inside a column, small
// ones at its edges).
TEST_F(GraphCurveTest, LongRangesKeptBetweenFramesDrawWhatANewCurveDraws)
{
    struct Case
    {
        std::uint32_t capacity;
        // A sample whose running number divides by `markEvery` starts a segment; one that leaves a
        // remainder of 7 on division by `gapEvery` is NaN. Both depend on the number alone, so
        // writing the same numbers again puts marks and gaps in the same places.
        std::uint32_t markEvery, gapEvery;
        // Four points a column, and a column cut by a mark or a gap draws up to four more.
        std::size_t points;
        // Frames of a running trend, each checked against a new curve.
        int slides;
    };
    for (const Case& c :
         {Case{20001, 1201, 1499, 4 * 101, 80}, Case{320001, 40009, 70001, 4 * 130, 12}}) {
        SCOPED_TRACE(c.capacity);
        const std::uint32_t capacity = c.capacity;
        GraphRing ring(capacity, {TagSpec{1}}, true, true);
        GraphTimeSource ringTimes(ring, true);
        GraphTagSource ringValues(ring, 0, nullptr, true);
        // Running number of the next sample. Times are 1000 times this number, so the newest
        // sample in the ring is always at 1000 * (next - 1), which `range` relies on.
        std::uint64_t next = 0;
        // The sine stays within 5 to 95 and every 997th sample stands out by 4, so finite values
        // fit the 0 to 100 axis. The phase changes the values without touching the times.
        const auto append = [&](std::uint32_t count, double phase) {
            for (std::uint32_t k = 0; k < count; ++k, ++next) {
                double v = 50 + 45 * std::sin(next * 0.013 + phase) + (next % 997 == 0 ? 4 : 0);
                if (next % c.gapEvery == 7)
                    v = std::nan("");
                ring.Append(1000 * next, {v}, next % c.markEvery == 0);
            }
        };
        // The recording is cleared before each draw, so the result holds the polylines of this one
        // curve and two results can be compared directly.
        const auto drawn = [&](GraphCurve& curve) {
            graphics.adaptor->calls.clear();
            DrawCurve(curve);
            return Calls("Polyline");
        };
        // Nine tenths of the ring in view.
        const double span = 900.0 * capacity;
        // Wider by `more` on the old side.
        const auto range = [&](double offset, double more = 0) {
            const double newest = 1000.0 * static_cast<double>(next - 1);
            x.SetRangeInArea(newest - span - more + offset, newest + offset, kPlot);
        };
        // This one curve lives through all the steps below, so whatever it keeps between frames is
        // put to the test by each change to the ring or the range.
        GraphLineCurve kept(0, x, y, ringTimes, ringValues, nullptr);
        kept.Configure(0, 0xFFFF0000u, 0, 1, false, true, capacity, false, 0, 0, 1, 255);
        // The reference reads every sample: a copy of the ring's samples in plain sources.
        const auto same = [&](const char* step) {
            const std::uint32_t n = ringTimes.GetCount();
            FakeTrendSource copyTimes, copyValues;
            copyTimes.values.resize(n);
            copyValues.values.resize(n);
            ringTimes.GetValues(0, n, copyTimes.values.data());
            ringValues.GetValues(0, n, copyValues.values.data());
            for (std::uint32_t i = 0; i < n; ++i)
                if (ringTimes.IsSegmentStart(i))
                    copyTimes.segmentStarts.insert(i);
            // Built anew for each step, so it cannot carry anything over from an earlier frame.
            GraphLineCurve fresh(0, x, y, copyTimes, copyValues, nullptr);
            fresh.Configure(0, 0xFFFF0000u, 0, 1, false, true, capacity, false, 0, 0, 1, 255);
            const std::vector<std::string> expected = drawn(fresh);
            // Two empty results would compare equal and prove nothing, so the reference has to
            // have drawn something first.
            ASSERT_FALSE(expected.empty()) << step;
            EXPECT_EQ(drawn(kept), expected) << step;
            EXPECT_LE(kept.GetPointsDrawn(), c.points) << step;
        };
        const auto part = [&](double share) {
            return static_cast<std::uint32_t>(share * capacity);
        };

        // Fills the ring to 95 percent: more than the nine tenths in view, but not yet wrapped.
        // With a capacity of 20001 that is 19000 samples.
        append(part(0.95), 0);
        range(0);
        same("first frame");
        same("nothing changed");
        append(1, 0);
        range(0);
        same("one sample more");
        // The plot has 100 columns, so span / 100 is one column and the range moves back by 0.74
        // of it. No sample has changed, yet each column now covers other samples.
        range(-span / 100 * 0.74);
        same("the range moved by a fraction of a column");
        // 0.95 and 0.15 of the capacity add up to more than 1, so the newest samples now overwrite
        // the oldest slots.
        append(part(0.15), 0);
        range(0);
        same("the ring wrapped");
        // More than a full turn: each slot has been written again since the last frame, so nothing
        // kept from that frame still holds.
        append(capacity + 17, 0);
        range(0);
        same("more samples than the ring holds");
        // A running trend: a sample or a few more each frame and the range following them, in
        // a full ring. Column edges move over block boundaries, the oldest slots are written
        // again, and now and then a mark or a gap comes into view.
        for (int frame = 0; frame < c.slides; ++frame) {
            // One, two or three samples in turn, so that the columns do not advance by the same
            // step each frame.
            append(1 + frame % 3, 0);
            // The first half of the frames shows nine tenths of the ring. The second half adds
            // span / 9 = 100 * capacity on the old side, which makes 1000 * capacity in all, the
            // time a full ring covers. That brings the slots about to be overwritten into view.
            range(0, frame < c.slides / 2 ? 0 : span / 9);
            same(frame < c.slides / 2 ? "sliding on" : "sliding on, the whole ring in view");
        }
        append(part(0.02), 0);
        range(0, span / 9);
        same("many samples more, the whole ring in view");

        // The same times again with other values, after a reset and after a load.
        const std::uint64_t from = next - part(0.925);
        ring.Reset();
        // Going back to the same running numbers gives the same times, marks and gaps; only the
        // phase of 1.5 makes the values differ. A curve that recognised its kept blocks by their
        // times alone would draw the old values here.
        next = from;
        append(part(0.925), 1.5);
        range(0);
        same("reset and refilled");
        // A load writes the slots from 0 on and publishes them at the end: here the same slots
        // and times as before, only the values differ.
        ring.Indices().Publish(0, 0, 0);
        next = from;
        append(part(0.925), 3.0);
        // The count has to match the number of samples written since the ring was emptied. At
        // 0.925 of the capacity they still fill the nine tenths in view.
        ring.PublishLoaded(part(0.925));
        range(0);
        same("loaded");
    }
}

// A source that counts the samples read through it and passes everything on.
class CountingSource final : public GraphDataSource
{
public:
    // Keeps only a reference, so the wrapped source has to outlive this object.
    explicit CountingSource(const GraphDataSource& source) : m_Source(source) {}

    double GetValue(std::uint32_t logical) const override
    {
        ++reads;
        return m_Source.GetValue(logical);
    }
    void GetValues(std::uint32_t first, std::uint32_t count, double* out) const override
    {
        // A block counts as `count` reads, not as one call, so reading the whole history in large
        // blocks would still show up in the total.
        reads += count;
        m_Source.GetValues(first, count, out);
    }
    std::uint32_t GetCount() const override { return m_Source.GetCount(); }
    std::uint32_t GetCapacity() const override { return m_Source.GetCapacity(); }
    bool IsSegmentStart(std::uint32_t logical) const override
    {
        return m_Source.IsSegmentStart(logical);
    }
    void GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                          std::uint8_t* out) const override
    {
        m_Source.GetSegmentStarts(first, count, out);
    }
    bool IsSearchable() const override { return m_Source.IsSearchable(); }
    std::vector<std::uint32_t> GetRunStarts() const override { return m_Source.GetRunStarts(); }
    bool HoldsTagValues() const override { return m_Source.HoldsTagValues(); }
    std::uint32_t ToPhysicalIndex(std::uint32_t logical) const override
    {
        return m_Source.ToPhysicalIndex(logical);
    }
    // The ring and the tag's place in it are passed on without counting. They lead the curve to
    // the summaries; a wrapper that hid them would leave it only the counted samples to draw from.
    const Graphs::GraphRing* GetRing() const override { return m_Source.GetRing(); }
    std::optional<std::size_t> GetRingTag() const override { return m_Source.GetRingTag(); }

    // Mutable because the reading methods that count are const.
    mutable std::uint64_t reads = 0;

private:
    const GraphDataSource& m_Source;
};

// The first frame over a long history draws from the summaries the ring keeps with its samples,
// after appends and after a load alike: it reads a few samples at the columns' edges, not the
// hundreds of thousands in view.
TEST_F(GraphCurveTest, TheFirstFrameOverALongRingReadsTheRingsSummariesNotItsSamples)
{
    const std::uint32_t capacity = 320001;
    GraphRing ring(capacity, {TagSpec{1}}, true, true);
    GraphTimeSource ringTimes(ring, true);
    GraphTagSource ringValues(ring, 0, nullptr, true);
    // Stops one short of the capacity, at 320,000 samples. The last one has number capacity - 2,
    // which is where `newest` below comes from.
    for (std::uint64_t k = 0; k + 1 < capacity; ++k) {
        ring.Append(1000 * k, {50 + 45 * std::sin(static_cast<double>(k) * 0.013)}, false);
    }
    const double newest = 1000.0 * (capacity - 2);
    x.SetRangeInArea(newest - 900.0 * capacity, newest, kPlot);
    // 288,000 samples are in view, so the limit of a tenth checked below is 28,800 reads for the
    // times and as many for the values.
    const std::uint64_t inView = 9 * capacity / 10;
    // Each call builds its own curve and its own counters, so it really measures a first frame:
    // nothing is kept from the frame before and the counts start at 0. The two local sources hide
    // the fixture's members of the same names.
    const auto firstFrame = [&](const char* step) {
        SCOPED_TRACE(step);
        CountingSource times(ringTimes), values(ringValues);
        GraphLineCurve curve(0, x, y, times, values, nullptr);
        curve.Configure(0, 0xFFFF0000u, 0, 1, false, true, capacity, false, 0, 0, 1, 255);
        DrawCurve(curve);
        // A curve that drew nothing would also read very little, so the number of points is
        // checked before the reads.
        EXPECT_GT(curve.GetPointsDrawn(), 100u);
        EXPECT_LT(values.reads, inView / 10);
        EXPECT_LT(times.reads, inView / 10);
    };
    firstFrame("appended");
    // A load: the slots written from 0 on, published at the end.
    ring.Indices().Publish(0, 0, 0);
    // Writes times and values straight into the slots instead of appending them. The cosine
    // replaces the sine, so the values differ from those appended before at the same times.
    for (std::uint32_t slot = 0; slot + 1 < capacity; ++slot) {
        ring.Times().Set(slot, 1000 * slot);
        ring.Tag(0).SetAt(slot, 50 + 45 * std::cos(slot * 0.013));
    }
    // capacity - 1 is the number of slots just filled, the same number of samples as in the first
    // part.
    ring.PublishLoaded(capacity - 1);
    firstFrame("loaded");
}

TEST_F(GraphCurveTest, MarkersInTheBandColourOfEachPoint)
{
    values.limitLow = 25;
    values.limitHigh = 75;
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    curve.Configure(0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 1, true, false, 100, true,
                    CurveMarker::Square, 6, 1, 255);
    DrawCurve(curve);
    EXPECT_TRUE(Calls("Polyline").empty()); // the line is hidden
    // Limit lines are pixel rows, and y = 100 - v turns them round: the lower limit of 25 becomes
    // row 75 and the upper limit of 75 becomes row 25. The first line belongs to the lower limit.
    EXPECT_FLOAT_EQ(75, curve.GetFirstLimitLine());
    EXPECT_FLOAT_EQ(25, curve.GetSecondLimitLine());
    const auto markers = Calls("Primitive");
    ASSERT_EQ(10u, markers.size());
    EXPECT_EQ("Primitive 6 at 90,90 ff0000ff w1", markers[0]); // 10: below the lower limit
    EXPECT_EQ("Primitive 6 at 50,50 ffff0000 w1", markers[4]);
    EXPECT_EQ("Primitive 6 at 0,0 ff00ff00 w1", markers[9]); // 100: above the upper limit
}

// Bands are switched on but the source has no limits. The lines then fall on the bottom and top
// edges, which leaves the whole plot to the middle band.
TEST_F(GraphCurveTest, LimitsOfATagWithoutLimitsStayOnThePlot)
{
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    curve.Configure(0, 0xFFFF0000u, 0, 1, true, true, 100, false, 0, 0, 1, 255);
    DrawCurve(curve);
    EXPECT_FLOAT_EQ(100, curve.GetFirstLimitLine());
    EXPECT_FLOAT_EQ(0, curve.GetSecondLimitLine());
}

TEST_F(GraphCurveTest, ThreeBarCurvesShareASlotOfFortyPixels)
{
    AxisSettings wide = Axis(AxisSide::X, 0, 5);
    AxisRange wideRange;
    AxisScale bars(wide, wideRange, format);
    // 200 px over 5 units make a slot of 40 px for each sample, and the one at time 1 owns 40 to
    // 80.
    bars.SetRangeInArea(0, 5, CGUIRect(0, 0, 200, 100));
    times.values = {1};
    values.values = {40};
    GraphBarCurve curve(3, bars, y, times, values, nullptr);
    Plain(curve);
    curve.Draw(3, 1, kPlot, kPlot, CGUIRect(0, 0, 200, 100), kPlot);
    EXPECT_FLOAT_EQ(10, curve.GetGap());
    EXPECT_FLOAT_EQ(10, curve.GetPitch());
    EXPECT_FLOAT_EQ(10, curve.GetBarWidth());
    EXPECT_FLOAT_EQ(5, curve.GetOffset());
    // Three bars of 10 px leave 10 px of the slot free. The second curve of three takes its
    // middle, 55 to 65, and the value 40 reaches from the base at 100 up to y = 60.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 55,60,65,100 ffff0000 w1"}),
              Calls("FilledRect"));

    bars.SetRangeInArea(0, 2, CGUIRect(0, 0, 200, 100)); // 100 px a slot: wider spacing
    curve.Draw(2, 0, kPlot, kPlot, CGUIRect(0, 0, 200, 100), kPlot);
    // In the wide slot a bar is one pixel narrower than the pitch, which separates neighbours; in
    // the 40 px slot both were 10 and the bars touched.
    EXPECT_FLOAT_EQ(33, curve.GetPitch());
    EXPECT_FLOAT_EQ(32, curve.GetBarWidth());
}

TEST_F(GraphCurveTest, BarsTakeTheirBandColourAndSetTheRulerToBandMode)
{
    values.limitLow = 25;
    values.limitHigh = 75;
    RulerOnSamples on(times, 10);
    GraphRuler& ruler = *on.ruler;
    GraphBarCurve curve(3, x, y, times, values, &ruler);
    curve.Configure(0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 1, true, true, 100, false, 0, 0, 1, 255);
    DrawCurve(curve);
    EXPECT_TRUE(ruler.IsBand());
    // The ruler becomes as wide as a sample's slot: 100 px over 10 units.
    EXPECT_FLOAT_EQ(10, ruler.GetLineWidth());
    const auto bars = Calls("FilledRect");
    ASSERT_EQ(10u, bars.size());
    EXPECT_NE(std::string::npos, bars[0].find("ff0000ff"));
    EXPECT_NE(std::string::npos, bars[4].find("ffff0000"));
    EXPECT_NE(std::string::npos, bars[9].find("ff00ff00"));
}

TEST_F(GraphCurveTest, StackedAreasAddUpAndTheFirstShownCurveResetsTheSums)
{
    // Both curves share this vector. Each adds its values to the sums it finds and uses the sums
    // from before as its lower edge, so the curves have to be drawn in index order.
    auto sums = std::make_shared<std::vector<double>>();
    times.values = {8, 6, 4};
    values.values = {10, 20, 30};
    FakeTrendSource second({5, 5, 5});
    GraphAreaCurve bottom(2, sums, 500, x, y, times, values, nullptr);
    GraphAreaCurve top(2, sums, 500, x, y, times, second, nullptr);
    EXPECT_EQ(500u, sums->size());
    EXPECT_EQ(500u, bottom.GetLowerBoundary().size());
    Plain(bottom);
    Plain(top);
    // The second frame must repeat the first exactly, which works only because the curve at index
    // 0 starts the sums again. Otherwise the bottom curve would start at 15 in the second frame
    // and reach 25 instead of 10 at its first sample.
    for (int frame = 0; frame < 2; ++frame) {
        graphics.adaptor->calls.clear();
        bottom.Draw(2, 0, kPlot, kPlot, kPlot, kPlot);
        top.Draw(2, 1, kPlot, kPlot, kPlot, kPlot);
        const auto polygons = Calls("Polygon");
        ASSERT_EQ(2u, polygons.size());
        // The upper edge runs from newest to oldest, the lower edge back again, and the first
        // point closes the shape: 3 + 3 + 1 points. The top curve's lower edge repeats the upper
        // edge of the bottom one, and its sums of 15, 25 and 35 give y = 85, 75 and 65.
        EXPECT_EQ(0u, polygons[0].find("Polygon 7 80,90 60,80 40,70 40,100 60,100 80,100 80,90"));
        EXPECT_EQ(0u, polygons[1].find("Polygon 7 80,85 60,75 40,65 40,70 60,80 80,90 80,85"))
            << polygons[1];
    }
    EXPECT_DOUBLE_EQ(15, (*sums)[0]);

    // A curve that is alone does not stack. The shared vector keeps its 3 elements although 500
    // were asked for, and the lower edge needs just its two corners, which makes 3 + 2 + 1 points.
    auto untouched = std::make_shared<std::vector<double>>(3, 1.0);
    GraphAreaCurve filled(1, untouched, 500, x, y, times, values, nullptr);
    EXPECT_EQ(3u, untouched->size());
    Plain(filled);
    graphics.adaptor->calls.clear();
    DrawCurve(filled);
    EXPECT_EQ(0u, Calls("Polygon").at(0).find("Polygon 6 80,90 60,80 40,70 40,100 80,100 80,90"));
}

TEST_F(GraphCurveTest, StackedRangesAddUpWhileTheAxisScalesItself)
{
    auto sums = std::make_shared<std::vector<double>>();
    values.rangeLow = -5;
    values.rangeHigh = 50;
    GraphAreaCurve curve(2, sums, 10, x, y, times, values, nullptr);
    // Both start values lie inside the source's range of -5 to 50, so the first call has to move
    // both outwards.
    double low = -1, high = 10;
    curve.MeasureLabels(low, high);
    EXPECT_DOUBLE_EQ(-5, low);
    EXPECT_DOUBLE_EQ(50, high);
    ySettings.autoscale = true;
    y.SetAutoscale(true);
    // Low and high carry over from the first call. With autoscaling on, the range's upper end of
    // 50 goes on top of the 50 already there and gives 100, while low comes out at 0.
    curve.MeasureLabels(low, high);
    EXPECT_DOUBLE_EQ(0, low);
    EXPECT_DOUBLE_EQ(100, high);
}

TEST_F(GraphCurveTest, RulerValueTagFollowsTheRulersSample)
{
    RulerOnSamples on(times, 9);
    GraphRuler& ruler = *on.ruler;
    // -1 is not among the sample values, so it shows whether the curve has written the tag. It is
    // put back further down for the same reason.
    auto tag = Tag::Value::Create<double>(-1.0);
    GraphLineCurve curve(0, x, y, times, values, &ruler);
    Plain(curve);
    curve.SetRulerValueTag(tag.Get());
    ruler.SetPosition(3);
    DrawCurve(curve);
    EXPECT_DOUBLE_EQ(70, tag->AsDouble()); // sample 6 at time 3
    tag->Set(-1.0);
    DrawCurve(curve); // same sample: not written again
    EXPECT_DOUBLE_EQ(-1, tag->AsDouble());
    // The ruler still stands on the same sample, so only the forced update makes the curve write
    // 70 again.
    ruler.SetForceUpdate(true);
    DrawCurve(curve);
    EXPECT_DOUBLE_EQ(70, tag->AsDouble());
    // Hiding writes 0, so the tag does not go on showing the value of a curve that is no longer
    // seen.
    curve.Hide();
    EXPECT_DOUBLE_EQ(0, tag->AsDouble());
}

TEST_F(GraphCurveTest, CurveRecordsConfigureTheCurve)
{
    auto tag = Tag::Value::Create<double>(0.0);
    // Layout as filled in below: ruler tag id at 4, flags at 8, line width at 10, marker style and
    // size at 11 and 12, maximum alpha at 13, three colours at 16, 20 and 24, curve id at 28. The
    // ids and colours are copied bytewise, so their offsets need no alignment.
    std::uint8_t record[36] = {};
    const std::uint32_t rulerTag = 12, c1 = 0xFF010203u, c2 = 0xFF040506u, c3 = 0x10070809u;
    std::memcpy(record + 4, &rulerTag, 4);
    record[8] = 1 | 2 | 4;
    record[10] = 3;
    record[11] = CurveMarker::Diamond;
    record[12] = 8;
    record[13] = 200;
    std::memcpy(record + 16, &c1, 4);
    std::memcpy(record + 20, &c2, 4);
    std::memcpy(record + 24, &c3, 4);
    record[28] = 77;
    GraphLineCurve curve(0, x, y, times, values, nullptr);
    TagFinder finder = [&](std::uint32_t id) { return id == 12 ? tag.Get() : nullptr; };
    ASSERT_TRUE(curve.ConfigureFromCurveRecord(record, sizeof record, 600, finder));
    EXPECT_EQ(77, curve.GetCurveId());
    // The maximum alpha of 200 is 0xC8, so 0xFF comes down to it, while the third colour's 0x10 is
    // lower and stays.
    EXPECT_EQ(0xC8040506u, curve.GetColour(1));
    EXPECT_EQ(0x10070809u, curve.GetColour(2));
    EXPECT_FLOAT_EQ(3, curve.GetLineWidth());
    EXPECT_EQ(600u, curve.GetMaxSamples());
    EXPECT_NE(nullptr, curve.GetMarker());
    EXPECT_EQ(tag.Get(), curve.GetRulerValueTag());
    // Changes the low byte of the id from 12 to 13, for which the finder returns null. Configuring
    // again has to drop the tag and the marker set by the first record, not keep them.
    record[4] = 13;
    record[11] = 6; // no such marker
    ASSERT_TRUE(curve.ConfigureFromCurveRecord(record, sizeof record, 600, finder));
    EXPECT_EQ(nullptr, curve.GetRulerValueTag());
    EXPECT_EQ(nullptr, curve.GetMarker());
    // 20 bytes end before the second colour at offset 20, so the record is refused.
    EXPECT_FALSE(curve.ConfigureFromCurveRecord(record, 20, 600, finder));

    std::uint8_t xy[28] = {};
    xy[8] = 1;
    // A 16-bit number with the low byte first: 0x012C = 300. The limit of 200 passed along with
    // the record is smaller and wins.
    xy[14] = 0x2C; // 300
    xy[15] = 0x01;
    std::memcpy(xy + 16, &c1, 4);
    ASSERT_TRUE(curve.ConfigureFromXYRecord(xy, sizeof xy, 200));
    EXPECT_EQ(200u, curve.GetMaxSamples());
    // This kind of record carries one colour, which also fills the slots for the bands.
    EXPECT_EQ(c1, curve.GetColour(0));
    EXPECT_EQ(c1, curve.GetColour(2));
}

TEST_F(GraphCurveTest, ATargetLineWithoutAContextIsDrawnDirectly)
{
    GraphTargetLineCurve curve(CGUIRect(0, 0, 300.7f, 120.2f), 0, x, y, times, values, nullptr);
    ASSERT_NE(nullptr, curve.GetTarget());
    // The size in whole pixels is cut off, not rounded: 300.7 becomes 300.
    EXPECT_EQ(300u, curve.GetTarget()->Width());
    EXPECT_EQ(120u, curve.GetTarget()->Height());
    curve.Configure(0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 1, true, true, 100, false, 0, 0, 1, 255);
    DrawCurve(curve);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(1u, lines.size());
    // Bands are on, but the values have no limits, so the whole line lies in the middle band and
    // takes its colour.
    EXPECT_NE(std::string::npos, lines[0].find("ffff0000"));
    // The plot it draws into sets the target's size.
    EXPECT_EQ(100u, curve.GetTarget()->Width());
    EXPECT_EQ(100u, curve.GetTarget()->Height());
}

TEST_F(GraphCurveTest, TheFactorySlotsBuildEachKind)
{
    // A plain rectangle of four floats, not a CGUIRect: the texture slot has to accept it and read
    // its size from it.
    struct Rect
    {
        float left, top, right, bottom;
    };
    const TrendCurves::Values v{&x, &y, &times, &values, nullptr};
    auto sums = std::make_shared<std::vector<double>>();
    TrendCurves::Line stacked(2, sums, 500, v);
    EXPECT_EQ(500u, sums->size());
    EXPECT_EQ(500u, stacked.GetLowerBoundary().size());
    auto untouched = std::make_shared<std::vector<double>>();
    // With a count of 1 nothing is stacked, so the shared sums stay empty, unlike the 500 elements
    // that the count of 2 gave.
    TrendCurves::Line filled(1, untouched, 500, v);
    EXPECT_TRUE(untouched->empty());
    TrendCurves::Bar bars(3, 0, v);
    EXPECT_EQ(GraphCurve::Bars, bars.GetType());
    TrendCurves::Texture texture(Rect{0, 0, 300.7f, 120.2f}, 0, v);
    EXPECT_EQ(300u, texture.GetTarget()->Width());
    EXPECT_EQ(120u, texture.GetTarget()->Height());
    TrendCurves::Plain plain(0, v);
    Plain(plain);
    EXPECT_TRUE(DrawCurve(plain));
    EXPECT_EQ(1u, Calls("Polyline").size());
}

TEST(CurveMarkerShapes, GeometryPerStyleAndSize)
{
    ScopedMeasuringGraphics graphics;
    // Plus and cross have a line width of a fifth of their size but at least 1: 10 gives 2, 1
    // gives 1 and 255 gives 51. The filled shapes keep a width of 1.
    const struct
    {
        std::uint8_t style, size;
        int type;
        std::size_t vertices;
        float width;
    } cases[] = {
        {CurveMarker::Plus, 10, 1, 4, 2},     {CurveMarker::Plus, 1, 1, 4, 1},
        {CurveMarker::Square, 10, 6, 4, 1},   {CurveMarker::Cross, 10, 1, 4, 2},
        {CurveMarker::Cross, 255, 1, 4, 51},  {CurveMarker::Diamond, 10, 6, 4, 1},
        {CurveMarker::Triangle, 10, 4, 3, 1},
    };
    for (const auto& c : cases) {
        // Forgets the earlier markers, so that element 0 is the geometry of the one created next.
        graphics.adaptor->primitives.clear();
        auto marker = CurveMarker::Create(c.style, c.size);
        ASSERT_NE(nullptr, marker);
        ASSERT_EQ(1u, graphics.adaptor->primitives.size());
        const auto* geometry = graphics.adaptor->primitives[0];
        EXPECT_EQ(c.type, geometry->type) << int(c.style);
        EXPECT_EQ(c.vertices, geometry->vertices.size()) << int(c.style);
        EXPECT_FLOAT_EQ(c.width, marker->GetLineWidth()) << int(c.style) << " " << int(c.size);
    }
    graphics.adaptor->primitives.clear();
    auto triangle = CurveMarker::Create(CurveMarker::Triangle, 10);
    const auto& v = graphics.adaptor->primitives[0]->vertices;
    // The base is as wide as the size and the height is two thirds of it: 10 * 2 / 3 = 6.667.
    EXPECT_FLOAT_EQ(10, v[2].x - v[1].x);
    EXPECT_NEAR(6.667, v[0].y - v[1].y, 0.001);

    // Segments grow with half the square of the size, cut to a whole number but at least 1: 10 *
    // 10 / 2 = 50, 255 * 255 / 2 = 32512, and size 1 gives 1 instead of 0.
    const struct
    {
        std::uint8_t size;
        int segments;
    } circles[] = {{1, 1}, {10, 50}, {255, 32512}};
    for (const auto& c : circles) {
        graphics.adaptor->primitives.clear();
        auto circle = CurveMarker::Create(CurveMarker::Circle, c.size);
        EXPECT_EQ(c.segments, graphics.adaptor->primitives[0]->segments);
        EXPECT_TRUE(graphics.adaptor->primitives[0]->pie);
    }
    // An unknown style gives no marker at all, so callers have to expect null.
    EXPECT_EQ(nullptr, CurveMarker::Create(6, 10));
    EXPECT_EQ(nullptr, CurveMarker::Create(255, 10));

    graphics.adaptor->calls.clear();
    triangle->Draw({12, 34}, 0xFF123456u);
    EXPECT_EQ((std::vector<std::string>{"Primitive 4 at 12,34 ff123456 w1"}),
              graphics.adaptor->calls);
}

// This adaptor supplies no geometry. Creating the marker still succeeds, so a marker that exists
// may have a null geometry, and drawing it has to check for that.
TEST(CurveMarkerShapes, WithoutGeometryTheMarkerDrawsNothing)
{
    Rnd::GraphicsFacade::Init(std::make_shared<Rnd::NullGraphicsAdaptor>(false));
    auto marker = CurveMarker::Create(CurveMarker::Square, 10);
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(nullptr, marker->GetGeometry());
    marker->Draw({1, 1}, 0xFFFFFFFFu);
    // The marker is destroyed at the end of the scope, after the facade has been shut down.
    Rnd::GraphicsFacade::Exit();
}

} // namespace

namespace {

TEST(LimitBandRows, EachRowRangeTakesTheColourTheBandQuadsLeave)
{
    using Rows = GraphTargetLineCurve::BandRows;
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        // Pixel rows, growing downwards. The first colour fills the rows below `first`, the third
        // those above `second` and the middle one the rows between. When `first` is the smaller
        // number the limits are crossed and the outer two bands overlap: with 30 and 70 they share
        // rows 30 to 70.
        float first, second;
        uint32_t colours[3];
        // Expected ranges from top to bottom. Bands without height or with an alpha near 0 are
        // left out, and in an overlap one such band is enough to drop the shared rows. Over opaque
        // red, blue with alpha 0x80 comes in at full strength and leaves 255 - 128 = 127 = 0x7F of
        // the red, hence 0xFF7F00FF.
        std::vector<Rows> rows;
    } cases[] = {
        {"three bands",
         70,
         30,
         {kRed, kGreen, kBlue},
         {{0, 30, kBlue}, {30, 70, kGreen}, {70, 100, kRed}}},
        // The band's own alpha does not weaken the curve where it is the only quad.
        {"alpha of one band",
         70,
         30,
         {0x80FF0000u, kGreen, kBlue},
         {{0, 30, kBlue}, {30, 70, kGreen}, {70, 100, kRed}}},
        {"erasing above", 70, 30, {kRed, kGreen, 0x0F0000FFu}, {{30, 70, kGreen}, {70, 100, kRed}}},
        {"erasing between", 70, 30, {kRed, 0x00123456u, kBlue}, {{0, 30, kBlue}, {70, 100, kRed}}},
        // The quad above goes over the one below where crossed limits overlap them.
        {"crossed, opaque",
         30,
         70,
         {kRed, kGreen, kBlue},
         {{0, 30, kBlue}, {30, 70, kBlue}, {70, 100, kRed}}},
        {"crossed, half",
         30,
         70,
         {kRed, kGreen, 0x800000FFu},
         {{0, 30, kBlue}, {30, 70, 0xFF7F00FFu}, {70, 100, kRed}}},
        {"crossed, one erasing", 30, 70, {0x08FF0000u, kGreen, kBlue}, {{0, 30, kBlue}}},
        {"limits at the edges", 100, 0, {kRed, kGreen, kBlue}, {{0, 100, kGreen}}},
        {"limits outside", 400, -50, {kRed, kGreen, kBlue}, {{0, 100, kGreen}}},
        {"no limit lines", nan, nan, {kRed, kGreen, kBlue}, {{0, 100, kBlue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two limits cut the plot into at most three ranges, so three places are enough for any
        // input.
        Rows out[3];
        const std::size_t count =
            GraphTargetLineCurve::LimitBandRows(0, 100, c.first, c.second, c.colours, out);
        // Stops this test on a different count, because the loop below indexes the expected rows
        // with it.
        ASSERT_EQ(c.rows.size(), count);
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_FLOAT_EQ(c.rows[k].top, out[k].top) << k;
            EXPECT_FLOAT_EQ(c.rows[k].bottom, out[k].bottom) << k;
            EXPECT_EQ(c.rows[k].colour, out[k].colour) << std::hex << out[k].colour;
        }
    }
    Rows out[3];
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    // A plot without height has no rows to colour, so no range comes back.
    EXPECT_EQ(0u, GraphTargetLineCurve::LimitBandRows(50, 50, 50, 50, colours, out));
}

} // namespace

namespace {

// The clock went back 5 s after the sample at 19 s: the ring holds 19 .. 10 s, then, newer,
// 5 .. 7 s. Each run is searched and drawn alone: a range over the new samples shows them, a
// range over the older run shows it, and no line joins the two runs.
TEST_F(GraphCurveTest, SamplesTakenAfterTheClockWentBackAreDrawn)
{
    // 32 places for 13 samples: nothing is overwritten, and both runs stay in the ring whole.
    GraphRing ring(32, {TagSpec{1}}, true, true);
    GraphTimeSource ringTimes(ring, true);
    GraphTagSource ringValues(ring, 0, nullptr, true);
    for (std::uint64_t s = 10; s <= 19; ++s)
        ring.Append(1000 * s, {double(s)}, s == 10);
    // The first sample of the newer run is marked as a segment start, like the first of the older
    // one.
    for (std::uint64_t s = 5; s <= 7; ++s)
        ring.Append(1000 * s, {double(s)}, s == 5);
    GraphLineCurve curve(0, x, y, ringTimes, ringValues, nullptr);
    Plain(curve);

    x.SetRangeInArea(4000, 9000, kPlot);
    ASSERT_TRUE(DrawCurve(curve));
    EXPECT_EQ(3u, curve.GetPointsDrawn()); // 7, 6 and 5 s
    ASSERT_EQ(1u, Calls("Polyline").size());
    // 5000 ms over 100 px make 20 px a second: 7 s lands at (7 - 4) * 20 = 60 and its value 7 at y
    // = 93. The older run ends at 10 s, right of the range, and adds nothing.
    EXPECT_EQ(0u, Calls("Polyline")[0].find("Polyline 3 60,93 40,94 20,95"))
        << Calls("Polyline")[0];

    graphics.adaptor->calls.clear();
    x.SetRangeInArea(9500, 20000, kPlot);
    ASSERT_TRUE(DrawCurve(curve));
    // 19 .. 10 s, and 7 s of the newer run: the one sample left of the range that a run keeps.
    EXPECT_EQ(11u, curve.GetPointsDrawn());
    const auto lines = Calls("Polyline");
    ASSERT_EQ(1u, lines.size()) << "a run of a single point draws no line";
    EXPECT_EQ(0u, lines[0].find("Polyline 10 ")) << lines[0];
}

} // namespace
