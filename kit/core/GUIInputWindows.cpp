/*
 * Turns messages of the platform queue into GUI events. GetEvent fetches one message, lets
 * TranslateEvent make an event of it, and passes what yields none to DispatchMessage. Presses
 * leave their time and position in members, from which double clicks and long presses are worked
 * out; a long press has no message of its own and is found by checking the clock after each fetch.
 * The first instance also registers a wake-up function, so that commands from other threads
 * interrupt a blocking wait.
 */
#include <kit/GUIInputWindows.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUITimer.h>

#include <platform/Clock.h>

#include <algorithm>
#include <cstdlib>

namespace {
CGUIInputWindows* g_InputMedia = nullptr;
} // namespace

CGUIInputWindows::CGUIInputWindows(Platform::MessageQueue& queue, Platform::WindowHandle window)
    : m_Queue(queue), m_Window(window), m_Timers(queue)
{
    // Only the first instance becomes the global one and owns the wake-up function; a later one
    // leaves both alone, and its destructor does the same.
    if (!g_InputMedia) {
        g_InputMedia = this;
        // Commands posted from other threads end a blocking wait.
        CGUICommandHandler::Instance().SetWakeUp(
            [&queue, window] { queue.Post(window, Platform::Msg::Null); });
    }
}

CGUIInputWindows::~CGUIInputWindows()
{
    if (g_InputMedia == this) {
        // The function refers to the queue, so it has to be gone before the queue can be.
        // SetWakeUp returns only once no thread is still inside it.
        CGUICommandHandler::Instance().SetWakeUp(nullptr);
        g_InputMedia = nullptr;
    }
}

CGUIInputWindows* CGUIInputWindows::Instance()
{
    return g_InputMedia;
}

// Returns false when no long press is due, either because no press is open or because it was
// already reported. Otherwise ms is the time left: with a limit of 600, a press held for 200 gives
// 400, and one held for 700 gives 0.
bool CGUIInputWindows::GetTimeToLongPress(uint32_t& ms) const
{
    if (!m_Armed || m_LongPressSent)
        return false;
    // Unsigned subtraction stays right when the clock wraps around. The press time comes from a
    // message, so both values have to count on the same clock.
    const uint32_t held = CGUITimer::GetTime() - m_LastPressTime;
    ms = held >= m_Settings.longPressTimeMs ? 0 : m_Settings.longPressTimeMs - held;
    return true;
}

std::unique_ptr<CGUIEvent> CGUIInputWindows::GetEvent(uint32_t waitMs)
{
    uint32_t untilLongPress = 0;
    // Without this a still pointer would sleep through its own long press, as no message would end
    // the wait.
    if (GetTimeToLongPress(untilLongPress))
        waitMs = std::min(waitMs, untilLongPress);

    Platform::Message msg;
    if (GetNextMessage(msg, waitMs)) {
        if (msg.message == Platform::Msg::Quit) {
            if (CGUI* root = CGUI::Instance())
                root->Quit();
            return nullptr;
        }
        // A message that became an event is not dispatched. The others, including focus and
        // capture loss, go on to the timers and the window procedure.
        if (auto event = TranslateEvent(msg))
            return event;
        DispatchMessage(msg);
    }

    if (m_Armed && !m_LongPressSent &&
        CGUITimer::GetTime() - m_LastPressTime >= m_Settings.longPressTimeMs &&
        std::abs(m_LastX - m_LastPressX) < m_Settings.longPressDistance &&
        std::abs(m_LastY - m_LastPressY) < m_Settings.longPressDistance) {
        // One long press per button-down; the next press clears the flag.
        m_LongPressSent = true;
        // Reports the place of the press, not the present pointer position, which may have drifted
        // within the allowed distance.
        return std::make_unique<CGUIMouseEvent>(ET_LONGPRESS, static_cast<eC_Value>(m_LastPressX),
                                                static_cast<eC_Value>(m_LastPressY),
                                                GUIModifier::LeftButton, CGUITimer::GetTime());
    }
    return nullptr;
}

// Timers come first, then the installed window procedure. Only a paint message that neither has
// taken makes the root redraw itself.
void CGUIInputWindows::DispatchMessage(const Platform::Message& msg)
{
    if (msg.message == Platform::Msg::Timer && m_Timers.Dispatch(msg))
        return;
    if (m_WindowProc && m_WindowProc(msg))
        return;
    if (msg.message == Platform::Msg::Paint)
        if (CGUI* root = CGUI::Instance())
            root->InvalidateArea();
}

bool CGUIInputWindows::GetNextMessage(Platform::Message& msg, uint32_t waitMs)
{
    // Above 50 ms the call blocks in Get, and a timer message ends the wait if nothing else
    // arrives; that message is then returned like any other. From 21 to 50 ms it sleeps for 10 ms
    // and looks once; up to 20 ms, or if the timer can't be set, it looks without sleeping.
    if (waitMs > 50) {
        if (m_Queue.SetTimer(m_Window, WAIT_TIMER_ID, waitMs)) {
            // Get reports the end of the queue by returning false, so the quit message is filled
            // in for GetEvent to recognise.
            if (!m_Queue.Get(msg))
                msg.message = Platform::Msg::Quit;
            m_Queue.KillTimer(m_Window, WAIT_TIMER_ID);
            return true;
        }
    } else if (waitMs > 20) {
        Platform::Clock().SleepMs(10);
    }
    return m_Queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove);
}

