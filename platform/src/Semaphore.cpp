#include "platform/Semaphore.h"

#include <chrono>

namespace Platform {

Semaphore::Semaphore(uint32_t initial, uint32_t maximum)
    : m_Count(initial < maximum ? initial : maximum), m_Maximum(maximum)
{}

bool Semaphore::Release(uint32_t count)
{
    {
        std::lock_guard lock(m_Mutex);
        if (count == 0 || count > m_Maximum - m_Count) {
            return false;
        }
        m_Count += count;
    }
    if (count == 1) {
        m_Cond.notify_one();
    } else {
        m_Cond.notify_all();
    }
    return true;
}

void Semaphore::Wait()
{
    std::unique_lock lock(m_Mutex);
    m_Cond.wait(lock, [this] { return m_Count > 0; });
    --m_Count;
}

bool Semaphore::WaitFor(uint32_t ms)
{
    std::unique_lock lock(m_Mutex);
    if (!m_Cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Count > 0; })) {
        return false;
    }
    --m_Count;
    return true;
}

bool Semaphore::TryWait()
{
    std::lock_guard lock(m_Mutex);
    if (m_Count == 0) {
        return false;
    }
    --m_Count;
    return true;
}

uint32_t Semaphore::Count() const
{
    std::lock_guard lock(m_Mutex);
    return m_Count;
}

} // namespace Platform
