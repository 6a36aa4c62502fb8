/*
 * Connects one graph axis to its scale, limit tags, gestures and drawing. Update passes the plot
 * rectangle to the scale, which works out ticks and label sizes; Draw then reads them from
 * m_Range. Gestures change m_Range directly, let the scale correct it through FollowData and write
 * the limits back to their tags. Changes coming from those tags return through OnValueChanged.
 * SetScale has to come before layout and gestures, because both go through m_Scale.
 */
#include <trend/GraphAxis.h>

#include <render/GraphicsFacade.h>
#include <tags/Value.h>

#include <cmath>
#include <vector>

namespace Graphs {

namespace {

constexpr double kSmallestSpan = 0.0001;
constexpr double kLargestSpan = 1000000;
// Momentum ends once a step would move the range by less than half a percent of its span.
constexpr float kMomentumEnd = 0.005f;

float Whole(float value)
{
    return static_cast<float>(static_cast<long long>(value + 0.5f));
}

bool Finite(double value)
{
    return std::isfinite(value);
}

} // namespace

GraphAxis::GraphAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                     GraphControlAbs& control, AxisSettings settings, bool lengthenStart,
                     bool lengthenEnd)
    : Controls::ObjectControl(parent, host), m_Control(control), m_Settings(std::move(settings)),
      m_LengthenStart(lengthenStart), m_LengthenEnd(lengthenEnd)
{
    m_Range.minimum = m_Settings.lower.Get();
    m_Range.maximum = m_Settings.upper.Get();
    // OnResetZoom returns to this span, and OnLimitTagChanged renews it.
    m_UnzoomedSpan = m_Settings.IsValueAxis() ? m_Range.maximum - m_Range.minimum : m_Settings.span;
    if (!m_Settings.timeAxis) {
        if (Tag::Value* lower = m_Settings.lower.GetTag())
            AttachTag(lower);
        if (Tag::Value* upper = m_Settings.upper.GetTag())
            AttachTag(upper);
    }
}

GraphAxis::~GraphAxis()
{
    StopAnimationTimer();
    // The same condition as in the constructor keeps attaching and detaching paired.
    if (!m_Settings.timeAxis) {
        if (Tag::Value* lower = m_Settings.lower.GetTag())
            DetachTag(lower);
        if (Tag::Value* upper = m_Settings.upper.GetTag())
            DetachTag(upper);
    }
}

void GraphAxis::SetScale(std::unique_ptr<AxisScale> scale)
{
    m_Scale = std::move(scale);
    // The scale holds its own autoscale state, so a newly set one has to be told again.
    if (m_Settings.autoscale)
        SetAutoscale(true);
}

void GraphAxis::Recompute()
{
    // Before the first Update there is no plot size to compute pixels from, so only the displayed
    // range is refreshed.
    if (m_LastPlot.GetWidth() > 0 || m_LastPlot.GetHeight() > 0)
        m_Scale->SetPlotArea(m_LastPlot);
    else
        m_Scale->UpdateDisplayedRange();
}

void GraphAxis::SetAutoscale(bool on)
{
    if (!m_Settings.autoscale)
        return;
    m_Autoscale = on;
    m_Scale->SetAutoscale(on);
}

void GraphAxis::SetLabelFont(FontResource_t font)
{
    m_Settings.labelFont = font;
    if (!m_Settings.labels || !Rnd::GraphicsFacade::IsInstalled()) {
        m_Range.labelHeight = 13.0f;
        return;
    }
    float width = 0, height = 0;
    Rnd::GraphicsFacade::Fnt().GetTextExtent(".E", width, height, font);
    m_Range.labelHeight = height;
    // LayoutLabels adds this half width to the widest label as padding.
    m_Range.halfMeasureWidth = width * 0.5f;
}

