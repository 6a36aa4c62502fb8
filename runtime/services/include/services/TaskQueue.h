// The process-wide queue of work for the GUI thread: any thread posts, the main loop runs it.
#pragma once

#include <services/MessageLoopTimers.h>
#include <util/Mutex.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace Tiller::Utility {

class TaskQueueAbs
{
public:
    using Task = std::function<void()>;

    virtual ~TaskQueueAbs() = default;
    // Runs every queued task, those posted meanwhile included.
    virtual void Run() = 0;
    virtual void Post(Task task) = 0;
};

// Only the change from empty to non-empty arms the wake-up timer of the window; the main loop's
// next turn runs the queue. Tasks run in posting order on the thread that calls Run, never under
// the queue's lock, so a task may post further tasks.
class TaskQueue final : public TaskQueueAbs
{
public:
    static constexpr uint32_t WakeTimerId = 10000;
    // What the main loop gives the queue per turn: a stream of posts (an alarm flood) is worked
    // off over the turns while the screen goes on being drawn.
    static constexpr std::chrono::milliseconds FrameBudget{16};

    // Created on first use.
    static TaskQueue& Instance();
    // Drops the queue and the tasks still in it without running them.
    static void Destroy();

    TaskQueue() = default;
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Only the first window is kept.
    void SetWindow(WindowHandle window);
    // An empty task is ignored. Callable from any thread.
    void Post(Task task) override;
    // A task that throws leaves Run; the rest stay queued for the next turn.
    void Run() override;
    // Runs tasks as Run does until the queue is empty or the budget is spent (at least one task
    // runs); what is left stays queued and the wake-up timer is armed for it. True when the
    // queue was emptied.
    bool RunFor(std::chrono::steady_clock::duration budget);
    // The wake-up timer's procedure: every wake-up fires once.
    static void KillWakeTimer(WindowHandle window);

private:
    static void ArmWakeTimer(WindowHandle window);
    // False when the queue is empty.
    bool PopFront(Task& task);

    Mutex m_Lock;
    std::deque<Task> m_Tasks;
    WindowHandle m_Window = nullptr;
};

} // namespace Tiller::Utility
