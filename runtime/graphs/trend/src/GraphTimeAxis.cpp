/*
 * Places a window of fixed span over time samples that are ordered newest first, so index 0 is the
 * latest time and index n - 1 the oldest. The constructor forces the X-axis settings, installs the
 * time scale and then puts the window on the samples. Scrolling, user range changes and zooming
 * afterwards move m_Range, and the labels are drawn from its two ends. The autoscroll state is not
 * kept here: it lives in a value of the control, which may be absent.
 */
#include <trend/GraphTimeAxis.h>

#include <graphs/GraphDataSource.h>
#include <render/GraphicsFacade.h>
#include <tags/Value.h>

#include <algorithm>
#include <cmath>

namespace Graphs {

namespace {

struct Label
{
    std::string text;
    float width = 0, height = 0;
};

Label Measure(AxisLabelFormat& formatter, double time, FontResource_t font)
{
    Label label;
    label.text = formatter.FormatTime(std::isfinite(time) ? static_cast<std::int64_t>(time) : 0);
    Rnd::GraphicsFacade::Fnt().GetTextExtent(label.text, label.width, label.height, font);
    return label;
}

} // namespace

GraphTimeAxis::GraphTimeAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                             GraphControlAbs& control, AxisSettings settings,
                             const std::string& formatName, const GraphDataProvider& period,
                             const GraphDataSource& times)
    : GraphAxis(parent, host, control,
                [&] {
                    settings.side = AxisSide::X;
                    settings.timeAxis = true;
                    settings.autoscale = false;
                    return std::move(settings);
                }()),
      m_Period(period), m_Times(times), m_Formatter(MakeTimeLabelFormat(formatName))
{
    // The scale needs m_Formatter, which does not exist yet while the base constructor runs, so it
    // is set here. PlaceInitialRange uses m_Scale and must stay after it.
    SetScale(
        std::make_unique<TimeAxisScale>(m_Settings, m_Range, *m_Formatter, control, period, times));
    m_UnzoomedSpan = m_Settings.span;
    SetLabelFont(m_Settings.labelFont);
    PlaceInitialRange();
}

bool GraphTimeAxis::Autoscrolling() const
{
    const auto value = m_Control.GetAutoscrollValue();
    return value && value->AsBool();
}

// Starts the window on a sample time, never between two. Without samples the range stays as it
// was.
void GraphTimeAxis::PlaceInitialRange()
{
    const std::uint32_t n = m_Times.GetCount();
    if (n == 0)
        return;
    const double t0 = m_Times.GetValue(0);
    const double span = m_Range.maximum - m_Range.minimum;
    // -1 means no sample is old enough; the oldest one is then used below.
    std::int64_t k = -1;
    if (Autoscrolling()) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (m_Times.GetValue(i) <= t0 - span) {
                k = i;
                break;
            }
    } else {
        // The right margin leaves room after the newest sample. With newest 1000, span 100, margin
        // 0.25 and a sample every 10, the limit is 925, index 8 (920) is found, and the step back
        // to index 7 gives the window 930 to 1030.
        const double limit = t0 - (span - span * m_Settings.rightMargin);
        k = n;
        for (std::uint32_t i = 0; i < n; ++i)
            if (m_Times.GetValue(i) <= limit) {
                k = i;
                break;
            }
        // One sample newer, so the start lies just inside the limit. If none was found, k is n and
        // this makes it the oldest index.
        if (k > 0)
            --k;
    }
    if (k == -1 || k >= static_cast<std::int64_t>(n))
        k = n - 1;
    m_Range.minimum = m_Times.GetValue(static_cast<std::uint32_t>(k));
    m_Range.maximum = m_Range.minimum + span;
    m_Scale->UpdateDisplayedRange();
}

void GraphTimeAxis::ScrollToStart(bool stopAutoscroll)
{
    if (stopAutoscroll)
        SetAutoscroll(false);
    const std::uint32_t n = m_Times.GetCount();
    if (n > 0)
        SetStart(m_Times.GetValue(n - 1));
}

