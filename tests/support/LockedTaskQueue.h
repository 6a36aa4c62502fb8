// A task queue that any thread may post to and the test's thread runs, with its size for checks.
#pragma once

#include <services/TaskQueue.h>

#include <mutex>
#include <vector>

namespace Halyard::Test {

class LockedQueue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Post(Task task) override
    {
        std::lock_guard lock(m_Lock);
        m_Tasks.push_back(std::move(task));
    }
    void Run() override
    {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(m_Lock);
            tasks.swap(m_Tasks);
        }
        for (Task& task : tasks) {
            task();
        }
    }
    std::size_t Size()
    {
        std::lock_guard lock(m_Lock);
        return m_Tasks.size();
    }

private:
    std::mutex m_Lock;
    std::vector<Task> m_Tasks;
};

} // namespace Halyard::Test
