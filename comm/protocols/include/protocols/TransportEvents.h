// The stop event of a transport thread and the request event of a client, waited on together.
#pragma once

#include <protocols/export.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kc::Protocol {

// Stop is manual-reset: once set it stays set. Request is auto-reset: one wait takes it.
class KC_PROTOCOLS_EXPORT TransportEvents
{
public:
    enum WaitResult
    {
        Stopped,
        Requested,
        TimedOut,
    };

    void SetStop();
    bool IsStopSet() const;
    void SetRequest();

    // Waits up to ms for the stop event, or also for the request event when withRequest is
    // set. Stop wins when both are set.
    WaitResult Wait(uint32_t ms, bool withRequest);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Stop = false;
    bool m_Request = false;
};

} // namespace kc::Protocol
