/*
 * Drives the runner's message loop on top of the kit's input class. GetNextMessage runs the
 * periodic work and then waits for a message, TranslateEvent and DispatchMessage sort out touch
 * and gesture messages, and GetEvent filters the resulting event and passes it to the click
 * synthesizer if there is one. The Options set by ModelGUI, ModelNoGUI and ModelWeb choose which
 * of these steps take part. While the input lock holds blocks, a shorter path discards mouse input
 * and skips the slow ticks and queued tasks.
 */
#include <runner/InputMedia.h>

#include <runner/RunnerGUI.h>
#include <runner/RunnerServices.h>
#include <runner/TouchGestures.h>

#include <kit/GUI.h>
#include <kit/GUITimer.h>
#include <platform/Clock.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/MessageLoopTimers.h>
#include <services/QueueLoopTimers.h>
#include <services/TaskQueue.h>
#include <services/TimeoutThread.h>

#include <algorithm>

namespace ET {

namespace M = Platform::Msg;

namespace {

bool IsMouseMessage(uint32_t message)
{
    return message >= M::MouseFirst && message <= M::MouseLast;
}

} // namespace

PeriodicTicks::PeriodicTicks(RunnerServicesAbs& services, bool withTenSecondTick)
    : m_Services(services), m_WithTenSecondTick(withTenSecondTick)
{}

void PeriodicTicks::RunScriptTick(uint32_t now)
{
    if (now - m_LastScript >= 100) {
        m_Services.RunScriptCycle();
        // The time is taken after the cycle, so the 100 ms pause starts at its end: a cycle that
        // runs from 1000 to 1040 is followed by the next at 1140 or later.
        m_LastScript = Platform::Clock().TickMs();
    }
}

void PeriodicTicks::RunSlowTicks(uint32_t now)
{
    const uint32_t elapsed = now - m_LastSecond;
    if (elapsed >= 1000) {
        // Keeps the ticks on a one-second grid: with the last at 3000 and now 5350, elapsed is
        // 2350 and the new mark is 5000, not 5350. Missed seconds are not made up for.
        m_LastSecond = now - elapsed % 1000;
        if (RunnerGUI* runner = RunnerGUI::Instance())
            runner->RefreshDateTime();
        m_Services.FlushLogServer(false);
        // Tested inside the one-second tick, so the refresh happens on one of those ticks.
        if (now - m_LastFiveSeconds >= 5000) {
            m_LastFiveSeconds = now;
            m_Services.RefreshResourceSystemValues();
        }
    }
    if (m_WithTenSecondTick && now - m_LastTenSeconds >= 10000) {
        m_LastTenSeconds = now;
        m_Services.SavePersistedStateIfChanged();
    }
}

InputMediaBase::InputMediaBase(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                               const Options& options)
    : CGUIInputWindows(window.Queue(), window.Handle()), m_Services(services), m_Window(window),
      m_Options(options), m_Ticks(services, options.tenSecondTick),
      m_Lock(std::make_shared<InputLockState>(window)),
      m_PrefetchAfterDataSync(services.GetPrefetchingAfterDataSync())
{
    m_Gestures = std::make_unique<TouchGestureHandler>(window.Queue(), window.Handle());
    // A gesture begins at the kit object under its centre; the root is looked up each time, so
    // that the runner GUI and this media may go in either order.
    TouchGestureMessages::Instance().SetHitTest([](float x, float y) -> CGUIObject* {
        CGUI* root = CGUI::Instance();
        return root != nullptr ? root->HitTest(x, y) : nullptr;
    });
    // The task queue's wake-up and the service layer's timed functions arrive as this queue's
    // timers, unless a loop has been installed already.
    if (!Tiller::Utility::MessageLoopTimers())
        m_LoopTimers =
            std::make_unique<Tiller::Utility::QueueLoopTimers>(GetTimers(), window.Handle());
    Tiller::Utility::TaskQueue::Instance().SetWindow(
        Tiller::Utility::ToLoopWindow(window.Handle()));
    // The kit's own double clicks and long presses take the same times as the synthesized ones.
    GetSettings().doubleClickTimeMs = services.GetDoubleClickTime();
    GetSettings().longPressTimeMs = services.GetLongPressTime();
    // Without this option m_Clicks stays null and GetEvent returns the kit's events unchanged.
    if (options.clicks) {
        ClickSynthesizer::Hooks hooks;
        // The hooks refer to services and window by reference, so both must outlive this object.
        hooks.reportPosition = [&services](int32_t x, int32_t y) {
            services.SetPointerPosition(x, y);
        };
        // The runner and its timeout thread are looked up at the time of the call, as either may
        // be absent.
        hooks.restartTimeouts = [] {
            if (RunnerGUI* runner = RunnerGUI::Instance())
                if (Tiller::Utility::TimeoutThread* timeouts = runner->GetTimeoutThread())
                    timeouts->Restart();
        };
        hooks.setCapture = [&window] { window.SetCapture(); };
        hooks.releaseCapture = [&window] { window.ReleaseCapture(); };
        m_Clicks = std::make_unique<ClickSynthesizer>(
            *this, std::move(hooks), services.GetDoubleClickTime(), services.GetLongPressTime());
    }
}

InputMediaBase::~InputMediaBase() = default;

uint32_t InputMediaBase::GestureMessage()
{
    // The static is initialised on the first call, so the message is registered once and its
    // number stays the same.
    static const uint32_t message = Platform::RegisterMessage("TouchGestureMessage");
    return message;
}

// The block lasts as long as the returned token, so the caller has to keep it; a discarded token
// releases the block at once.
InputLockToken InputMediaBase::Block(bool exempt)
{
    return InputLockToken(m_Lock, m_Lock->Block(exempt));
}

std::unique_ptr<CGUIEvent> InputMediaBase::GetEvent(uint32_t waitMs)
{
    std::unique_ptr<CGUIEvent> event = CGUIInputWindows::GetEvent(waitMs);
    // Returning here bypasses the click synthesizer, so input meant for the touch manager leaves
    // no press state behind.
    if (m_Options.touchFixUp && event && m_Services.TouchManagerTakesInput()) {
        m_Services.NotifyTouchInputDropped();
        return nullptr;
    }
    // This is the release of a press that was used to wake the display. Passing it on would give
    // the synthesizer a release without its press.
    if (event && event->GetType() == ET_LBUTTONUP && m_DropRelease) {
        m_DropRelease = false;
        return nullptr;
    }
    // A press that wakes the display does nothing else; its release is marked to be dropped as
    // well.
    if (event && event->GetType() == ET_LBUTTONDOWN && m_Services.WakeDisplay()) {
        m_DropRelease = true;
        return nullptr;
    }
    // A null event is passed on too, which lets a long press fire while no input arrives.
    return m_Clicks ? m_Clicks->Process(std::move(event)) : std::move(event);
}

// Removes mouse messages of this window whatever their age, unlike the lock state's function of
// the same name, which stops at newer ones.
void InputMediaBase::DropQueuedMouseInput()
{
    Platform::Message dropped;
    while (GetQueue().Peek(dropped, m_Window.Handle(), M::MouseFirst, M::MouseLast,
                           Platform::PeekMode::Remove)) {
    }
}

bool InputMediaBase::GetNextMessage(Platform::Message& msg, uint32_t requestedMs)
{
    if (m_Options.shutdownQuery) {
        bool requested = false;
        // The answer counts when the query returns 0 and the flag is set.
        if (m_Services.QueryShutdownRequest(requested) == 0 && requested)
            m_Services.ShutDownGui();
    }
    // With short waits and an empty queue the loop would spin; sleeping 1 ms yields the processor.
    if (requestedMs < 50) {
        Platform::Message any;
        if (!GetQueue().Peek(any, m_Window.Handle(), 0, 0, Platform::PeekMode::NoRemove))
            Platform::Clock().SleepMs(1);
    }
    m_Ticks.RunScriptTick(Platform::Clock().TickMs());
    // A wait of at most 100 ms brings the loop back in time for the next script cycle.
    requestedMs = std::min<uint32_t>(requestedMs, 100);
    if (m_Options.waitCap != 0)
        requestedMs = std::min(requestedMs, m_Options.waitCap);

    // Script cycles have already run above and so go on during a block; slow ticks, deferred
    // calls, tasks and prefetching wait until it ends.
    if (m_Lock->Count() != 0) {
        // A block that was never released would leave the panel dead: free it after a while.
        m_Lock->ReleaseStale();
        DropQueuedMouseInput();
        return m_Options.ownWait ? WaitForMessage(msg, requestedMs)
                                 : CGUIInputWindows::GetNextMessage(msg, requestedMs);
    }

    m_Ticks.RunSlowTicks(Platform::Clock().TickMs());
    m_Services.DispatchDeferredCalls();
    // The budget limits how long tasks may hold up the messages behind them.
    Tiller::Utility::TaskQueue::Instance().RunFor(Tiller::Utility::TaskQueue::FrameBudget);

    if (!m_Options.ownWait)
        return CGUIInputWindows::GetNextMessage(msg, requestedMs);
    // This wait was chosen by SetNextWait in an earlier pass; the current request takes effect
    // through the call below.
    const bool received = WaitForMessage(msg, m_NextWait);
    SetNextWait(msg, received, requestedMs);
    return received;
}

// Example: a press at point P followed by a Touch message with wParam 2 turns the latter into a
// left release at P. A second such message passes unchanged, since m_PressSeen is cleared.
void InputMediaBase::FixUpTouch(Platform::Message& msg)
{
    if (msg.message == M::LButtonDown) {
        m_PressSeen = true;
        m_SavedPressPoint = msg.lParam;
    } else if (msg.message == M::Touch && msg.wParam > 1 && m_PressSeen) {
        // A contact that lifts after the press is the release of that press, at its point.
        msg.message = M::LButtonUp;
        msg.lParam = m_SavedPressPoint;
        msg.wParam = 0;
        m_PressSeen = false;
    }
}

// Waits in one of three ways. Above 50 ms it blocks on the queue with a timer as the limit, from
// 20 to 50 it sleeps 10 ms and polls, and below 20 it polls at once. If the timer cannot be set it
// also falls back to polling.
bool InputMediaBase::WaitForMessage(Platform::Message& msg, uint32_t waitMs)
{
    bool received = false;
    Platform::MessageQueue& queue = GetQueue();
    if (waitMs > 50) {
        // Get blocks until a message arrives; the timer's own message ends the wait when nothing
        // else does.
        if (queue.SetTimer(m_Window.Handle(), WAIT_TIMER_ID, waitMs)) {
            // Get returning false is turned into an explicit Quit message for the caller.
            if (!queue.Get(msg))
                msg.message = M::Quit;
            received = true;
            queue.KillTimer(m_Window.Handle(), WAIT_TIMER_ID);
        }
    } else if (waitMs >= 20) {
        Platform::Clock().SleepMs(10);
    }
    if (received) {
        if (m_Options.touchFixUp)
            FixUpTouch(msg);
        // Mouse input for another window is delivered right here and reported as nothing received,
        // so that it is not taken for input to this window.
        if (msg.window != 0 && msg.window != m_Window.Handle() && IsMouseMessage(msg.message)) {
            DispatchMessage(msg);
            return false;
        }
        return true;
    }
    return queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove);
}

