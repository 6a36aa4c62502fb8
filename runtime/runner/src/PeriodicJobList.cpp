/*
 * Runs stored jobs from the caller's loop, each once its period has passed or, with period 0, on
 * every call.
 */
#include <runner/PeriodicJobList.h>

#include <platform/Clock.h>

void PeriodicJobList::Add(Job job, uint32_t periodMs)
{
    m_Jobs.push_back({std::move(job), periodMs, 0});
}

void PeriodicJobList::RunDue()
{
    if (m_Jobs.empty())
        return;
    const uint32_t now = Platform::Clock().TickMs();
    for (Entry& entry : m_Jobs) {
        if (entry.periodMs == 0) {
            entry.job();
            continue;
        }
        const uint32_t elapsed = now - entry.lastRun;
        if (elapsed >= entry.periodMs) {
            entry.job();
            // Keeps the rhythm after a late call: period 100, last run 200 and now 450 give 400,
            // not 450.
            entry.lastRun = now - elapsed % entry.periodMs;
        }
    }
}
