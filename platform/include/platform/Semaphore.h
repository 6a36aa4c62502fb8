// Counting semaphore with a maximum count, like the Windows one the design assumes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform {

class Semaphore
{
public:
    Semaphore(uint32_t initial, uint32_t maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds count; fails and changes nothing when the count would pass the maximum.
    bool Release(uint32_t count = 1);
    // Takes one count, waiting as long as needed.
    void Wait();
    // Takes one count within the time; false on time-out.
    bool WaitFor(uint32_t ms);
    bool TryWait();
    uint32_t Count() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    uint32_t m_Count;
    const uint32_t m_Maximum;
};

} // namespace Platform
