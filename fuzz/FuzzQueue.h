// The task queue of the link's payload fuzzers: what a service queues runs when the target says.
#pragma once

#include <services/TaskQueue.h>

#include <deque>
#include <utility>

namespace Fuzz {

class Queue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Post(Task task) override { tasks.push_back(std::move(task)); }
    void Run() override
    {
        while (!tasks.empty()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
    std::deque<Task> tasks;
};

} // namespace Fuzz