void InputMediaBase::SetNextWait(const Platform::Message& msg, bool received, uint32_t requestedMs)
{
    // Prefetching is left to idle passes: after a real message the function returns and the next
    // wait stays as it was. A timer message counts as idle.
    if (received && msg.message != M::Timer)
        return;
    // Once the sync is done the flag stays set and the service is not asked again.
    if (!m_DataSyncDone)
        m_DataSyncDone = m_Services.IsDataSyncDone();
    // If prefetching has to follow the data sync, the queue is left untouched until then.
    if (m_PrefetchAfterDataSync && !m_DataSyncDone)
        m_NextWait = requestedMs;
    else
        m_NextWait = m_Services.ProcessPrefetchQueue() ? 10 : requestedMs;
}

std::unique_ptr<CGUIEvent> InputMediaBase::TranslateEvent(const Platform::Message& msg)
{
    // The message's lParam travels on as the user event's value, stamped with the kit's time.
    if (msg.message == GestureMessage() && (m_Options.touchFixUp || m_Options.clicks))
        return std::make_unique<CGUIUserEvent>(msg.lParam, CGUITimer::GetTime());
    if (m_Options.touchFixUp) {
        // FixUpTouch has already turned a lifting contact into a button release, so the remaining
        // touch messages give no event.
        if (msg.message == M::Touch)
            return nullptr;
        // The click synthesizer tells double clicks apart, never the kit.
        if (msg.message == M::LButtonDown)
            LastLeftPressTime() = 0;
    }
    return CGUIInputWindows::TranslateEvent(msg);
}

