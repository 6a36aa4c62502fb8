#include "util/ConditionEvent.h"

#include <platform/Clock.h>

namespace Tiller::Utility {

void ConditionEvent::WakeAll()
{
    const uint32_t room = MaximumCount - m_Semaphore.Count();
    if (room > 0) {
        m_Semaphore.Release(room);
    }
}

void ConditionEvent::Wait(ScopedCriticalSection& lock)
{
    if (!lock.IsLocked()) {
        return;
    }
    lock.Leave();
    m_Semaphore.Wait();
    lock.Enter();
}

bool ConditionEvent::TimedWait(ScopedCriticalSection& lock, uint32_t ms)
{
    if (!lock.IsLocked()) {
        return false;
    }
    lock.Leave();
    const bool signalled = m_Semaphore.WaitFor(ms);
    lock.Enter();
    return !signalled;
}

bool ConditionEvent::WaitUntil(uint32_t start, uint32_t period, ScopedCriticalSection& lock)
{
    // Unsigned difference: correct across the wrap of the 32-bit tick as well.
    const uint32_t elapsed = Platform::Clock().TickMs() - start;
    if (elapsed >= period) {
        return false;
    }
    lock.Leave();
    m_Semaphore.WaitFor(period - elapsed);
    lock.Enter();
    return true;
}

} // namespace Tiller::Utility
