/*
 * Keeps a movable ruler on a graph's time axis, tied to the nearest sample, and publishes its time
 * to the control and optionally to a tag. Samples are ordered newest first, so index 0 is the
 * newest and times fall as the index rises; a sample index of -1 means that none is near. Moves,
 * drags and axis changes set the position first, then look up the sample, and may snap to its
 * time. Update brings the ruler back into the visible range, and Draw paints it there.
 */
#include <trend/GraphRuler.h>

#include <trend/AxisLabelFormat.h>
#include <trend/GraphAxis.h>

#include <controls/SubscriptionHost.h>
#include <graphs/GraphDataSource.h>
#include <render/GraphicsFacade.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <tags/Value.h>

#include <algorithm>
#include <cmath>

namespace Graphs {

GraphRuler::GraphRuler(const RulerSettings& settings, std::uint64_t interval, bool timeValued,
                       GraphControlAbs& control, Controls::SubscriptionHostAbs* observers,
                       GraphAxis& timeAxis, const GraphDataSource& data, const TagFinder& tags)
    : m_Colour(settings.colour), m_LineWidth(settings.width), m_PressedWidth(settings.width + 2.0f),
      m_Control(control), m_Observers(observers), m_Tolerance(static_cast<double>(interval) * 0.5),
      m_TimeValued(timeValued), m_TimeAxis(timeAxis), m_Data(data)
{
    if (settings.mode == RulerSettings::Always) {
        m_Visible = true;
    } else if (settings.mode == RulerSettings::ByEnableTag) {
        // A missing enable tag, or an empty lookup function, is logged and ends the construction
        // with an exception.
        m_EnableTag = tags ? tags(settings.enableTagId) : nullptr;
        if (m_EnableTag == nullptr) {
            HALYARD_LOG(kc::Logger::Log::Error, "Graph")
                << "Graph ruler: Enable tag not found" << std::endl;
            throw Exception("Graph ruler: Enable tag not found");
        }
        m_Visible = m_EnableTag->AsBool();
        if (m_Observers != nullptr)
            m_Observers->AddSubscription(m_EnableTag, this);
    }
    if (settings.saveTimeTagId != 0xFFFFFFFF) {
        m_SaveTimeTag = tags ? tags(settings.saveTimeTagId) : nullptr;
        if (m_SaveTimeTag == nullptr) {
            // The destructor does not run when a constructor throws, so the subscription made
            // above has to be removed here.
            if (m_EnableTag != nullptr && m_Observers != nullptr)
                m_Observers->RemoveSubscription(m_EnableTag, this);
            HALYARD_LOG(kc::Logger::Log::Error, "Graph")
                << "Graph ruler: Save time tag not found" << std::endl;
            throw Exception("Graph ruler: Save time tag not found");
        }
    }
    // Starts a third of the way along the axis: a range from 0 to 900 puts the ruler at 300.
    m_Position = timeAxis.GetStart() + (timeAxis.GetEnd() - timeAxis.GetStart()) / 3;
    UpdateTexts();
}

GraphRuler::~GraphRuler()
{
    if (m_EnableTag != nullptr && m_Observers != nullptr)
        m_Observers->RemoveSubscription(m_EnableTag, this);
}

double GraphRuler::TimeOf(std::int32_t index) const
{
    // The index must not be negative: -1 would be cast to 4294967295. Callers test for -1 first.
    return m_Data.GetValue(static_cast<std::uint32_t>(index));
}

std::int32_t GraphRuler::FindSample(double time) const
{
    const std::uint32_t n = m_Data.GetCount();
    if (n == 0 || !std::isfinite(time))
        return -1;
    std::int64_t lo = 0, hi = static_cast<std::int64_t>(n) - 1;
    // Starts from the last sample found, which is usually near the new one, and from the middle if
    // that index is not usable.
    std::int64_t mid = m_SampleIndex >= 0 && static_cast<std::uint32_t>(m_SampleIndex) < n
                           ? m_SampleIndex
                           : static_cast<std::int64_t>(n / 2);
    while (hi - lo > 1) {
        const double t = m_Data.GetValue(static_cast<std::uint32_t>(mid));
        if (std::fabs(t - time) <= m_Tolerance)
            return static_cast<std::int32_t>(mid);
        // Times fall with the index, so a later time lies in the lower half. For samples 1000,
        // 900, 800, 700, 600 with a tolerance of 50, time 730 misses 800 at index 2, sets lo to 2
        // and then accepts 700 at index 3.
        if (time > t)
            hi = mid;
        else if (time < t)
            lo = mid;
        mid = (lo + hi) / 2;
    }
    const double tLo = m_Data.GetValue(static_cast<std::uint32_t>(lo));
    const double tHi = m_Data.GetValue(static_cast<std::uint32_t>(hi));
    // Beyond the newest sample the reach is half an interval, beyond the oldest a whole one: with
    // the samples above, 1049 still finds index 0 and 1050 none, while 520 finds index 4 and 500
    // none. Between two samples the nearer one wins, however wide the gap, and a tie goes to the
    // newer.
    if (time >= tLo + m_Tolerance)
        return -1;
    if (time <= tHi - 2 * m_Tolerance)
        return -1;
    return static_cast<std::int32_t>(time < (tLo + tHi) * 0.5 ? hi : lo);
}

void GraphRuler::UpdateTexts()
{
    if (m_SaveTimeTag != nullptr) {
        AxisLabelFormat& formatter = m_TimeAxis.GetScale().Formatter();
        // Only a finite time goes through the integer cast to FormatTime; other values take the
        // plain number format.
        const std::string& text = m_TimeValued && std::isfinite(m_Position)
                                      ? formatter.FormatTime(static_cast<std::int64_t>(m_Position))
                                      : formatter.Format(m_Position);
        m_SaveTimeTag->Set(text);
    }
    m_Control.SetRulerTimeValue(m_Position);
}

void GraphRuler::Snap()
{
    if (m_SampleIndex != -1)
        m_Position = TimeOf(m_SampleIndex);
}

void GraphRuler::KeepVisible()
{
    // A ruler without a sample does not move the axis. Otherwise the edge that was passed is set
    // to the ruler's position.
    if (m_SampleIndex == -1)
        return;
    if (m_TimeAxis.GetEnd() < m_Position)
        m_TimeAxis.SetEnd(m_Position);
    else if (m_TimeAxis.GetStart() > m_Position)
        m_TimeAxis.SetStart(m_Position);
}

void GraphRuler::SetBand(float width)
{
    m_Band = true;
    m_LineWidth = width;
}

void GraphRuler::SetPosition(double time)
{
    m_Position = time;
    // Looks up the sample but does not snap, so the ruler keeps the exact time it was given.
    m_SampleIndex = FindSample(time);
    UpdateTexts();
}

void GraphRuler::MoveByFraction(double fraction)
{
    // A NaN added to the position would stay there through later moves.
    if (!std::isfinite(fraction))
        return;
    m_Position += (m_TimeAxis.GetEnd() - m_TimeAxis.GetStart()) * fraction;
    m_SampleIndex = FindSample(m_Position);
    UpdateTexts();
    // If a sample is near, the ruler jumps to its time and the texts are published again; if not,
    // it stays where the fraction put it.
    if (m_SampleIndex != -1) {
        Snap();
        UpdateTexts();
    }
    KeepVisible();
}

void GraphRuler::MoveOneSample(bool towardsNewer)
{
    const std::int64_t n = m_Data.GetCount();
    // Index 0 has nothing newer and n - 1 nothing older, so the ruler stays put at either end.
    if (n == 0 || (towardsNewer && m_SampleIndex == 0) || (!towardsNewer && m_SampleIndex == n - 1))
        return;
    // Without a current sample a step in either direction goes to the newest one.
    std::int64_t target = 0;
    if (m_SampleIndex >= 0 && m_SampleIndex < n)
        target = towardsNewer ? m_SampleIndex - 1 : m_SampleIndex + 1;
    m_Position = TimeOf(static_cast<std::int32_t>(target));
    m_SampleIndex = FindSample(m_Position);
    UpdateTexts();
    KeepVisible();
}

void GraphRuler::ToOldest()
{
    const std::uint32_t n = m_Data.GetCount();
    if (n == 0)
        return;
    m_Position = m_Data.GetValue(n - 1);
    m_SampleIndex = FindSample(m_Position);
    UpdateTexts();
    KeepVisible();
}

void GraphRuler::ToNewest()
{
    if (m_Data.GetCount() == 0)
        return;
    m_Position = m_Data.GetValue(0);
    m_SampleIndex = FindSample(m_Position);
    UpdateTexts();
    KeepVisible();
}

void GraphRuler::Update(const CGUIRect&, const CGUIRect&, const CGUIRect&, const CGUIRect&)
{
    if (!m_Visible)
        return;
    const std::int64_t count = m_Data.GetCount();
    // Looked up again on each update because new samples enter at index 0 and shift the others.
    m_SampleIndex = FindSample(m_Position);
    const double a = m_TimeAxis.GetStart(), b = m_TimeAxis.GetEnd();
    // The ruler is past the right edge. It takes the sample near the edge, or the next older one
    // if that lies outside. With samples every 100 and the edge at 960, the lookup finds 1000,
    // which is too late, so the ruler goes to 900. With no sample near, it stands on the edge
    // itself.
    if (b < m_Position) {
        const std::int32_t e = FindSample(b);
        if (e == -1 || e >= count) {
            m_Position = b;
            m_SampleIndex = FindSample(b);
            UpdateTexts();
        } else {
            const double f = TimeOf(e);
            const double g = e + 1 < count ? TimeOf(e + 1) : f;
            if (a <= f && f <= b)
                SetPosition(f);
            else if (f > b && g >= a)
                SetPosition(g);
        }
    } else if (m_Position < a) {
        const std::int32_t e = FindSample(a);
        if (e == -1 || e >= count) {
            SetPosition(a);
        } else {
            const double f = TimeOf(e);
            // Mirror case at the left edge: if the sample found lies before the range, the next
            // newer one is tried.
            const double g = e > 0 ? TimeOf(e - 1) : f;
            if (a <= f && f <= b)
                SetPosition(f);
            else if (f < a && g <= b)
                SetPosition(g);
        }
    }
    // Done last, so that the snap uses the index found for the corrected position.
    if (m_Dirty) {
        Snap();
        UpdateTexts();
        m_Dirty = false;
    }
}

bool GraphRuler::Draw(std::uint32_t, std::uint32_t, const CGUIRect&, const CGUIRect&,
                      const CGUIRect& area, const CGUIRect&)
{
    if (!m_Visible)
        return true;
    const AxisScale& scale = m_TimeAxis.GetScale();
    if (!scale.IsValid())
        return true;
    const double screen = const_cast<AxisScale&>(scale).ValueToScreen(m_Position, false);
    if (!std::isfinite(screen))
        return true;
    const auto x = static_cast<float>(screen);
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect saved;
    gfx.GetCliprect(saved);
    // Widened by one pixel around the plot area but kept within the clip already set, which is
    // restored after drawing.
    gfx.SetCliprect(CGUIRect(area.GetX1() - 1, area.GetY1() - 1, area.GetX2() + 1, area.GetY2() + 1)
                        .Intersection(saved));
    const std::uint32_t colour = m_Pressed ? kPressedColour : m_Colour;
    const float width = m_Pressed ? m_PressedWidth : m_LineWidth;
    // The band extends to the right from the ruler's position, with its alpha replaced by 0x40,
    // about a quarter: 0xFFFF0000 becomes 0x40FF0000.
    if (m_Band)
        gfx.DrawFilledRect(x, area.GetY1() - 1, x + width, area.GetY2() + 1,
                           (colour & 0x00FFFFFFu) | 0x40000000u, 1.0f);
    else
        gfx.DrawLine(x, area.GetY1() - 1, x, area.GetY2() + 1, colour, width);
    gfx.SetCliprect(saved);
    return true;
}

bool GraphRuler::OnPress(float x, float)
{
    if (!m_Visible || !m_TimeAxis.GetScale().IsValid())
        return false;
    const double screen = m_TimeAxis.GetScale().ValueToScreen(m_Position, false);
    if (!std::isfinite(screen) || !std::isfinite(x))
        return false;
    bool hit = false;
    // A wide ruler in touch mode 3 is hit across its drawn width; otherwise a press less than 20
    // pixels to either side counts.
    if (m_Control.GetTouchMode() == 3 && static_cast<int>(m_LineWidth) > 10)
        hit = screen <= x && x <= screen + m_LineWidth;
    else
        hit = std::fabs(static_cast<double>(x) - screen) < 20.0;
    if (!hit)
        return false;
    m_Pressed = true;
    // Autoscroll is switched off so that the axis does not run on under the finger.
    m_TimeAxis.SetAutoscroll(false);
    return true;
}

bool GraphRuler::OnDrag(double fraction, double, float, float, bool)
{
    if (!m_Pressed)
        return false;
    if (!std::isfinite(fraction))
        return true;
    const double start = m_TimeAxis.GetStart(), end = m_TimeAxis.GetEnd();
    // A drag moves freely without snapping; OnRelease looks for the sample. Once the ruler leaves
    // the range, the axis scrolls by the same fraction to follow it.
    m_Position += (end - start) * fraction;
    if (m_Position < start || m_Position > end)
        m_TimeAxis.OnScroll(fraction, 0);
    UpdateTexts();
    return true;
}

bool GraphRuler::OnRelease(float, float)
{
    if (!m_Pressed)
        return false;
    m_Pressed = false;
    // The lookup has to come before Snap, which would otherwise jump back to the sample from
    // before the drag.
    m_SampleIndex = FindSample(m_Position);
    Snap();
    UpdateTexts();
    return true;
}

void GraphRuler::OnUpdate(DataModel::DataAbs* data)
{
    if (m_EnableTag == nullptr || data != m_EnableTag->GetData())
        return;
    const bool wasVisible = m_Visible;
    m_Visible = m_EnableTag->AsBool();
    // Only a change from hidden to visible snaps and republishes the texts; the layout is
    // refreshed on every update of the enable tag.
    if (m_Visible && !wasVisible) {
        Snap();
        UpdateTexts();
    }
    m_Control.UpdateLayout();
    m_Control.UpdateValueTexts();
}

} // namespace Graphs
