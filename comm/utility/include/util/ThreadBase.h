// Base of every worker thread, and the thread, tick and sleep helpers.
#pragma once

#include <cstdint>

namespace Tiller::Utility {

// A worker thread object runs at most one thread at a time. A derived class's destructor must
// stop its thread (Stop) before its own members go: the base destructor only joins.
class ThreadBase
{
public:
    // Not a real priority: create and close the thread through ThreadPacer, priority untouched.
    static constexpr int PacedPriority = 0x7FFFFFFF;

    explicit ThreadBase(int priority = PacedPriority) : m_Priority(priority) {}
    virtual ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // False when a thread already runs or the thread cannot be created.
    bool Start();
    // Waits for the end of the thread and releases it. False when there was no thread or the
    // wait failed (joining from the thread itself).
    bool Join();
    // RequestStop, then Join.
    bool Stop();
    // There is no forced kill on this platform: asks the body to return and joins it.
    bool Terminate();

    bool IsRunning() const { return m_Handle != nullptr; }
    int Priority() const { return m_Priority; }
    // Kernel id of the running thread, 0 when none runs.
    uint32_t ThreadId() const { return m_ThreadId; }

protected:
    // The thread body.
    virtual void Run() = 0;
    // Asks the body to return, typically by posting a stop message to the thread's queue.
    virtual void RequestStop() = 0;

private:
    static unsigned long ThreadEntry(void* self);

    void* m_Handle = nullptr;
    int m_Priority;
    uint32_t m_ThreadId = 0;
};

namespace Thread {
// Sets the priority of a thread object's running thread; false when none runs.
bool SetPriority(ThreadBase& thread, int priority);
uint32_t GetCurrentThreadId();
} // namespace Thread

namespace Clock {
// Milliseconds since system start, wrapping after about 49.7 days.
uint32_t GetTickCount();
} // namespace Clock

void SleepMs(uint32_t ms);

} // namespace Tiller::Utility
