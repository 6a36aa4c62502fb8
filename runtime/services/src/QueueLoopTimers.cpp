#include "services/QueueLoopTimers.h"

#include "services/TaskQueue.h"

namespace Tiller::Utility {

QueueLoopTimers::QueueLoopTimers(Platform::QueueTimers& timers, Platform::WindowHandle window)
    : m_Timers(timers)
{
    SetMessageLoopTimers(this);
    if (window != 0) {
        TaskQueue::Instance().SetWindow(ToLoopWindow(window));
    }
}

QueueLoopTimers::~QueueLoopTimers()
{
    if (MessageLoopTimers() == this) {
        SetMessageLoopTimers(nullptr);
    }
}

uint32_t QueueLoopTimers::SetTimer(WindowHandle window, uint32_t id, uint32_t ms, TimerProc proc)
{
    if (!proc) {
        return 0;
    }
    return static_cast<uint32_t>(
        m_Timers.SetTimer(ToQueueWindow(window), id, ms,
                          [proc = std::move(proc)](Platform::WindowHandle w, uintptr_t timerId) {
                              proc(ToLoopWindow(w), static_cast<uint32_t>(timerId));
                          }));
}

bool QueueLoopTimers::KillTimer(WindowHandle window, uint32_t id)
{
    return m_Timers.KillTimer(ToQueueWindow(window), id);
}

} // namespace Tiller::Utility
