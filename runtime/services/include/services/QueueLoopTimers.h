// The service layer's message-loop timers on the GUI thread's message queue: what the runtime's
// loop installs so that the task queue's wake-up and the timed functions reach it.
#pragma once

#include <services/MessageLoopTimers.h>

#include <platform/MessageQueue.h>

#include <cstdint>

namespace Tiller::Utility {

// The service layer names windows by an opaque pointer, the queue by a number: the pointer is
// the number.
inline WindowHandle ToLoopWindow(Platform::WindowHandle window)
{
    return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(window));
}
inline Platform::WindowHandle ToQueueWindow(WindowHandle window)
{
    return static_cast<Platform::WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

// Installs itself for its lifetime. The timers are those whose WM_TIMER the loop dispatches
// (the kit's input media does so with its own); they must outlive this object.
class QueueLoopTimers final : public MessageLoopTimersAbs
{
public:
    // With a window, the task queue arms its wake-up timer on it (the first window given to the
    // task queue stays).
    explicit QueueLoopTimers(Platform::QueueTimers& timers, Platform::WindowHandle window = 0);
    ~QueueLoopTimers() override;
    QueueLoopTimers(const QueueLoopTimers&) = delete;
    QueueLoopTimers& operator=(const QueueLoopTimers&) = delete;

    uint32_t SetTimer(WindowHandle window, uint32_t id, uint32_t ms, TimerProc proc) override;
    bool KillTimer(WindowHandle window, uint32_t id) override;

private:
    Platform::QueueTimers& m_Timers;
};

} // namespace Tiller::Utility
