// The thread of a background connect: retries an attempt every period until one succeeds or
// the worker is stopped.
#pragma once

#include <platform/Semaphore.h>

#include <atomic>
#include <functional>

namespace kc::Protocol::Socket::detail {

class BackgroundConnectWorker
{
public:
    // attempt runs one connect attempt on the worker's thread and returns true once connected.
    BackgroundConnectWorker(std::function<bool()> attempt, unsigned periodMs);
    // Stops and joins the thread.
    ~BackgroundConnectWorker();
    BackgroundConnectWorker(const BackgroundConnectWorker&) = delete;
    BackgroundConnectWorker& operator=(const BackgroundConnectWorker&) = delete;

    // Starts the thread unless it still runs, and returns once it has begun. Throws
    // Tiller::Utility::SystemError when no thread can be made.
    void Start();
    // Tells the thread to end and waits for it; at once when none runs. On the worker's own
    // thread (a callback) it only tells it. Throws Tiller::Utility::SystemError when the wait
    // fails.
    void Stop();
    bool IsRunning() const { return m_Thread != nullptr && !m_Finished.load(); }

private:
    static unsigned long Entry(void* self);
    void Run();
    void Join();

    std::function<bool()> m_Attempt;
    const unsigned m_PeriodMs;
    std::atomic<bool> m_Finished{true};
    Platform::Semaphore m_Stop{0, 20};
    void* m_Thread = nullptr;
    std::atomic<unsigned long> m_ThreadId{0};
};

} // namespace kc::Protocol::Socket::detail
