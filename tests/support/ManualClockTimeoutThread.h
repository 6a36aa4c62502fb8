// The runtime's time-out thread on a clock that the test moves: the thread runs for real, but a
// wait ends with "expired" only when the test has advanced the clock by the waited time. Advance
// returns once the thread has taken every event given before it and, after the move, has done
// whatever expired and is waiting again, so a test sees the effects at once.
#pragma once

#include <services/TimeoutThread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Halyard::Test {

class ManualClockTimeoutThread final : public Tiller::Utility::TimeoutThread
{
public:
    using TimeoutThread::TimeoutThread;
    ~ManualClockTimeoutThread() override { Stop(); }

    void Advance(uint32_t ms)
    {
        WaitIdle();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Now += ms;
        }
        m_Moved.notify_all();
        WaitIdle();
    }

    // Ends once a poll that began after the call found no event and nothing expired.
    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const uint64_t after = m_Polls;
        m_Idle.wait(lock, [&] { return m_IdlePoll > after; });
    }

protected:
    int WaitNext(uint32_t ms) override
    {
        uint64_t start = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            start = m_WaitStart;
        }
        for (;;) {
            uint64_t poll = 0;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                poll = ++m_Polls;
            }
            // Without waiting: an event that is there, else "expired", which here means none.
            const int event = TimeoutThread::WaitNext(0);
            if (event != ExpiredEvent && event != 0) {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_WaitStart = m_Now;
                return event;
            }
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (ms != Off && m_Now - start >= ms) {
                // The thread has accounted for the waited time only: a longer move goes on
                // counting for the next wait.
                m_WaitStart = start + ms;
                return ExpiredEvent;
            }
            m_IdlePoll = poll;
            m_Idle.notify_all();
            // The events arrive through the thread's own queue, which this cannot wait on as
            // well: look again soon.
            m_Moved.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Moved;
    std::condition_variable m_Idle;
    uint64_t m_Now = 0;
    // Where the next wait starts: the end of an expired wait, else the time of the last event.
    uint64_t m_WaitStart = 0;
    uint64_t m_Polls = 0;
    uint64_t m_IdlePoll = 0;
};

} // namespace Halyard::Test
