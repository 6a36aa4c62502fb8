/*
 * Runs a function on its own pthread, which the owner can hold at a gate before it starts and join
 * with a time limit. The handle and the thread share one state block, kept alive by whichever lets
 * go last. The thread publishes its id, waits for the gate, runs the body and reports its end, all
 * through one mutex and condition variable.
 */
#include "platform/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Platform {

struct Thread::State
{
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable cond;
    ThreadId id = 0;
    bool gateOpen = false;
    bool ended = false;
    bool joined = false;
    pthread_t native{};
};

namespace {

void* Entry(void* arg)
{
    // The thread keeps its own reference: a handle destroyed early must not free the state.
    auto* holder = static_cast<std::shared_ptr<Thread::State>*>(arg);
    std::shared_ptr<Thread::State> state = std::move(*holder);
    delete holder;
    {
        std::unique_lock lock(state->mutex);
        state->id = CurrentThreadId();
        // Start, the gate and Join all wait on this one condition variable, so every change wakes
        // all waiters and each tests its own condition.
        state->cond.notify_all();
        state->cond.wait(lock, [&] { return state->gateOpen; });
    }
    state->body();
    // Destroys what the body captured on this thread, before the end is announced: a successful
    // Join finds it gone.
    state->body = nullptr;
    {
        std::lock_guard lock(state->mutex);
        state->ended = true;
    }
    state->cond.notify_all();
    return nullptr;
}

// The system call costs more than many a caller's own work (every change of a shared tag asks
// for it), so each thread asks once. A forked child's one thread has an id of its own.
thread_local ThreadId t_Id = 0;
// The child inherits the cached id of the thread that forked; zero makes it ask again.
[[maybe_unused]] const int g_ForgetIdInChild = pthread_atfork(
    nullptr, nullptr, +[] { t_Id = 0; });

} // namespace

ThreadId CurrentThreadId()
{
    if (t_Id == 0) {
        t_Id = static_cast<ThreadId>(syscall(SYS_gettid));
    }
    return t_Id;
}

std::unique_ptr<Thread> Thread::Start(std::function<void()> body, size_t stackSize, Gate gate)
{
    auto state = std::make_shared<State>();
    state->body = std::move(body);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return nullptr;
    }
    if (stackSize != 0) {
        // A size under the system's minimum would be refused, so it is raised; zero keeps the
        // default.
        pthread_attr_setstacksize(&attr, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    }
    // Carries a reference through the void pointer. Entry deletes it, or Start does when no thread
    // was created.
    auto* holder = new std::shared_ptr<State>(state);
    const int rc = pthread_create(&state->native, &attr, &Entry, holder);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete holder;
        return nullptr;
    }
    {
        std::unique_lock lock(state->mutex);
        // The id is set before the handle exists and does not change afterwards, so Id can read it
        // without the lock.
        state->cond.wait(lock, [&] { return state->id != 0; });
    }
    std::unique_ptr<Thread> thread(new Thread(state));
    if (gate == Gate::Open) {
        thread->OpenGate();
    }
    return thread;
}

void Thread::OpenGate()
{
    {
        std::lock_guard lock(m_State->mutex);
        m_State->gateOpen = true;
    }
    m_State->cond.notify_all();
}

Thread::Thread(std::shared_ptr<State> state) : m_State(std::move(state)) {}

// Does not wait for the body: an unjoined thread is detached and frees its resources when it ends.
Thread::~Thread()
{
    if (!m_State->joined) {
        pthread_detach(m_State->native);
    }
}

ThreadId Thread::Id() const
{
    return m_State->id;
}

// A negative timeout waits without limit and zero only looks. After a timeout the thread is still
// joinable, so Join can be called again.
bool Thread::Join(int64_t timeoutMs)
{
    if (m_State->joined) {
        return true;
    }
    // A thread waiting for its own end would never wake.
    if (pthread_equal(m_State->native, pthread_self())) {
        return false;
    }
    {
        std::unique_lock lock(m_State->mutex);
        if (timeoutMs < 0) {
            m_State->cond.wait(lock, [&] { return m_State->ended; });
        } else if (!m_State->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                           [&] { return m_State->ended; })) {
            return false;
        }
    }
    pthread_join(m_State->native, nullptr);
    m_State->joined = true;
    return true;
}

bool Thread::HasEnded() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->ended;
}

bool SetThreadPriority(ThreadId id, int priority)
{
    // Two nice steps per priority step, so that the five ordinary levels stay apart.
    const int nice = std::clamp(-2 * priority, -20, 19);
    // setpriority takes id 0 as the caller itself, so 0 is refused. Priority 2 gives nice -4, and
    // 12 gives -24, clamped to -20.
    return id != 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0;
}

} // namespace Platform