// The band starts one pixel outside the plot and is as thick as the scale's extent, which depends
// on label sizes, so the layout must be current.
void GraphAxis::GetBand(const CGUIRect& plot, CGUIRect& band) const
{
    const float nearOffset = 0;
    switch (m_Settings.side) {
    case AxisSide::Left: {
        const float far = m_Scale->GetHorizontalExtent();
        band = CGUIRect(Whole(plot.GetX1() - 1 - far), Whole(plot.GetY1()),
                        Whole(plot.GetX1() - 1 - nearOffset), Whole(plot.GetY2()));
        break;
    }
    case AxisSide::Right: {
        const float far = m_Scale->GetHorizontalExtent();
        band = CGUIRect(Whole(plot.GetX2() + 1 + nearOffset), Whole(plot.GetY1()),
                        Whole(plot.GetX2() + 1 + far), Whole(plot.GetY2()));
        break;
    }
    case AxisSide::X: {
        const float far = m_Scale->GetVerticalExtent();
        band = CGUIRect(Whole(plot.GetX1()), Whole(plot.GetY2() + 1 + nearOffset),
                        Whole(plot.GetX2()), Whole(plot.GetY2() + 1 + far));
        break;
    }
    }
}

void GraphAxis::DrawTicks(const CGUIRect& plot, float start, float length, std::uint32_t colour,
                          float width)
{
    const float step = m_Range.majorPixelStep;
    // A step below one pixel would paint a solid block, and a step of zero would never end the
    // loops. Written as a negation so that NaN is refused too.
    if (!(step >= 1.0f) || !std::isfinite(step))
        return;
    std::vector<Rnd::Point> points;
    if (IsValueAxis()) {
        // Runs from the bottom up. With the bottom at 200, an offset of 10 and a step of 40, ticks
        // lie at 190, 150, 110 and so on; the one pixel of tolerance keeps a tick that rounding
        // puts just past the edge.
        for (float y = plot.GetY2() - m_Range.majorPixelOffset; y >= plot.GetY1() - 1.0f;
             y -= step) {
            points.push_back({start, y});
            points.push_back({start + length, y});
        }
    } else {
        float x = plot.GetX1() + m_Range.majorPixelOffset;
        if (m_Control.GetCurveKind() == 3)
            x += static_cast<float>(m_Scale->GetPixelsPerStep() * 0.5);
        for (; x <= plot.GetX2() + 1.0f; x += step) {
            points.push_back({x, start});
            points.push_back({x, start + length});
        }
    }
    if (!points.empty())
        Rnd::GraphicsFacade::Gfx().DrawLineSegments(
            points.data(), static_cast<std::uint32_t>(points.size()), colour, width);
}

void GraphAxis::DrawAxisLine(const CGUIRect& plot, const CGUIRect& band)
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const bool mirrored = m_Settings.mirrored;
    const float before = m_LengthenStart && !mirrored ? 2.0f : 0.0f;
    const float after = m_LengthenEnd && !mirrored ? (IsValueAxis() ? 3.0f : 2.0f) : 0.0f;
    if (m_Settings.axisLine) {
        switch (m_Settings.side) {
        case AxisSide::Left: {
            const float x = mirrored ? band.GetX1() : band.GetX2();
            gfx.DrawLine(x, band.GetY1() - before, x, band.GetY2() + after, m_Settings.lineColour,
                         1.0f);
            break;
        }
        case AxisSide::Right: {
            const float x = mirrored ? band.GetX2() : band.GetX1();
            gfx.DrawLine(x, band.GetY1() - before, x, band.GetY2() + after, m_Settings.lineColour,
                         1.0f);
            break;
        }
        case AxisSide::X: {
            const float y = mirrored ? band.GetY2() : band.GetY1();
            gfx.DrawLine(band.GetX1() - before, y, band.GetX2() + after, y, m_Settings.lineColour,
                         1.0f);
            break;
        }
        }
    }
    if (!m_Settings.ticks)
        return;
    switch (m_Settings.side) {
    case AxisSide::Left:
        // The negative length makes the ticks run left, away from the plot.
        DrawTicks(plot, plot.GetX1() - 1 - m_Range.tickStart, -m_Range.tickLength,
                  m_Settings.lineColour, 1.0f);
        break;
    case AxisSide::Right:
        DrawTicks(plot, plot.GetX2() + 1 + m_Range.tickStart, m_Range.tickLength,
                  m_Settings.lineColour, 1.0f);
        break;
    case AxisSide::X:
        DrawTicks(plot, plot.GetY2() + 1 + m_Range.tickStart, m_Range.tickLength,
                  m_Settings.lineColour, 1.0f);
        break;
    }
}

