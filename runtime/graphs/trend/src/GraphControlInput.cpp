// The trend graph's operations (special functions, ruler and scroll moves) and its pointer and
// gesture input: events become plot fractions and go to the pieces, from the last to the first
// until one takes them.
#include <trend/GraphControl.h>

#include <trend/GraphAxis.h>
#include <trend/GraphMenu.h>
#include <trend/GraphRuler.h>

#include <tags/Value.h>

#include <cmath>

namespace Graphs {

// Offers an event to the handlers from the last to the first and stops at the first that returns
// true. The ruler, when present, was added last and so comes before the right, left and X axes.
template <class Handler> bool GraphControl::Offer(Handler handler)
{
    // The list can shrink under a handler that closes the screen: walk by index.
    for (std::size_t i = m_Handlers.size(); i-- > 0;) {
        // The size is tested again because an earlier handler may have shortened the list since
        // the loop began.
        if (i < m_Handlers.size() && handler(*m_Handlers[i])) {
            return true;
        }
    }
    return false;
}

// Converts a screen point to fractions of the plot, with y counted from the bottom. For a plot
// from 100 to 300 across and 50 to 150 down, the point (150, 75) gives 0.25 and 0.75. A coordinate
// of -1, or one on or outside the edge, gives the middle, 0.5. The strict comparison also rules
// out dividing by zero on an empty plot.
void GraphControl::ToPlotFraction(float x, float y, double& fx, double& fy) const
{
    const float left = m_Plot.GetX1(), right = m_Plot.GetX2();
    const float top = m_Plot.GetY1(), bottom = m_Plot.GetY2();
    fx = x == -1 || !(x > left && x < right) ? 0.5 : (x - left) / (right - left);
    fy = y == -1 || !(y > top && y < bottom) ? 0.5 : 1.0 - (y - top) / (bottom - top);
}

// Goes to every handler, unlike pointer input, which stops at the first taker. Autoscale is turned
// off first so that it does not compete with the chosen range; a factor of 0 is ignored.
void GraphControl::Zoom(float factor, float x, float y)
{
    if (factor == 0) {
        return;
    }
    SetAxesAutoscale(false);
    double fx = 0.5, fy = 0.5;
    ToPlotFraction(x, y, fx, fy);
    for (const auto& handler : m_Handlers) {
        handler->OnZoom(factor, fx, fy);
    }
    Refresh();
}

void GraphControl::Scroll(double dx, double dy)
{
    for (const auto& handler : m_Handlers) {
        handler->OnScroll(dx, dy);
    }
    Refresh();
}

// Callers with further changes to make can pass false for refresh and lay out once at the end. The
// ruler is left where it is, whereas ScrollToEnd also takes it to the newest sample.
void GraphControl::ScrollToStart(bool refresh, bool stopAutoscroll)
{
    m_XAxis->ScrollToStart(stopAutoscroll);
    if (refresh) {
        Refresh();
    }
}

void GraphControl::ScrollToEnd()
{
    m_XAxis->ScrollToEnd();
    if (m_Ruler != nullptr) {
        m_Ruler->ToNewest();
    }
    Refresh();
}

void GraphControl::MoveRuler(float fraction)
{
    if (m_Ruler != nullptr) {
        m_Ruler->MoveByFraction(fraction);
        Refresh();
    }
}

void GraphControl::MoveRulerOneSample(int direction)
{
    if (m_Ruler != nullptr) {
        m_Ruler->MoveOneSample(direction != 0);
        Refresh();
    }
}

void GraphControl::RulerToStart()
{
    if (m_Ruler != nullptr) {
        // Autoscroll is stopped before the ruler goes to the oldest sample, so that arriving data
        // does not scroll the view onwards.
        m_XAxis->SetAutoscroll(false);
        m_Ruler->ToOldest();
        Refresh();
    }
}

void GraphControl::RulerToEnd()
{
    if (m_Ruler != nullptr) {
        m_Ruler->ToNewest();
        Refresh();
    }
}

void GraphControl::SetAutoscroll(bool on)
{
    m_Autoscroll->Set(on);
}

void GraphControl::SetAxesAutoscale(bool on)
{
    for (GraphAxis* axis : m_Autoscale) {
        axis->SetAutoscale(on);
    }
    InvalidateArea();
}

// A release close to the press counts as a tap and starts the menu timer. This comes before the
// input check, so a graph with input disabled still starts it. With input enabled the click is
// reported as handled even if no piece took it.
bool GraphControl::DoClick(float x, float y)
{
    if (m_Pressed && std::fabs(x - m_PressX) < TapTolerance &&
        std::fabs(y - m_PressY) < TapTolerance) {
        m_MenuTimer->Start();
    }
    m_Pressed = false;
    if (!m_InputEnabled) {
        return false;
    }
    Offer([x, y](GraphInputHandler& h) { return h.OnRelease(x, y); });
    return true;
}

bool GraphControl::DoDoubleClick(float x, float y)
{
    // Cancels the timer started by the first click, so a double click does not also count as a
    // tap.
    m_MenuTimer->Stop();
    m_Pressed = false;
    if (!m_InputEnabled) {
        return false;
    }
    SetAxesAutoscale(false);
    double fx = 0.5, fy = 0.5;
    ToPlotFraction(x, y, fx, fy);
    Offer([fx, fy](GraphInputHandler& h) {
        return h.OnDoubleClick(static_cast<float>(fx), static_cast<float>(fy));
    });
    Refresh();
    return true;
}

bool GraphControl::DoButtonDown(float x, float y)
{
    m_MenuTimer->Stop();
    // Remembered for DoClick, which compares the release point with it to tell a tap from a drag.
    m_PressX = x;
    m_PressY = y;
    m_Pressed = true;
    if (!m_InputEnabled) {
        return false;
    }
    Offer([x, y](GraphInputHandler& h) { return h.OnPress(x, y); });
    return true;
}

bool GraphControl::DoButtonUp(float x, float y)
{
    m_MenuTimer->Stop();
    m_Pressed = false;
    if (!m_InputEnabled) {
        return false;
    }
    Offer([x, y](GraphInputHandler& h) { return h.OnCancel(x, y); });
    return true;
}

bool GraphControl::DoDrag(float dx, float dy, float x, float y)
{
    if (!m_InputEnabled) {
        return false;
    }
    const double width = m_Plot.GetWidth(), height = m_Plot.GetHeight();
    // Movement is passed on as a share of the plot: 20 pixels on a width of 200 give 0.1. The
    // vertical part is negated because screen y grows downwards, and a plot without size gives 0.
    const double fdx = width > 0 ? dx / width : 0;
    const double fdy = height > 0 ? -dy / height : 0;
    const bool gesture = GetGestureReceiver().IsInGesture();
    Offer([=](GraphInputHandler& h) { return h.OnDrag(fdx, fdy, x, y, gesture); });
    Refresh();
    return true;
}

bool GraphControl::OnGestureZoom(float x, float y, float scale, float dx, float dy)
{
    if (!m_InputEnabled) {
        return false;
    }
    const double width = m_Plot.GetWidth(), height = m_Plot.GetHeight();
    const double fdx = width > 0 ? dx / width : 0;
    const double fdy = height > 0 ? -dy / height : 0;
    SetAxesAutoscale(false);
    double fx = 0.5, fy = 0.5;
    // The pinch centre becomes a plot fraction, so the handler can keep that point as its
    // reference; outside the plot the middle is used.
    ToPlotFraction(x, y, fx, fy);
    Offer([=](GraphInputHandler& h) { return h.OnPinch(fx, fy, scale, fdx, fdy); });
    Refresh();
    return true;
}

bool GraphControl::OnGestureFlick(float x, float y, std::int32_t direction, float speed)
{
    if (!m_InputEnabled) {
        return false;
    }
    const float width = m_Plot.GetWidth();
    // Speed is made relative to the plot width, so the same flick counts for more on a narrow
    // graph. The position stays in screen units.
    const float relative = width > 0 ? speed / width : 0;
    Offer([=](GraphInputHandler& h) { return h.OnFlick(x, y, direction, relative, 0); });
    return true;
}

void GraphControl::OnGestureIdle()
{
    // Cleared even with input disabled, so that a release after a gesture is not taken for a tap.
    m_Pressed = false;
    if (!m_InputEnabled) {
        return;
    }
    Offer([](GraphInputHandler& h) { return h.OnGestureEnd(); });
    UpdateValueTexts();
}

} // namespace Graphs
