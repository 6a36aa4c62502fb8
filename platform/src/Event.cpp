/*
 * Keeps a flag under a mutex and lets threads sleep on a condition variable until it is set. A
 * manual-reset event stays set until Reset; an auto-reset one is cleared by the wait that it ends.
 */
#include "platform/Event.h"

#include <chrono>

namespace Platform {

Event::Event(bool manualReset, bool initiallySet) : m_ManualReset(manualReset), m_Set(initiallySet)
{}

void Event::Set()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Set = true;
    }
    if (m_ManualReset) {
        m_Cond.notify_all();
    } else {
        m_Cond.notify_one();
    }
}

void Event::Reset()
{
    std::lock_guard lock(m_Mutex);
    m_Set = false;
}

void Event::Wait()
{
    std::unique_lock lock(m_Mutex);
    m_Cond.wait(lock, [this] { return m_Set; });
    if (!m_ManualReset) {
        m_Set = false;
    }
}

bool Event::WaitFor(uint32_t ms)
{
    std::unique_lock lock(m_Mutex);
    if (!m_Cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Set; })) {
        return false;
    }
    // Only a wait that succeeds uses up the flag.
    if (!m_ManualReset) {
        m_Set = false;
    }
    return true;
}

bool Event::IsSet() const
{
    std::lock_guard lock(m_Mutex);
    return m_Set;
}

} // namespace Platform
