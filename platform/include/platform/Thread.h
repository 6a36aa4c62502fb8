// Native threads: start with a gate, identity, timed join and priority.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

using ThreadId = uint32_t;

// The kernel's id of the calling thread (never 0).
ThreadId CurrentThreadId();

// Windows-style priority (-15 idle ... 0 normal ... 15 time critical) mapped onto the nice value
// of one thread. Raising it needs privileges; false when the system refuses.
bool SetThreadPriority(ThreadId id, int priority);

// A running (or ended) thread. Destroying a handle whose thread was not joined lets the thread
// run on by itself.
class Thread
{
public:
    enum class Gate
    {
        Open,   // the body runs at once
        Closed, // the body waits for OpenGate, so the creator can store the handle first
    };

    // Null when the system cannot create the thread. stackSize 0 uses the default. Id() is
    // valid on return in both gate modes.
    static std::unique_ptr<Thread> Start(std::function<void()> body, size_t stackSize = 0,
                                         Gate gate = Gate::Open);

    // Lets a thread started with a closed gate run its body; harmless when open.
    void OpenGate();

    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    ThreadId Id() const;
    // Waits for the end of the body; forever when timeoutMs is negative. True once it ended.
    bool Join(int64_t timeoutMs = -1);
    bool HasEnded() const;
    bool SetPriority(int priority) { return SetThreadPriority(Id(), priority); }

    struct State;

private:
    explicit Thread(std::shared_ptr<State> state);

    std::shared_ptr<State> m_State;
};

} // namespace Platform
