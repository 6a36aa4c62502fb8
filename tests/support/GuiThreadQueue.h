// A task queue with a thread of its own that stands for a process's GUI thread: tasks run in
// posting order, the thread sleeps while there are none, and each task's wait from its post to its
// start is noted.
#pragma once

#include <services/TaskQueue.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Halyard::Test {

class GuiThreadQueue final : public Tiller::Utility::TaskQueueAbs
{
public:
    using Clock = std::chrono::steady_clock;

    GuiThreadQueue() : m_Thread([this] { Loop(); }) {}
    ~GuiThreadQueue() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }
    GuiThreadQueue(const GuiThreadQueue&) = delete;
    GuiThreadQueue& operator=(const GuiThreadQueue&) = delete;

    void Post(Task task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Tasks.emplace_back(Clock::now(), std::move(task));
        }
        m_Wake.notify_one();
    }
    // The thread runs the tasks.
    void Run() override {}

    // The waits of the tasks started since the last call, in microseconds.
    std::vector<double> TakeDelays()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<double> delays;
        delays.swap(m_Delays);
        return delays;
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        while (true) {
            m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
            if (m_Stop) {
                return;
            }
            auto [posted, task] = std::move(m_Tasks.front());
            m_Tasks.pop_front();
            m_Delays.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<std::pair<Clock::time_point, Task>> m_Tasks;
    std::vector<double> m_Delays;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace Halyard::Test
