// The service layer's message-loop timers served by a Platform::MessageQueue: what the runtime's
// loop installs, here for the suites that run the service layer on a real queue.
#pragma once

#include <util/MessageLoopTimers.h>

#include <platform/MessageQueue.h>

#include <cstdint>

namespace Halyard::Test {

// The service layer names windows by an opaque pointer, the queue by a number: the pointer is
// the number.
inline Tiller::Utility::WindowHandle ToUtilityWindow(Platform::WindowHandle window)
{
    return reinterpret_cast<Tiller::Utility::WindowHandle>(static_cast<uintptr_t>(window));
}
inline Platform::WindowHandle ToPlatformWindow(Tiller::Utility::WindowHandle window)
{
    return static_cast<Platform::WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

// Installs itself for its lifetime. The loop hands every message to Dispatch.
class QueueLoopTimers final : public Tiller::Utility::MessageLoopTimersAbs
{
public:
    explicit QueueLoopTimers(Platform::MessageQueue& queue) : m_Timers(queue)
    {
        Tiller::Utility::SetMessageLoopTimers(this);
    }
    ~QueueLoopTimers() override { Tiller::Utility::SetMessageLoopTimers(nullptr); }
    QueueLoopTimers(const QueueLoopTimers&) = delete;
    QueueLoopTimers& operator=(const QueueLoopTimers&) = delete;

    uint32_t SetTimer(Tiller::Utility::WindowHandle window, uint32_t id, uint32_t ms,
                      TimerProc proc) override
    {
        if (!proc) {
            return 0;
        }
        return static_cast<uint32_t>(m_Timers.SetTimer(
            ToPlatformWindow(window), id, ms,
            [proc = std::move(proc)](Platform::WindowHandle w, uintptr_t timerId) {
                proc(ToUtilityWindow(w), static_cast<uint32_t>(timerId));
            }));
    }
    bool KillTimer(Tiller::Utility::WindowHandle window, uint32_t id) override
    {
        return m_Timers.KillTimer(ToPlatformWindow(window), id);
    }

    bool Dispatch(const Platform::Message& msg) { return m_Timers.Dispatch(msg); }

private:
    Platform::QueueTimers m_Timers;
};

} // namespace Halyard::Test
