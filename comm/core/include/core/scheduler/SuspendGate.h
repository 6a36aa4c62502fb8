// Cooperative suspension of a scheduler thread: counted, taking effect between two steps.
#pragma once

#include <condition_variable>
#include <mutex>

namespace kc::Scheduler::detail {

// There is no forced suspension on this platform: the thread stops at its next step while the
// count is above 0. Two suspends need two resumes.
class SuspendGate
{
public:
    void Suspend()
    {
        std::lock_guard lock(m_Mutex);
        ++m_Count;
    }
    void Resume()
    {
        {
            std::lock_guard lock(m_Mutex);
            if (m_Count > 0) {
                --m_Count;
            }
        }
        m_Changed.notify_all();
    }
    // Lets the thread go whatever the count, for the end of the scheduler.
    void Release()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Count = 0;
            m_Released = true;
        }
        m_Changed.notify_all();
    }
    // Blocks the calling thread while suspended.
    void Pass()
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Count == 0 || m_Released; });
    }
    bool IsSuspended() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Count > 0;
    }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    unsigned m_Count = 0;
    bool m_Released = false;
};

} // namespace kc::Scheduler::detail
