// Thread base of the TCP/IP transport: one thread that runs Main, and its stop event.
#pragma once

#include <protocols/TransportEvents.h>

#include <memory>

namespace Platform {
class Thread;
}

namespace kc::Protocol {

// The thread does not run before StartThread, so Main is never called on a half-built object.
class KC_PROTOCOLS_EXPORT TransportThread
{
public:
    // Signals the stop event and waits for the thread.
    virtual ~TransportThread();
    TransportThread(const TransportThread&) = delete;
    TransportThread& operator=(const TransportThread&) = delete;

protected:
    TransportThread();

    // The thread body; its result is the thread's exit code.
    virtual int Main() { return 0; }

    // Starts the thread at the given Windows-style priority; false when it is already started
    // or cannot start.
    bool StartThread(int priority);
    bool HasThread() const { return m_Thread != nullptr; }
    // Waits for the thread to end, without limit; at once when it never started.
    void JoinThread();
    TransportEvents& Events() { return m_Events; }

private:
    std::unique_ptr<Platform::Thread> m_Thread;
    TransportEvents m_Events;
};

} // namespace kc::Protocol