void InputMediaBase::DispatchMessage(const Platform::Message& msg)
{
    // A message without a window counts as the panel's own.
    const bool ownWindow = msg.window == 0 || msg.window == m_Window.Handle();
    if (ownWindow && msg.message == TouchGestureMessages::GestureMessage && m_Options.touchFixUp &&
        m_Services.TouchManagerTakesInput()) {
        // While the touch manager holds the panel, zoom steps are dropped as its other input is.
        m_Services.NotifyTouchInputDropped();
        TouchGestureMessages::Gesture dropped;
        // The pending zoom steps are taken out one by one until none is left; otherwise they would
        // still be waiting when the touch manager lets go.
        while (TouchGestureMessages::Instance().TakeZoom(dropped)) {
        }
        return;
    }
    // The gesture handler comes first; what it does not handle goes on to the kit.
    if (ownWindow && m_Gestures->HandleMessage(msg))
        return;
    CGUIInputWindows::DispatchMessage(msg);
}

// Uses the class's own waiting, which is also what brings in touch fix-up of messages and
// prefetching.
ModelGUI::ModelGUI(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window)
    : InputMediaBase(services, window,
                     {.shutdownQuery = true,
                      .tenSecondTick = true,
                      .ownWait = true,
                      .clicks = true,
                      .touchFixUp = true,
                      .waitCap = 0})
{}

