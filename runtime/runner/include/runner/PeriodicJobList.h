// Jobs that the main loop runs after every kit cycle, each on a fixed grid of its period.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class PeriodicJobList
{
public:
    using Job = std::function<void()>;

    // Period 0 runs the job on every pass; a new job runs on the first pass.
    void Add(Job job, uint32_t periodMs);
    // Runs the due jobs with one clock reading. A job that ran sets its last run to now minus
    // (elapsed mod period): later runs stay on the grid and missed periods are not made up.
    void RunDue();
    size_t Size() const { return m_Jobs.size(); }

private:
    struct Entry
    {
        Job job;
        uint32_t periodMs;
        uint32_t lastRun;
    };
    std::vector<Entry> m_Jobs;
};