void GraphAxis::DrawGrid(const CGUIRect& plot)
{
    // Grid lines are ticks as long as the plot, so they fall exactly on the major ticks.
    if (IsValueAxis())
        DrawTicks(plot, plot.GetX1(), plot.GetWidth(), m_Settings.gridColour, m_Settings.gridWidth);
    else
        DrawTicks(plot, plot.GetY1(), plot.GetHeight(), m_Settings.gridColour,
                  m_Settings.gridWidth);
}

void GraphAxis::Update(const CGUIRect&, const CGUIRect&, const CGUIRect& plot, const CGUIRect&)
{
    // Kept so that Recompute can lay out again between updates.
    m_LastPlot = plot;
    m_Scale->SetPlotArea(plot);
}

bool GraphAxis::Draw(std::uint32_t, std::uint32_t, const CGUIRect&, const CGUIRect&,
                     const CGUIRect& plot, const CGUIRect&)
{
    if (!m_Range.valid)
        return false;
    if (m_Settings.ticks && !(m_Range.majorPixelStep >= 1.0f))
        return false;
    CGUIRect band;
    GetBand(plot, band);
    if (m_Settings.ticks || m_Settings.axisLine)
        DrawAxisLine(plot, band);
    if (m_Settings.grid)
        DrawGrid(plot);
    if (m_Settings.labels)
        DrawLabels(GetLabelArea(band, plot), plot);
    return true;
}

bool GraphAxis::OnPress(float, float)
{
    // Only raises a flag; a running flick stops at its next DoAnimate.
    m_StopRequested = true;
    return false;
}

bool GraphAxis::OnDoubleClick(float fx, float fy)
{
    if (m_ZoomFactor == 1.0f)
        OnZoom(0.5, fx, fy);
    else
        OnResetZoom(fx, fy);
    return false;
}

bool GraphAxis::OnScroll(double dx, double dy)
{
    const double component = IsValueAxis() ? dy : dx;
    if (!Finite(component) || !Finite(dx) || !Finite(dy))
        return false;
    // Vertical movement ends autoscaling, since the next fit would undo what the user did.
    if (dy != 0)
        SetAutoscale(false);
    // The movement is a fraction of the span: 0.25 on 0 to 100 gives 25 to 125.
    const double shift = (m_Range.maximum - m_Range.minimum) * component;
    m_Range.minimum += shift;
    m_Range.maximum += shift;
    OnUserRangeChange();
    // The scale corrects the range first, so that the tags receive the corrected limits.
    m_Scale->FollowData();
    WriteLimits();
    return false;
}

bool GraphAxis::OnZoom(double factor, double fx, double fy)
{
    const double anchor = IsValueAxis() ? fy : fx;
    if (!Finite(factor) || !(factor > 0) || !Finite(anchor))
        return false;
    if (IsValueAxis() && (m_Settings.timeAxis || m_Settings.wholeUnits))
        return false;
    const double span = m_Range.maximum - m_Range.minimum;
    const double newSpan = factor * span;
    // Each bound blocks only the direction that leads further past it, so a span already outside
    // can still be zoomed back.
    if (factor < 1 && newSpan < kSmallestSpan)
        return false;
    if (factor > 1 && newSpan > kLargestSpan)
        return false;
    if (!IsValueAxis() && m_Settings.wholeUnits && factor * m_Range.tickStep < 1)
        return false;
    // Keeps the value under the anchor in place. Zooming 0 to 100 by 0.5 at anchor 0.25 gives 12.5
    // to 62.5, and 25 is still a quarter of the way along.
    m_Range.minimum += anchor * (span - newSpan);
    m_Range.maximum = m_Range.minimum + newSpan;
    m_ZoomFactor *= static_cast<float>(factor);
    m_Scale->FollowData();
    WriteLimits();
    return false;
}

bool GraphAxis::OnResetZoom(double fx, double fy)
{
    const double anchor = IsValueAxis() ? fy : fx;
    if (!Finite(anchor) || !Finite(m_UnzoomedSpan) || !(m_UnzoomedSpan > 0))
        return false;
    const double span = m_Range.maximum - m_Range.minimum;
    m_Range.minimum += (span - m_UnzoomedSpan) * anchor;
    m_Range.maximum = m_Range.minimum + m_UnzoomedSpan;
    m_ZoomFactor = 1.0f;
    WriteLimits();
    m_Scale->FollowData();
    return false;
}

bool GraphAxis::OnDrag(double dx, double dy, float, float, bool gesture)
{
    // The signs are reversed so that the content follows the pointer: dragging right shows earlier
    // values.
    if (!gesture)
        OnScroll(-dx, -dy);
    return false;
}

