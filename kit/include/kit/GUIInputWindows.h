// The kit's input media: waits for window messages and turns them into kit events. The runtime's
// input media derive from it and replace the wait (GetNextMessage) and the translation.
#pragma once

#include <kit/GUIEvent.h>
#include <kitcore/export.h>

#include <platform/MessageQueue.h>

#include <cstdint>
#include <functional>
#include <memory>

class HALYARD_KIT_EXPORT CGUIInputWindows
{
public:
    // Timer id of the kit's bounded wait on the queue.
    static constexpr uintptr_t WAIT_TIMER_ID = 666;

    struct Settings
    {
        uint32_t longPressTimeMs = 500;
        // A press counts as held in place while the pointer stays closer than this (pixels).
        int32_t longPressDistance = 20;
        uint32_t doubleClickTimeMs = 500;
        int32_t doubleClickDistance = 20;
    };

    // The first input media built becomes the kit's (Instance) until it is destroyed.
    CGUIInputWindows(Platform::MessageQueue& queue, Platform::WindowHandle window);
    virtual ~CGUIInputWindows();
    CGUIInputWindows(const CGUIInputWindows&) = delete;
    CGUIInputWindows& operator=(const CGUIInputWindows&) = delete;

    static CGUIInputWindows* Instance();

    // The runtime's window procedure: sees every message that gives no kit event (after the
    // queue's timer procedures); true when it handled the message.
    using WindowProc = std::function<bool(const Platform::Message& msg)>;

    // One wait: GetNextMessage with the wait the kit asks for; a message that gives no event is
    // dispatched (DispatchMessage); WM_QUIT makes the root quit. Without an event, a left press
    // held in place for the long-press time gives one long-press event.
    virtual std::unique_ptr<CGUIEvent> GetEvent(uint32_t waitMs);
    // The kit's wait: over 50 ms arms timer 666 for the wait and blocks in the queue's Get;
    // 21 to 50 ms sleeps 10 ms; less does not sleep; then a removing peek. True with a message.
    virtual bool GetNextMessage(Platform::Message& msg, uint32_t waitMs);
    // Mouse, key and character messages to events; null for anything else.
    virtual std::unique_ptr<CGUIEvent> TranslateEvent(const Platform::Message& msg);
    // Messages without an event: a WM_TIMER of a timer armed on GetTimers runs its procedure
    // (the service layer's timers, the task queue's wake-up among them); everything else goes to
    // the window procedure. What it leaves: WM_PAINT redraws the whole root (the window's
    // content was lost); WM_CLOSE does nothing, since closing is the window procedure's
    // decision and the kit quits only on WM_QUIT or its quit command.
    virtual void DispatchMessage(const Platform::Message& msg);
    void SetWindowProc(WindowProc proc) { m_WindowProc = std::move(proc); }
    // Timers with a procedure on the kit's queue, dispatched by DispatchMessage.
    Platform::QueueTimers& GetTimers() { return m_Timers; }

    // Time until the kit's long press is due while a press is armed; none otherwise.
    bool GetTimeToLongPress(uint32_t& ms) const;

    Platform::MessageQueue& GetQueue() const { return m_Queue; }
    Platform::WindowHandle GetWindow() const { return m_Window; }
    Settings& GetSettings() { return m_Settings; }

    // The kit's mouse state, shared with the runtime's click handling by reference.
    // Armed: a left press is down (set by the press, cleared by every left release).
    bool& Armed() { return m_Armed; }
    int32_t& LastPressX() { return m_LastPressX; }
    int32_t& LastPressY() { return m_LastPressY; }
    // Kit time of the last left press (long presses).
    uint32_t& LastPressTime() { return m_LastPressTime; }
    // Kit time of the last left press for double clicks; 0 means none, so no double click.
    uint32_t& LastLeftPressTime() { return m_LastLeftPressTime; }

protected:
    std::unique_ptr<CGUIEvent> MakeMouseEvent(EventType_t type, const Platform::Message& msg) const;

private:
    static uint32_t Modifiers(uintptr_t wParam);

    Platform::MessageQueue& m_Queue;
    Platform::WindowHandle m_Window;
    Platform::QueueTimers m_Timers;
    WindowProc m_WindowProc;
    Settings m_Settings;
    bool m_Armed = false;
    bool m_LongPressSent = false;
    int32_t m_LastPressX = 0;
    int32_t m_LastPressY = 0;
    int32_t m_LastX = 0;
    int32_t m_LastY = 0;
    uint32_t m_LastPressTime = 0;
    uint32_t m_LastLeftPressTime = 0;
};
