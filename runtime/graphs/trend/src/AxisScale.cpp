/*
 * Maps axis values to pixels, places ticks and estimates label width. SetPlotArea passes a plot
 * rectangle to SetRangeInArea, which sets range and major ticks first, then the minor ticks and
 * label width that depend on them. Results land in the AxisRange held by reference, so its owner
 * reads them there. With autoscale on, conversions asked to record collect the extremes that
 * FitToObserved later turns into a new range. The time and index variants let FollowData shift the
 * range to the data before computing ticks.
 */
#include <trend/AxisScale.h>

#include <trend/AxisLabelFormat.h>
#include <trend/GraphPieces.h>

#include <graphs/GraphDataSource.h>
#include <render/GraphicsFacade.h>
#include <services/LocalDateTime.h>
#include <tags/Value.h>

#include <algorithm>
#include <cmath>

namespace Graphs {

namespace {

constexpr double kCeilBias = 0.9999999999;

bool Positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// Distance from the minimum to the first multiple of step at or above it. Minimum 12 and step 5
// give floor(2.4 + bias) = 3, so the tick is at 15 and the offset is 3. The bias is just under 1,
// so a quotient off by rounding, such as 3.00000000001, stays 3.
double FirstTickOffset(double minimum, double step)
{
    return std::floor(minimum / step + kCeilBias) * step - minimum;
}

std::uint16_t TruncatedCount(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 65535.0 ? 65535 : static_cast<std::uint16_t>(value);
}

float TextWidth(FontResource_t font, const std::string& text)
{
    if (!Rnd::GraphicsFacade::IsInstalled())
        return 0;
    float width = 0, height = 0;
    Rnd::GraphicsFacade::Fnt().GetTextExtent(text, width, height, font);
    return width;
}

} // namespace

AxisScale::AxisScale(const AxisSettings& settings, AxisRange& range, AxisLabelFormat& formatter)
    : m_Settings(settings), m_Range(range), m_Formatter(formatter)
{
    m_Range.minimum = m_Settings.lower.Get();
    m_Range.maximum = m_Settings.upper.Get();
    UpdateDisplayedRange();
    ComputeTickGeometry();
}

// Picks 1, 2, 5 or 10 times a power of ten. Range 250 with bounds 5 and 10 starts at 100, drops to
// 10 because 100 * 5 exceeds 250, finds 10 and 20 too fine for ten steps and returns 50. A range
// that is zero, negative or not finite yields 0, which SetRange treats as failure.
double AxisScale::NiceStep(double range, double lowest, double highest)
{
    if (!Positive(range))
        return 0;
    double c = std::pow(10.0, std::floor(std::log10(range)));
    if (c * lowest > range)
        c *= 0.1;
    // The slack of a thousandth keeps a range slightly over an exact fit, such as 100.05 with ten
    // steps of 10, from jumping to the next step size.
    const double e = range * 0.999;
    if (e <= c * highest)
        return c;
    if (e <= 2 * c * highest)
        return 2 * c;
    if (e <= 5 * c * highest)
        return 5 * c;
    return 10 * c;
}

float AxisScale::GetHorizontalExtent() const
{
    if (!m_Settings.IsValueAxis())
        return m_Range.labelWidth * 0.5f;
    if (!m_Settings.labels || m_Settings.labelsInside)
        return m_Range.gap;
    return m_Range.labelWidth + m_Range.gap;
}

float AxisScale::GetVerticalExtent() const
{
    if (m_Settings.IsValueAxis())
        return m_Range.labelHeight * 0.5f;
    if (!m_Settings.labels)
        return m_Range.gap;
    return m_Range.labelHeight + m_Range.gap;
}

double AxisScale::ToPixels(double value) const
{
    return (value - m_Range.displayedMinimum) * m_Range.pixelsPerUnit;
}

double AxisScale::ValueToOffset(double value, double lo, double hi) const
{
    if (m_Settings.percent)
        value = hi == lo ? 0 : (value - lo) / (hi - lo) * 100;
    return ToPixels(value);
}

// Uses the caller's own limits for percent. Outside percent mode they are ignored, and the
// delegated call does the observing, so a value is not recorded twice.
double AxisScale::ValueToScreenIn(double value, double lo, double hi, bool record)
{
    if (!m_Settings.percent)
        return ValueToScreen(value, record);
    Observe(value, record);
    return ScreenOfDisplayed(hi == lo ? 0 : (value - lo) / (hi - lo) * 100);
}

double AxisScale::ValueToScreen(double value, bool record)
{
    Observe(value, record);
    if (m_Settings.percent) {
        const double lo = m_Settings.lower.Get(), hi = m_Settings.upper.Get();
        value = hi == lo ? 0 : 100 / (hi - lo) * (value - lo);
    }
    return ScreenOfDisplayed(value);
}

void AxisScale::Observe(double value, bool record)
{
    // NaN and infinities are kept out, since a single one would spoil the fitted range. The raw
    // value is recorded, before any percent conversion, because FitToObserved sets the raw range.
    if (record && m_Autoscale && std::isfinite(value)) {
        m_Range.observedMinimum = std::min(m_Range.observedMinimum, value);
        m_Range.observedMaximum = std::max(m_Range.observedMaximum, value);
    }
}

double AxisScale::ScreenOfDisplayed(double value) const
{
    const double pixels = ToPixels(value);
    // Screen y grows downwards and a value axis has its origin at the plot's bottom, so its pixels
    // are subtracted.
    return m_Settings.IsValueAxis() ? m_Range.pixelOrigin - pixels : m_Range.pixelOrigin + pixels;
}

void AxisScale::SetPlotArea(const CGUIRect& plot)
{
    SetRangeInArea(m_Range.minimum, m_Range.maximum, plot);
}

void AxisScale::SetRangeInArea(double minimum, double maximum, const CGUIRect& plot)
{
    const bool value = m_Settings.IsValueAxis();
    const double length = value ? plot.GetHeight() : plot.GetWidth();
    m_Range.pixelOrigin = value ? plot.GetY2() : plot.GetX1();
    // The label width is the one from the previous layout, because LayoutLabels can measure only
    // once the ticks are known. Until there is one, 8 pixels stand in and keep the division in
    // SetRange away from zero.
    double extent = value ? m_Range.labelHeight : m_Range.labelWidth;
    if (!(extent > 0))
        extent = 8;
    SetRange(minimum, maximum, length, extent);
    ComputeMinorTicks(length);
    if (m_Settings.labels && m_Range.valid)
        LayoutLabels(plot);
}

void AxisScale::ComputeTickGeometry()
{
    const bool value = m_Settings.IsValueAxis();
    if (m_Settings.ticks) {
        m_Range.gap = 12;
        m_Range.tickStart = 1;
        m_Range.tickLength = value ? 5 : 6;
    } else {
        m_Range.gap = 2;
        m_Range.tickStart = 0;
        m_Range.tickLength = 0;
    }
    if (m_Settings.axisLine) {
        m_Range.gap += 3;
        m_Range.tickStart += 1;
        m_Range.tickLength += 1;
    }
}

void AxisScale::StoreTicks(double step, double offset)
{
    m_Range.tickStep = step;
    m_Range.firstTickOffset = offset;
    m_Range.majorPixelStep = static_cast<float>(step * m_Range.pixelsPerUnit);
    m_Range.majorPixelOffset = static_cast<float>(offset * m_Range.pixelsPerUnit);
}

bool AxisScale::SetRange(double minimum, double maximum, double length, double labelExtent)
{
    m_Range.minimum = minimum;
    m_Range.maximum = maximum;
    m_Length = length;
    UpdateDisplayedRange();
    const double span = m_Range.displayedMaximum - m_Range.displayedMinimum;
    // Cleared before the checks, so an early return leaves a state in which GraphAxis draws
    // nothing.
    m_Range.valid = false;
    m_Range.majorPixelStep = 0;
    if (!Positive(span) || !std::isfinite(m_Range.displayedMinimum) || !(length >= 0) ||
        !std::isfinite(length))
        return false;
    m_Range.pixelsPerUnit = length / span;
    m_Range.valid = length > 0;
    if (!m_Settings.labels && !m_Settings.ticks && !m_Settings.grid)
        return m_Range.valid;
    std::uint16_t n = TruncatedCount(length / labelExtent);
    double step = 0;
    if (m_Settings.fixedStepOn) {
        step = m_Settings.fixedStep != 0 ? m_Settings.fixedStep : span / std::max<int>(n, 1);
        if (!Positive(step)) {
            m_Range.valid = false;
            return false;
        }
        const double most = std::max<int>(n, 1);
        // Doubling keeps ticks on multiples of the configured step: span 100 with step 3 and room
        // for 10 goes to 6, then 12, where 8.3 steps fit.
        while (span / step > most)
            step *= 2;
    } else {
        n = std::min<std::uint16_t>(n, 10);
        step = NiceStep(span, n / 2, n);
        if (!Positive(step)) {
            m_Range.valid = false;
            return false;
        }
        // Categories have no ticks between them.
        if (m_Settings.wholeUnits && step < 1)
            step = 1;
    }
    StoreTicks(step, FirstTickOffset(m_Range.displayedMinimum, step));
    return m_Range.valid;
}

void AxisScale::ComputeMinorTicks(double length)
{
    if (!m_Settings.grid)
        return;
    const double span = m_Range.displayedMaximum - m_Range.displayedMinimum;
    const bool ownMinor = m_Settings.minorStepOn &&
                          (!m_Settings.fixedStepOn || m_Settings.minorStep != m_Settings.fixedStep);
    if (!ownMinor) {
        m_Range.minorPixelStep = m_Range.majorPixelStep;
        m_Range.minorPixelOffset = m_Range.majorPixelOffset;
        return;
    }
    double pixels = m_Settings.minorStep * length / span;
    if (pixels == 0)
        pixels = 8;
    // A negative or non-finite step would double for ever: it counts as none.
    if (!Positive(pixels) || !Positive(m_Settings.minorStep)) {
        m_Range.minorPixelStep = 0;
        m_Range.minorPixelOffset = 0;
        return;
    }
    // Lines closer than 8 pixels are thinned by doubling: 3 pixels become 6, then 12.
    while (pixels < 8)
        pixels *= 2.0;
    m_Range.minorPixelStep = static_cast<float>(pixels);
    m_Range.minorPixelOffset = static_cast<float>(
        FirstTickOffset(m_Range.displayedMinimum, m_Settings.minorStep) * length / span);
}

const std::string& AxisScale::LabelOf(double value) const
{
    if (m_Settings.timeAxis && !m_Settings.IsValueAxis())
        return m_Formatter.FormatTime(static_cast<std::int64_t>(value));
    return m_Formatter.Format(value);
}

// Estimates the widest label from a few ticks instead of formatting each one. With 200 pixels, an
// offset of 10 and a step of 40, floor(190 / 40) = 4 steps follow the first tick, which places the
// last label. A value axis also measures the neighbours, as 0.5 can be wider than 0.
void AxisScale::LayoutLabels(const CGUIRect& plot)
{
    const bool value = m_Settings.IsValueAxis();
    const FontResource_t font = m_Settings.labelFont;
    const double distance = (value ? plot.GetHeight() : plot.GetWidth()) - m_Range.majorPixelOffset;
    float widest = 0;
    if (distance < 0 || !(m_Range.majorPixelStep > 0)) {
        widest = TextWidth(font, LabelOf(m_Range.displayedMinimum));
    } else {
        const double first = m_Range.displayedMinimum + m_Range.firstTickOffset;
        const double k = std::floor(distance / m_Range.majorPixelStep);
        const double last = first + k * m_Range.tickStep;
        widest = std::max(TextWidth(font, LabelOf(first)), TextWidth(font, LabelOf(last)));
        if (value) {
            widest = std::max(widest, TextWidth(font, LabelOf(first + m_Range.tickStep)));
            widest = std::max(widest, TextWidth(font, LabelOf(last - m_Range.tickStep)));
        }
    }
    m_Range.labelWidth = widest + m_Range.halfMeasureWidth;
}

int AxisScale::Classify(double value) const
{
    if (value < m_Range.minimum)
        return -1;
    if (value > m_Range.maximum)
        return 1;
    return 0;
}

double AxisScale::GetPixelsPerStep() const
{
    return m_Range.pixelsPerUnit;
}

void AxisScale::ResetObserved()
{
    m_Range.observedMinimum = kNothingObserved;
    m_Range.observedMaximum = -kNothingObserved;
}

// Fits the range to the recorded extremes plus a margin and returns true only when it set a range.
// Without a fixed step, values 20 to 80 get a tenth of 60 and give 14 to 86, while flat data at 50
// gets a hundredth of its size and gives 49.5 to 50.5.
bool AxisScale::FitToObserved(const CGUIRect& plot)
{
    if (!m_Autoscale)
        return false;
    const double lowSeen = m_Range.observedMinimum, highSeen = m_Range.observedMaximum;
    if (lowSeen == kNothingObserved || highSeen == -kNothingObserved)
        return false;
    if (lowSeen == m_Range.fittedMinimum && highSeen == m_Range.fittedMaximum && !m_RefitRequested)
        return false;
    m_RefitRequested = false;
    m_Range.fittedMinimum = lowSeen;
    m_Range.fittedMaximum = highSeen;
    const double r = std::fabs(highSeen - lowSeen);
    // Scaled by the size of the values, so flat data below zero gets a margin too.
    double margin = 0.01 * std::fabs(highSeen);
    if (m_Settings.fixedStepOn && Positive(m_Settings.fixedStep))
        margin = std::max(margin, m_Settings.fixedStep * 0.5);
    if (margin <= r)
        margin = 0.1 * r;
    double lower = 0, upper = 0;
    if (margin != 0) {
        lower = lowSeen - margin;
        upper = highSeen + margin;
        // Data without negative values gets no negative stretch of axis: 0 to 100 becomes 0 to
        // 110, not -10 to 110.
        if (lower < 0 && lowSeen >= 0)
            lower = 0;
    } else {
        lower = m_Settings.lower.Get();
        upper = m_Settings.upper.Get();
    }
    SetRangeInArea(lower, upper, plot);
    m_Autoscaled = true;
    m_Range.rangeChanged = true;
    return true;
}

void AxisScale::SetAutoscale(bool on)
{
    m_Autoscale = on;
    if (on) {
        // Clearing these values would not force a new fit by itself, since data lying from 0 to 0
        // would match them; the flag does.
        m_Range.fittedMinimum = 0;
        m_Range.fittedMaximum = 0;
        m_RefitRequested = true;
    } else {
        m_Autoscaled = false;
        UpdateDisplayedRange();
    }
}

void AxisScale::UpdateDisplayedRange()
{
    if (!m_Settings.percent) {
        m_Range.displayedMinimum = m_Range.minimum;
        m_Range.displayedMaximum = m_Range.maximum;
        return;
    }
    // Limits 20 and 70 with a range of 30 to 60 display as 20 to 80 percent. Equal limits give an
    // empty range, which SetRange rejects.
    const double lo = m_Settings.lower.Get(), hi = m_Settings.upper.Get();
    if (hi == lo) {
        m_Range.displayedMinimum = m_Range.displayedMaximum = 0;
        return;
    }
    m_Range.displayedMinimum = 100 / (hi - lo) * (m_Range.minimum - lo);
    m_Range.displayedMaximum = 100 / (hi - lo) * (m_Range.maximum - lo);
}

// Moves the range and keeps its span. Pixel scale and ticks stay as they were, so a new layout
// must follow, as in GraphAxis::SetStart.
void AxisScale::SetStart(double x)
{
    const double span = m_Range.maximum - m_Range.minimum;
    m_Range.minimum = x;
    m_Range.maximum = x + span;
    UpdateDisplayedRange();
}

void AxisScale::SetEnd(double x)
{
    const double span = m_Range.maximum - m_Range.minimum;
    m_Range.maximum = x;
    m_Range.minimum = x - span;
    UpdateDisplayedRange();
}

TimeAxisScale::TimeAxisScale(const AxisSettings& settings, AxisRange& range,
                             AxisLabelFormat& formatter, GraphControlAbs& control,
                             const GraphDataProvider& period, const GraphDataSource& times)
    : AxisScale(settings, range, formatter), m_Control(control), m_Period(period), m_Times(times)
{
    m_Range.minimum = static_cast<double>(Tiller::Utility::Clock::GetSystemTimeMs());
    m_Range.maximum = m_Range.minimum + m_Settings.span;
    UpdateDisplayedRange();
}

// Ticks fall on multiples of the step when it is longer than the sample period, otherwise on the
// sample times. FollowData may move the range but keeps its span, so the span taken from the
// arguments stays right.
bool TimeAxisScale::SetRange(double minimum, double maximum, double length, double /*extent*/)
{
    const double span = maximum - minimum;
    m_Range.minimum = minimum;
    m_Range.maximum = maximum;
    m_Length = length;
    if (m_Times.GetCount() > 0)
        FollowData();
    UpdateDisplayedRange();
    m_Range.valid = false;
    m_Range.majorPixelStep = 0;
    const double period = static_cast<double>(m_Period.GetSamplePeriod());
    if (!Positive(span) || !std::isfinite(minimum) || !Positive(length) || !Positive(period))
        return false;
    m_Range.pixelsPerUnit = length / span;
    const double eps = length * 0.00001;
    double step = m_Settings.fixedStepOn ? m_Settings.fixedStep : period;
    if (!Positive(step))
        return false;
    const double ratio = span / step;
    std::uint64_t count =
        ratio >= 1e18 ? 1000000000000000000ull : static_cast<std::uint64_t>(ratio);
    // Allows one tick per 8 pixels. 400 pixels allow 50, so a count of 600 at 1000 ms halves to
    // 300, 150, 75 and 37 while the step grows to 16000.
    const std::uint64_t labels = static_cast<std::uint64_t>(length / 8);
    while (count > labels) {
        count /= 2;
        step *= 2;
    }
    const double displayedMinimum = m_Range.displayedMinimum;
    double offset = 0;
    if (step > period) {
        offset = FirstTickOffset(displayedMinimum, step);
    } else {
        // Ticks on the sample times.
        double t0 = m_Times.GetCount() > 0 ? m_Times.GetValue(0) : 0;
        if (t0 == 0)
            t0 = m_Range.minimum;
        // Gives the ticks the phase of the newest sample. Minimum 10300, step 1000 and sample
        // 15500 give r = 300 and an offset of 200, so the first tick is at 10500.
        double r = std::fmod(m_Range.minimum, step);
        if (step - r < eps)
            r = 0;
        offset = std::fmod(t0 - r, step);
        if (offset < 0)
            offset += step;
        if (step - offset < eps)
            offset = 0;
    }
    StoreTicks(step, offset);
    m_Range.valid = true;
    return true;
}

// Shifts the range to where the samples are without changing its span, and returns whether it
// moved. Index 0 is the newest sample.
bool TimeAxisScale::FollowData()
{
    const std::uint32_t count = m_Times.GetCount();
    if (count == 0)
        return false;
    const double before = m_Range.minimum, beforeMax = m_Range.maximum;
    const double span = m_Range.maximum - m_Range.minimum;
    const double newest = m_Times.GetValue(0);
    // The ring holds its samples in the order they were taken. After the clock was set back,
    // samples taken before hold later times than the newest and the last one is not the
    // earliest: the range goes by the times themselves. The walk ends at the first sample left
    // of anything the range could show; past it no time changes what follows.
    const double reach = std::min(m_Range.minimum, newest - span);
    double earliest = newest;
    bool steppedBack = false;
    std::uint32_t i = 1;
    for (; i < count && i <= kFollowScanLimit; ++i) {
        const double time = m_Times.GetValue(i);
        earliest = std::min(earliest, time);
        steppedBack = steppedBack || time > newest;
        if (time < reach)
            break;
    }
    if (i > kFollowScanLimit)
        earliest = std::min(earliest, m_Times.GetValue(count - 1));
    const double period = static_cast<double>(m_Period.GetSamplePeriod());
    const auto autoscroll = m_Control.GetAutoscrollValue();
    const bool scrolling = autoscroll && autoscroll->AsBool();
    if (scrolling && (newest >= m_Range.maximum || steppedBack)) {
        m_Range.maximum = newest;
        m_Range.minimum = newest - span;
        // The margin leaves free room at the right, so the range moves in jumps: with span 60000,
        // margin 0.1 and newest 100000 it becomes 46000 to 106000 and holds until a sample reaches
        // 106000.
        const double shift = span * m_Settings.rightMargin;
        m_Range.minimum += shift;
        m_Range.maximum += shift;
    }
    // Scrolling after a step back, the range ends at the newest sample: the samples since the
    // step lie before it, those of before the step where their times fall.
    if (!scrolling || !steppedBack) {
        // The range never starts before the earliest sample, so a curve too short to fill it
        // begins at the left edge.
        if (earliest > m_Range.minimum) {
            m_Range.minimum = earliest;
            m_Range.maximum = earliest + span;
        }
        // Keeps about one sample interval in view: with period 1000 and newest 100000, a minimum
        // above 99050 goes back to 99000. It follows the test on the earliest sample and so has
        // the last word.
        if (newest - period + 50 < m_Range.minimum && count >= 2) {
            m_Range.minimum = newest - period;
            m_Range.maximum = m_Range.minimum + span;
        }
    }
    const bool moved = before != m_Range.minimum || beforeMax != m_Range.maximum;
    if (moved)
        UpdateDisplayedRange();
    return moved;
}

double TimeAxisScale::GetPixelsPerStep() const
{
    return static_cast<double>(m_Period.GetSamplePeriod()) * m_Range.pixelsPerUnit;
}

IndexAxisScale::IndexAxisScale(const AxisSettings& settings, AxisRange& range,
                               AxisLabelFormat& formatter, const GraphDataSource& entries,
                               std::uint32_t categories)
    : AxisScale(settings, range, formatter), m_Entries(entries)
{
    m_Range.minimum = 0;
    m_Range.maximum = m_Settings.span > 0 ? m_Settings.span : categories;
    UpdateDisplayedRange();
}

bool IndexAxisScale::FollowData()
{
    const std::uint32_t count = m_Entries.GetCount();
    if (count == 0)
        return false;
    const double last = m_Entries.GetValue(count - 1);
    // The range only moves forward, to start at the last entry once that lies beyond the minimum.
    // NaN fails the test and changes nothing.
    if (!(last > m_Range.minimum))
        return false;
    SetStart(last);
    return true;
}

bool IndexAxisScale::SetRange(double minimum, double maximum, double length, double extent)
{
    m_Range.minimum = minimum;
    m_Range.maximum = maximum;
    if (m_Entries.GetCount() > 0)
        FollowData();
    // The base method overwrites the stored range with its arguments, so it must be given the
    // range as FollowData left it, not the original one.
    return AxisScale::SetRange(m_Range.minimum, m_Range.maximum, length, extent);
}

} // namespace Graphs
