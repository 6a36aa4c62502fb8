/*
 * Collects tasks in posting order and runs them on the thread that calls Run or RunFor. A post to
 * an empty queue arms a zero-delay timer on the registered window to wake its message loop. The
 * timer callback only removes the timer, so the tasks still depend on a call to Run or RunFor.
 */
#include "services/TaskQueue.h"

#include <memory>
#include <mutex>

namespace Tiller::Utility {
namespace {

std::mutex g_InstanceMutex;
std::unique_ptr<TaskQueue> g_Instance;

} // namespace

TaskQueue& TaskQueue::Instance()
{
    std::lock_guard lock(g_InstanceMutex);
    if (!g_Instance) {
        g_Instance = std::make_unique<TaskQueue>();
    }
    return *g_Instance;
}

void TaskQueue::Destroy()
{
    // Outlives the locked block, so the queue and its remaining tasks are destroyed without the
    // lock held.
    std::unique_ptr<TaskQueue> old;
    {
        std::lock_guard lock(g_InstanceMutex);
        old.swap(g_Instance);
    }
}

void TaskQueue::SetWindow(WindowHandle window)
{
    ScopedCriticalSection lock(m_Lock);
    // The first window that is not null stays; later calls change nothing.
    if (m_Window == nullptr) {
        m_Window = window;
    }
}

void TaskQueue::Post(Task task)
{
    if (!task) {
        return;
    }
    WindowHandle wakeWindow = nullptr;
    {
        // Deciding and appending in one locked section: a Run between the two cannot empty the
        // queue unseen and lose the wake-up of the next post.
        ScopedCriticalSection lock(m_Lock);
        if (m_Tasks.empty()) {
            wakeWindow = m_Window;
        }
        m_Tasks.push_back(std::move(task));
    }
    ArmWakeTimer(wakeWindow);
}

void TaskQueue::ArmWakeTimer(WindowHandle window)
{
    if (window == nullptr) {
        return;
    }
    // Without a timer service no wake-up is armed and the tasks just wait in the queue.
    if (MessageLoopTimersAbs* timers = MessageLoopTimers()) {
        timers->SetTimer(window, WakeTimerId, 0,
                         [](WindowHandle window, uint32_t) { KillWakeTimer(window); });
    }
}

bool TaskQueue::PopFront(Task& task)
{
    ScopedCriticalSection lock(m_Lock);
    if (m_Tasks.empty()) {
        return false;
    }
    task = std::move(m_Tasks.front());
    m_Tasks.pop_front();
    return true;
}

// The lock is free while a task runs, so a task may post. What it posts runs in this same call,
// and a task that keeps posting itself keeps Run from returning.
void TaskQueue::Run()
{
    for (Task task; PopFront(task);) {
        task();
    }
}

// Returns true once the queue is empty, false if the budget ran out first. Time is checked after
// each task, so even a zero budget runs one task, and a long task can overrun it.
bool TaskQueue::RunFor(std::chrono::steady_clock::duration budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (Task task; PopFront(task);) {
        task();
        if (std::chrono::steady_clock::now() >= deadline) {
            WindowHandle wakeWindow = nullptr;
            {
                ScopedCriticalSection lock(m_Lock);
                if (m_Tasks.empty()) {
                    return true;
                }
                wakeWindow = m_Window;
            }
            // The tasks left were posted to a queue that was not empty: no post armed a wake-up.
            ArmWakeTimer(wakeWindow);
            return false;
        }
    }
    return true;
}

void TaskQueue::KillWakeTimer(WindowHandle window)
{
    if (MessageLoopTimersAbs* timers = MessageLoopTimers()) {
        timers->KillTimer(window, WakeTimerId);
    }
}

} // namespace Tiller::Utility
