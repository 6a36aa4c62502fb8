// The service layer's message-loop timers served by a Platform::MessageQueue, for the suites
// that run the service layer on a real queue without the kit's input media.
#pragma once

#include <services/QueueLoopTimers.h>

#include <platform/MessageQueue.h>

#include <cstdint>

namespace Halyard::Test {

inline Tiller::Utility::WindowHandle ToUtilityWindow(Platform::WindowHandle window)
{
    return Tiller::Utility::ToLoopWindow(window);
}

// The queue's timers and the library's hooks on them, installed for the lifetime. The test's
// loop hands every message to Dispatch.
class QueueLoopTimers
{
public:
    explicit QueueLoopTimers(Platform::MessageQueue& queue) : m_Timers(queue), m_Hooks(m_Timers) {}

    uint32_t SetTimer(Tiller::Utility::WindowHandle window, uint32_t id, uint32_t ms,
                      Tiller::Utility::MessageLoopTimersAbs::TimerProc proc)
    {
        return m_Hooks.SetTimer(window, id, ms, std::move(proc));
    }
    bool Dispatch(const Platform::Message& msg) { return m_Timers.Dispatch(msg); }

private:
    Platform::QueueTimers m_Timers;
    Tiller::Utility::QueueLoopTimers m_Hooks;
};

} // namespace Halyard::Test
