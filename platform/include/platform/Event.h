// Manual-reset and auto-reset events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform {

class Event
{
public:
    // A manual-reset event stays set until Reset; an auto-reset event lets one waiter through
    // and clears itself.
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    void Wait();
    // False on time-out.
    bool WaitFor(uint32_t ms);
    bool IsSet() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    const bool m_ManualReset;
    bool m_Set;
};

} // namespace Platform