bool GraphAxis::OnFlick(float, float, int direction, float speed, float)
{
    if (IsValueAxis() || !std::isfinite(speed))
        return false;
    m_Speed = speed / 15.0f;
    m_Direction = direction;
    // An earlier press may have left the flag set, which would end the new flick at once.
    m_StopRequested = false;
    m_MomentumRunning = true;
    StartAnimationTimer(0);
    return false;
}

bool GraphAxis::OnPinch(double fx, double fy, double scale, double dx, double dy)
{
    OnScroll(-dx, -dy);
    // Zooming comes after the shift, so its anchor refers to the range already moved.
    if (scale != 1)
        OnZoom(scale, fx, fy);
    SetAutoscroll(false);
    return false;
}

void GraphAxis::DoAnimate(std::uint32_t)
{
    // Each step scrolls and then loses a tenth of its speed: starting at 0.02, the flick ends
    // after 14 steps. Directions other than 2 and 4 stop at the first call.
    if (m_Speed >= kMomentumEnd && !m_StopRequested && (m_Direction == 2 || m_Direction == 4)) {
        OnScroll(m_Direction == 2 ? -m_Speed : m_Speed, 0);
        m_Speed *= 0.9f;
        m_Control.UpdateValueTexts();
        return;
    }
    StopAnimationTimer();
    m_MomentumRunning = false;
}

void GraphAxis::SetStart(double x)
{
    m_Scale->SetStart(x);
    Recompute();
}

void GraphAxis::SetEnd(double x)
{
    m_Scale->SetEnd(x);
    Recompute();
}

void GraphAxis::WriteLimits()
{
    auto write = [](Tag::Value* tag, double value, bool& echo) {
        if (tag == nullptr)
            return;
        const double before = tag->AsDouble();
        tag->Set(value);
        // Marks the change as the axis's own, so that OnLimitTagChanged ignores its notification.
        // The value is read back because a flag set for an unchanged tag could swallow the next
        // change from outside.
        if (tag->AsDouble() != before)
            echo = true;
    };
    if (!m_Settings.timeAxis) {
        write(m_Settings.lower.GetTag(), m_Range.minimum, m_LowerEcho);
        write(m_Settings.upper.GetTag(), m_Range.maximum, m_UpperEcho);
    }
    m_Scale->UpdateDisplayedRange();
}

void GraphAxis::OnValueChanged(DataModel::DataAbs* changed)
{
    Tag::Value* lower = m_Settings.lower.GetTag();
    Tag::Value* upper = m_Settings.upper.GetTag();
    if (changed != nullptr && !m_Settings.timeAxis) {
        // Tested first, so if both limits share one tag, the change counts as one of the lower
        // limit.
        if (lower != nullptr && changed == lower->GetData()) {
            OnLimitTagChanged(true);
            return;
        }
        if (upper != nullptr && changed == upper->GetData()) {
            OnLimitTagChanged(false);
            return;
        }
    }
    ControlBase::OnValueChanged(changed);
}

void GraphAxis::OnLimitTagChanged(bool lower)
{
    bool& echo = lower ? m_LowerEcho : m_UpperEcho;
    if (echo) {
        echo = false;
        return;
    }
    m_Range.minimum = m_Settings.lower.Get();
    m_Range.maximum = m_Settings.upper.Get();
    // The limit that changed gives way to the other: a lower limit set to 60 under an upper one of
    // 50 becomes 49. Writing it back raises another notification, hence the echo flag.
    if (lower && m_Range.maximum <= m_Range.minimum) {
        m_Range.minimum = m_Range.maximum - 1;
        m_Settings.lower.Set(m_Range.minimum);
        m_LowerEcho = true;
    } else if (!lower && m_Range.minimum >= m_Range.maximum) {
        m_Range.maximum = m_Range.minimum + 1;
        m_Settings.upper.Set(m_Range.maximum);
        m_UpperEcho = true;
    }
    m_UnzoomedSpan = m_Range.maximum - m_Range.minimum;
    // The displayed range must be current before the control lays out and rewrites its texts.
    m_Scale->UpdateDisplayedRange();
    m_Control.UpdateLayout();
    m_Control.UpdateValueTexts();
}

} // namespace Graphs
