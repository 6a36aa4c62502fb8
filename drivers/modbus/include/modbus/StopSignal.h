// The stop of one communication, seen by every wait of its transports.
#pragma once

#include <platform/Clock.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace kc::Driver::Modbus {

// Shared by a communication and the transports it makes. Stop comes from the thread that ends
// the communication while its scheduler thread may be waiting for a connect, a retry pause or an
// answer; every such wait asks IsStopped at least every SliceMs, and a wait that cannot be cut
// into slices (a connect under way) registers an interrupt that Stop calls.
class StopSignal
{
public:
    using Interrupt = std::function<void()>;
    using Handle = std::list<Interrupt>::iterator;

    static constexpr uint32_t SliceMs = 10;

    // Any thread; once stopped, for good. The interrupts run on the caller's thread.
    void Stop()
    {
        std::lock_guard lock(m_Mutex);
        m_Stopped.store(true);
        for (const Interrupt& interrupt : m_Interrupts) {
            interrupt();
        }
    }
    bool IsStopped() const { return m_Stopped.load(); }

    // Sleeps ms on the process clock in slices; false when the stop came first.
    bool Pause(uint32_t ms) const
    {
        while (ms > 0 && !IsStopped()) {
            const uint32_t step = std::min(ms, SliceMs);
            Platform::Clock().SleepMs(step);
            ms -= step;
        }
        return !IsStopped();
    }

    // The interrupt runs under the signal's lock: it must not wait for the communication's
    // scheduler thread beyond one slice. Remove before what it touches goes away.
    Handle AddInterrupt(Interrupt interrupt)
    {
        std::lock_guard lock(m_Mutex);
        return m_Interrupts.insert(m_Interrupts.end(), std::move(interrupt));
    }
    void RemoveInterrupt(Handle handle)
    {
        std::lock_guard lock(m_Mutex);
        m_Interrupts.erase(handle);
    }

private:
    std::atomic<bool> m_Stopped{false};
    mutable std::mutex m_Mutex;
    std::list<Interrupt> m_Interrupts;
};

} // namespace kc::Driver::Modbus