// Leaves waiting to the kit and creates no click synthesizer, but keeps the shutdown query and the
// ten-second saving of state.
ModelNoGUI::ModelNoGUI(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window)
    : InputMediaBase(services, window,
                     {.shutdownQuery = true,
                      .tenSecondTick = true,
                      .ownWait = false,
                      .clicks = false,
                      .touchFixUp = false,
                      .waitCap = 0})
{}

// Synthesizes clicks without touch fix-up, and WaitCap limits the wait further than the general
// 100 ms.
ModelWeb::ModelWeb(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window)
    : InputMediaBase(services, window,
                     {.shutdownQuery = false,
                      .tenSecondTick = false,
                      .ownWait = false,
                      .clicks = true,
                      .touchFixUp = false,
                      .waitCap = WaitCap})
{}

std::shared_ptr<InputMediaBase> CreateInputMedia(Mode mode, RunnerServicesAbs& services,
                                                 Platform::Gui::RuntimeWindowAbs& window)
{
    // Stays null for a mode that the switch does not list, and the caller then gets null.
    std::shared_ptr<InputMediaBase> media;
    switch (mode) {
    case Mode::Gui:
        media = std::make_shared<ModelGUI>(services, window);
        break;
    case Mode::NoGui:
        media = std::make_shared<ModelNoGUI>(services, window);
        break;
    case Mode::WebServer:
        media = std::make_shared<ModelWeb>(services, window);
        break;
    }
    // The holder shares ownership, so a registered media lives on until InputLockHolder::Clear,
    // even after the caller lets go of it.
    InputLockHolder::Register(media);
    return media;
}

} // namespace ET