void GraphTimeAxis::ScrollToEnd()
{
    // Autoscroll goes on even when there are no samples to scroll to.
    SetAutoscroll(true);
    const std::uint32_t n = m_Times.GetCount();
    if (n > 0)
        SetStart(m_Times.GetValue(n > 1 ? 1 : 0));
}

void GraphTimeAxis::SetAutoscroll(bool on)
{
    if (const auto value = m_Control.GetAutoscrollValue())
        value->Set(on);
}

CGUIRect GraphTimeAxis::GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const
{
    return CGUIRect(plot.GetX1(), rect.GetY2() - m_Range.labelHeight, plot.GetX2(), rect.GetY2());
}

void GraphTimeAxis::DrawLabels(const CGUIRect& area, const CGUIRect&)
{
    auto& fnt = Rnd::GraphicsFacade::Fnt();
    const FontResource_t font = m_Settings.labelFont;
    const std::uint32_t colour = m_Settings.labelColour;
    const Label first = Measure(*m_Formatter, m_Range.minimum, font);
    fnt.Text(area.GetX1(), area.GetY1(), first.text, font, colour);
    // A label without width cannot say how many fit.
    if (!(first.width > 0))
        return;
    const double fit = area.GetWidth() / first.width;
    // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
    // An area 200 wide with labels 80 wide gives 2: first and last, no middle.
    const std::uint16_t fits = fit >= 65535 ? 65535 : fit > 0 ? static_cast<std::uint16_t>(fit) : 0;
    if (fits > 1) {
        const Label last = Measure(*m_Formatter, m_Range.maximum, font);
        fnt.Text(area.GetX2() - last.width, area.GetY1(), last.text, font, colour);
    }
    if (fits > 2) {
        const Label middle = Measure(*m_Formatter, (m_Range.minimum + m_Range.maximum) * 0.5, font);
        fnt.Text(area.GetX1() + area.GetWidth() / 2 - middle.width / 2, area.GetY1(), middle.text,
                 font, colour);
    }
}

void GraphTimeAxis::OnUserRangeChange()
{
    const std::uint32_t n = m_Times.GetCount();
    if (n == 0)
        return;
    const double newest = m_Times.GetValue(0);
    const double oldest = m_Times.GetValue(n - 1);
    const double interval = static_cast<double>(m_Period.GetSamplePeriod());
    // Autoscroll follows the user's move: on while the newest sample is at or left of the right
    // edge, off once it lies beyond.
    SetAutoscroll(newest <= m_Range.maximum);
    if (m_Range.minimum < oldest || newest - interval < m_Range.minimum) {
        m_RelayoutNeeded = true;
        // Past the samples the momentum has nothing left to show.
        m_StopRequested = true;
    }
}

bool GraphTimeAxis::OnZoom(double factor, double fx, double)
{
    if (!std::isfinite(factor) || !(factor > 0) || !std::isfinite(fx))
        return false;
    const double span = m_Range.maximum - m_Range.minimum;
    if (!(span > 0) || !std::isfinite(span))
        return false;
    double newSpan = span * factor;
    double effective = factor;
    // Zooming in stops at four sample periods; a period below 1 counts as 1.
    const double shortest =
        4.0 * static_cast<double>(std::max<std::int64_t>(m_Period.GetSamplePeriod(), 1));
    if (factor < 1 && newSpan < shortest) {
        newSpan = shortest;
        // The factor really applied, so that m_ZoomFactor matches the clamped span.
        effective = shortest / span;
    }
    if (factor > 1 && newSpan > kLongestSpan) {
        newSpan = kLongestSpan;
        effective = kLongestSpan / span;
    }
    // fx is the share of the change taken at the left edge. Span 100, factor 0.5 and fx 0.5 move
    // the minimum up by 25 and leave a span of 50.
    m_Range.minimum += (span - newSpan) * fx;
    m_Range.maximum = m_Range.minimum + newSpan;
    m_ZoomFactor *= static_cast<float>(effective);
    Recompute();
    return false;
}

} // namespace Graphs
