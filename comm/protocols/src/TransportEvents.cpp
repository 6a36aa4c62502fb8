#include "protocols/TransportEvents.h"

#include <chrono>

namespace kc::Protocol {

void TransportEvents::SetStop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Cond.notify_all();
}

bool TransportEvents::IsStopSet() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stop;
}

void TransportEvents::SetRequest()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Request = true;
    }
    m_Cond.notify_all();
}

TransportEvents::WaitResult TransportEvents::Wait(uint32_t ms, bool withRequest)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cond.wait_for(lock, std::chrono::milliseconds(ms),
                    [&] { return m_Stop || (withRequest && m_Request); });
    if (m_Stop) {
        return Stopped;
    }
    if (withRequest && m_Request) {
        m_Request = false;
        return Requested;
    }
    return TimedOut;
}

} // namespace kc::Protocol