uint32_t CGUIInputWindows::Modifiers(uintptr_t wParam)
{
    uint32_t modifiers = 0;
    if (wParam & Platform::MouseKey::Left)
        modifiers |= GUIModifier::LeftButton;
    if (wParam & Platform::MouseKey::Right)
        modifiers |= GUIModifier::RightButton;
    if (wParam & Platform::MouseKey::Middle)
        modifiers |= GUIModifier::MiddleButton;
    if (wParam & Platform::MouseKey::Shift)
        modifiers |= GUIModifier::Shift;
    if (wParam & Platform::MouseKey::Control)
        modifiers |= GUIModifier::Control;
    return modifiers;
}

std::unique_ptr<CGUIEvent> CGUIInputWindows::MakeMouseEvent(EventType_t type,
                                                            const Platform::Message& msg) const
{
    return std::make_unique<CGUIMouseEvent>(
        type, static_cast<eC_Value>(Platform::PointParamX(msg.lParam)),
        static_cast<eC_Value>(Platform::PointParamY(msg.lParam)), Modifiers(msg.wParam), msg.time);
}

std::unique_ptr<CGUIEvent> CGUIInputWindows::TranslateEvent(const Platform::Message& msg)
{
    namespace M = Platform::Msg;
    const int32_t x = Platform::PointParamX(msg.lParam);
    const int32_t y = Platform::PointParamY(msg.lParam);
    switch (msg.message) {
    case M::MouseMove:
        m_LastX = x;
        m_LastY = y;
        return MakeMouseEvent(m_Armed ? ET_MOUSEMOVE_ARMED : ET_MOUSEMOVE, msg);
    case M::LButtonDown:
    case M::LButtonDblClk: {
        // A double click is either reported by the platform or found from time and distance. It
        // must be worked out before the press position is overwritten below. With a limit of 500
        // ms, plain presses in one place at 1000, 1200 and 1350 give down, double click, down; a
        // stored time of 0 means that no first press is waiting.
        const bool doubleClick = msg.message == M::LButtonDblClk ||
                                 (m_LastLeftPressTime != 0 &&
                                  msg.time - m_LastLeftPressTime < m_Settings.doubleClickTimeMs &&
                                  std::abs(x - m_LastPressX) < m_Settings.doubleClickDistance &&
                                  std::abs(y - m_LastPressY) < m_Settings.doubleClickDistance);
        // A third press starts a new pair.
        m_LastLeftPressTime = doubleClick ? 0 : msg.time;
        m_Armed = true;
        m_LongPressSent = false;
        m_LastPressX = m_LastX = x;
        m_LastPressY = m_LastY = y;
        m_LastPressTime = msg.time;
        return MakeMouseEvent(doubleClick ? ET_LBUTTONDBLCLK : ET_LBUTTONDOWN, msg);
    }
    case M::LButtonUp:
        m_Armed = false;
        m_LastX = x;
        m_LastY = y;
        return MakeMouseEvent(ET_LBUTTONUP, msg);
    case M::KillFocus:
    case M::CaptureChanged:
        // A press must not stay open when the window loses the pointer or the focus: the pressed
        // object gets its button-up at (-1, -1), so that a momentary bit it set is cleared.
        m_Armed = false;
        if (CGUI* root = CGUI::Instance())
            root->ReleasePressedObject(true);
        return nullptr;
    case M::RButtonDown:
        return MakeMouseEvent(ET_RBUTTONDOWN, msg);
    case M::RButtonUp:
        return MakeMouseEvent(ET_RBUTTONUP, msg);
    case M::MouseWheel: {
        // Windows packs the delta (multiples of 120) into the high word of wParam.
        const auto delta = static_cast<int16_t>(static_cast<uint16_t>((msg.wParam >> 16) & 0xFFFF));
        return std::make_unique<CGUIMouseEvent>(
            ET_MOUSEWHEEL, static_cast<eC_Value>(x), static_cast<eC_Value>(y),
            Modifiers(msg.wParam & 0xFFFF), msg.time, delta / 120);
    }
    case M::KeyDown:
        return std::make_unique<CGUIKeyboardEvent>(ET_KEYDOWN, static_cast<uint32_t>(msg.wParam), 0,
                                                   msg.time);
    case M::KeyUp:
        return std::make_unique<CGUIKeyboardEvent>(ET_KEYUP, static_cast<uint32_t>(msg.wParam), 0,
                                                   msg.time);
    case M::Char:
        return std::make_unique<CGUIKeyboardEvent>(ET_CHAR, static_cast<uint32_t>(msg.wParam), 0,
                                                   msg.time);
    default:
        return nullptr;
    }
}
