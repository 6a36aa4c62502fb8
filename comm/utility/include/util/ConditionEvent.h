// Wake-up signal between threads: a counting semaphore waited on with the owner's lock released.
#pragma once

#include <util/Mutex.h>

#include <platform/Semaphore.h>

#include <cstdint>

namespace Tiller::Utility {

// The count, not the state of the guarded data, decides whether a waiter wakes: every Signal
// adds one (up to 256), and a waiter may wake to find nothing for it. Waiters treat that as
// "nothing".
class ConditionEvent
{
public:
    static constexpr uint32_t MaximumCount = 256;

    ConditionEvent() : m_Semaphore(0, MaximumCount) {}
    // Lets every thread still waiting go.
    ~ConditionEvent() { WakeAll(); }
    ConditionEvent(const ConditionEvent&) = delete;
    ConditionEvent& operator=(const ConditionEvent&) = delete;

    // Adds one count; fails silently at the maximum.
    void Signal() { m_Semaphore.Release(1); }
    void WakeAll();

    // Returns at once when the lock does not hold its section.
    void Wait(ScopedCriticalSection& lock);
    // True only when the wait ended by time-out; false when signalled or the lock is not held.
    bool TimedWait(ScopedCriticalSection& lock, uint32_t ms);
    // Waits for the rest of a period that began at tick start (Clock::GetTickCount). False,
    // without waiting or touching the lock, when the period has passed; else true after the wait
    // (a signal ends it early, indistinguishably).
    bool WaitUntil(uint32_t start, uint32_t period, ScopedCriticalSection& lock);

    uint32_t Count() const { return m_Semaphore.Count(); }

private:
    Platform::Semaphore m_Semaphore;
};

} // namespace Tiller::Utility
