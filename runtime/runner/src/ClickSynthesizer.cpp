/*
 * Builds double clicks and long presses out of the kit's mouse events. Process reports the pointer
 * position, lets Track update the press state, and hands the result to Synthesize, which may
 * replace it with an event of its own. Track's flags and press time and the kit's last press are
 * the shared state, so this order matters. The hooks are optional.
 */
#include <runner/ClickSynthesizer.h>

#include <kit/GUITimer.h>

#include <cstdlib>

ClickSynthesizer::ClickSynthesizer(CGUIInputWindows& kit, Hooks hooks, uint32_t doubleClickTimeMs,
                                   uint32_t longPressTimeMs)
    : m_Kit(kit), m_Hooks(std::move(hooks)), m_DoubleClickTime(doubleClickTimeMs),
      m_LongPressTime(longPressTimeMs)
{}

std::unique_ptr<CGUIEvent> ClickSynthesizer::Process(std::unique_ptr<CGUIEvent> event)
{
    // A null event still reaches Synthesize, so a long press can fire from elapsed time alone.
    if (event) {
        ReportPosition(*event);
        event = Track(std::move(event));
    }
    return Synthesize(std::move(event));
}

void ClickSynthesizer::Restart()
{
    if (m_Hooks.restartTimeouts)
        m_Hooks.restartTimeouts();
}

void ClickSynthesizer::ReportPosition(const CGUIEvent& event)
{
    if (!m_Hooks.reportPosition)
        return;
    switch (event.GetType()) {
    case ET_MOUSEMOVE_ARMED:
    case ET_MOUSEWHEEL:
    case ET_LBUTTONDOWN:
    case ET_LBUTTONDBLCLK:
    case ET_RBUTTONDOWN:
    case ET_LONGPRESS: {
        const auto& mouse = static_cast<const CGUIMouseEvent&>(event);
        m_Hooks.reportPosition(static_cast<int32_t>(mouse.GetX()),
                               static_cast<int32_t>(mouse.GetY()));
        break;
    }
    case ET_LBUTTONUP:
    case ET_RBUTTONUP:
        // A release reports -1, -1 in place of its own coordinates.
        m_Hooks.reportPosition(-1, -1);
        break;
    default:
        break;
    }
}

std::unique_ptr<CGUIEvent> ClickSynthesizer::Track(std::unique_ptr<CGUIEvent> event)
{
    const uint32_t now = CGUITimer::GetTime();
    const auto position = [&event](int32_t& x, int32_t& y) {
        const auto& mouse = static_cast<const CGUIMouseEvent&>(*event);
        x = static_cast<int32_t>(mouse.GetX());
        y = static_cast<int32_t>(mouse.GetY());
    };
    switch (event->GetType()) {
    case ET_KEYDOWN:
    case ET_KEYUP:
        Restart();
        return event;
    case ET_MOUSEMOVE_ARMED:
        position(m_LastX, m_LastY);
        Restart();
        return event;
    case ET_MOUSEMOVE:
        position(m_LastX, m_LastY);
        return event;
    case ET_LBUTTONUP:
        // A long press clears m_Pressed, so the release that ends it does not count as a first
        // click.
        if (m_Pressed)
            m_WaitingForSecondClick = true;
        m_LongPressFired = false;
        // Despite the names, this is where the button went down, kept so that Synthesize can
        // compare it with the next press.
        m_UpX = m_Kit.LastPressX();
        m_UpY = m_Kit.LastPressY();
        if (m_Hooks.releaseCapture)
            m_Hooks.releaseCapture();
        Restart();
        return event;
    case ET_LBUTTONDOWN:
        position(m_LastX, m_LastY);
        // With a limit of 500 ms, a first press at 1000 and another at 1700 are 700 ms apart: the
        // old click is forgotten and 1700 becomes the new press time.
        if (m_WaitingForSecondClick && now - m_PressTime > m_DoubleClickTime)
            m_WaitingForSecondClick = m_Pressed = false;
        // m_Pressed stays set after a release, so a second press keeps the first one's time and
        // the interval runs from press to press.
        if (!m_Pressed)
            m_PressTime = now;
        m_Pressed = true;
        m_Kit.Armed() = true;
        if (m_Hooks.setCapture)
            m_Hooks.setCapture();
        Restart();
        return event;
    case ET_LBUTTONDBLCLK:
        // The kit's own detection is replaced by Synthesize.
        m_Kit.Armed() = true;
        if (!m_Pressed)
            m_PressTime = now;
        return nullptr;
    case ET_LONGPRESS:
        m_Pressed = true;
        m_Kit.Armed() = true;
        return nullptr;
    default:
        return event;
    }
}

std::unique_ptr<CGUIEvent> ClickSynthesizer::Synthesize(std::unique_ptr<CGUIEvent> event)
{
    if (!m_Kit.Armed())
        return event;
    const uint32_t now = CGUITimer::GetTime();
    const auto make = [this, now](EventType_t type) {
        return std::make_unique<CGUIMouseEvent>(type, static_cast<eC_Value>(m_LastX),
                                                static_cast<eC_Value>(m_LastY),
                                                GUIModifier::LeftButton, now);
    };
    // The flag holds until the next left release, so one hold gives at most one long press.
    if (!m_LongPressFired && now - m_Kit.LastPressTime() >= m_LongPressTime) {
        m_LongPressFired = true;
        m_WaitingForSecondClick = m_Pressed = false;
        // A pointer that has moved Distance or more on either axis gives no event, yet the hold is
        // used up: dragging back does not trigger it later.
        if (std::abs(m_LastX - m_Kit.LastPressX()) < Distance &&
            std::abs(m_LastY - m_Kit.LastPressY()) < Distance)
            event = make(ET_LONGPRESS);
    }
    if (m_WaitingForSecondClick) {
        const uint32_t dt = now - m_PressTime;
        // A dt of 0 means that no time has passed since the first press, which does not count as a
        // double click.
        if (dt > 0 && dt < m_DoubleClickTime && std::abs(m_UpX - m_Kit.LastPressX()) < Distance &&
            std::abs(m_UpY - m_Kit.LastPressY()) < Distance)
            event = make(ET_LBUTTONDBLCLK);
        // The pair is judged once; whether or not it matched, the next press starts afresh.
        m_WaitingForSecondClick = m_Pressed = false;
        m_UpX = m_UpY = 0;
    }
    return event;
}
