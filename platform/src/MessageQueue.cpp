#include "platform/MessageQueue.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Platform {
namespace {

// A period of 0 ms would make a timer due at every look; it still yields to posted messages.
constexpr uint32_t kMinimumTimerMs = 1;
// With an injected clock, time moves without any notice to the queue: a blocked wait looks at
// it again after this much real time, and then sleeps on that clock itself.
constexpr uint32_t kInjectedClockSliceMs = 2;

constexpr int64_t kNsPerMs = 1'000'000;

// Rounded up, so that a wait never ends before the due time.
uint32_t MsUntil(int64_t nowNs, int64_t dueNs)
{
    if (dueNs <= nowNs) {
        return 0;
    }
    const int64_t ms = (dueNs - nowNs + kNsPerMs - 1) / kNsPerMs;
    return static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX));
}

} // namespace

struct MessageQueue::State
{
    struct Timer
    {
        uint32_t elapseMs = 0;
        // On the monotonic counter: no wrap, and no rounding that fires a timer early.
        int64_t dueNs = 0;
    };
    using TimerKey = std::pair<WindowHandle, uintptr_t>;

    struct Filter
    {
        WindowHandle window;
        uint32_t min;
        uint32_t max;

        bool Matches(WindowHandle msgWindow, uint32_t message) const
        {
            if (window != 0 && msgWindow != window) {
                return false;
            }
            return (min == 0 && max == 0) || (message >= min && message <= max);
        }
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Message> posted;
    std::map<TimerKey, Timer> timers;
    // Set when WM_QUIT has been taken: no more posts, no more timers.
    bool closed = false;
    int exitCode = 0;
    uint32_t lastTime = 0;
    // Counts every change a blocked wait must look at: posts, timers, the source.
    uint64_t generation = 0;
    MessageSourceAbs* source = nullptr;

    // Under the lock. Finds the first matching message; a timer only when no posted one matches.
    // repeatQuit: once closed, answer with the quit again when nothing else is left.
    std::optional<Message> Find(const Filter& filter, bool remove, int64_t nowNs, bool repeatQuit)
    {
        const uint32_t now = Clock().TickMs();
        for (auto it = posted.begin(); it != posted.end(); ++it) {
            if (it->message == Msg::Quit || filter.Matches(it->window, it->message)) {
                Message msg = *it;
                if (remove) {
                    posted.erase(it);
                    Took(msg);
                }
                return msg;
            }
        }
        if (closed) {
            // A blocking wait would never end now: it gets the quit again, so that a loop whose
            // quit was taken by a filtered peek still ends. A peek does not, so that a loop of
            // peeks that drains a range is not kept going for ever.
            if (repeatQuit) {
                return Message{0, Msg::Quit, static_cast<uintptr_t>(exitCode), 0, now};
            }
            return std::nullopt;
        }
        if (!filter.Matches(filter.window, Msg::Timer)) {
            return std::nullopt;
        }
        auto best = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (filter.window != 0 && it->first.first != filter.window) {
                continue;
            }
            if (it->second.dueNs > nowNs) {
                continue;
            }
            if (best == timers.end() || it->second.dueNs < best->second.dueNs) {
                best = it;
            }
        }
        if (best == timers.end()) {
            return std::nullopt;
        }
        Message msg{best->first.first, Msg::Timer, best->first.second, 0, now};
        if (remove) {
            // The period restarts when the message is taken, so a slow loop gets one WM_TIMER,
            // not a burst of those it missed.
            best->second.dueNs = nowNs + best->second.elapseMs * kNsPerMs;
            Took(msg);
        }
        return msg;
    }

    void Took(const Message& msg)
    {
        lastTime = msg.time;
        if (msg.message == Msg::Quit) {
            closed = true;
            exitCode = static_cast<int>(msg.wParam);
            timers.clear();
        }
    }

    // Under the lock: how long a wait may last before a timer of the filter falls due.
    std::optional<uint32_t> MsToNextTimer(const Filter& filter, int64_t nowNs) const
    {
        if (closed || !filter.Matches(filter.window, Msg::Timer)) {
            return std::nullopt;
        }
        std::optional<uint32_t> next;
        for (const auto& [key, timer] : timers) {
            if (filter.window != 0 && key.first != filter.window) {
                continue;
            }
            const uint32_t ms = MsUntil(nowNs, timer.dueNs);
            next = next ? std::min(*next, ms) : ms;
        }
        return next;
    }

    // Blocks for a message; no deadline when timeoutMs is empty.
    GetResult Wait(MessageQueue& queue, Message& msg, const Filter& filter,
                   std::optional<uint32_t> timeoutMs)
    {
        const int64_t startNs = Clock().MonotonicNs();
        for (;;) {
            MessageSourceAbs* const feeder = PumpSource(queue);
            std::unique_lock lock(mutex);
            const int64_t nowNs = Clock().MonotonicNs();
            if (auto found = Find(filter, true, nowNs, true)) {
                msg = *found;
                return msg.message == Msg::Quit ? GetResult::Quit : GetResult::Message;
            }
            // Until a timer of the filter falls due or the time-out ends the wait.
            std::optional<uint32_t> deadlineMs = MsToNextTimer(filter, nowNs);
            if (timeoutMs) {
                const uint32_t left = MsUntil(nowNs, startNs + *timeoutMs * kNsPerMs);
                if (left == 0) {
                    return GetResult::Timeout;
                }
                deadlineMs = deadlineMs ? std::min(*deadlineMs, left) : left;
            }
            std::optional<uint32_t> realMs = deadlineMs;
            if (feeder != nullptr) {
                const uint32_t poll = feeder->PollIntervalMs();
                realMs = realMs ? std::min(*realMs, poll) : poll;
            }
            const bool injected = &Clock() != &SystemClock();
            if (injected && realMs) {
                realMs = std::min(*realMs, kInjectedClockSliceMs);
            }
            const uint64_t seen = generation;
            auto changed = [&] { return generation != seen; };
            if (!realMs) {
                wake.wait(lock, changed);
                continue;
            }
            if (wake.wait_for(lock, std::chrono::milliseconds(*realMs), changed)) {
                continue;
            }
            if (injected && deadlineMs && Clock().MonotonicNs() == nowNs) {
                // Nobody moved the injected clock meanwhile: let the wait take its time from it,
                // as a sleep would, so that a test's loop reaches its timers and time-outs.
                lock.unlock();
                Clock().SleepMs(feeder != nullptr ? std::min(*deadlineMs, feeder->PollIntervalMs())
                                                  : *deadlineMs);
            }
        }
    }

    MessageSourceAbs* PumpSource(MessageQueue& queue)
    {
        MessageSourceAbs* feeder = nullptr;
        {
            std::lock_guard lock(mutex);
            feeder = source;
        }
        if (feeder != nullptr) {
            feeder->Pump(queue);
        }
        return feeder;
    }
};

MessageQueue::MessageQueue() : m_State(std::make_unique<State>()) {}

MessageQueue::~MessageQueue() = default;

bool MessageQueue::Post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard lock(m_State->mutex);
        if (m_State->closed) {
            return false;
        }
        m_State->posted.push_back(Message{window, message, wParam, lParam, Clock().TickMs()});
        ++m_State->generation;
    }
    m_State->wake.notify_all();
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard lock(m_State->mutex);
        if (m_State->closed) {
            return;
        }
        m_State->posted.push_back(
            Message{0, Msg::Quit, static_cast<uintptr_t>(exitCode), 0, Clock().TickMs()});
        ++m_State->generation;
    }
    m_State->wake.notify_all();
}

bool MessageQueue::Get(Message& msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax)
{
    return m_State->Wait(*this, msg, {window, filterMin, filterMax}, std::nullopt) ==
           GetResult::Message;
}

GetResult MessageQueue::GetFor(Message& msg, uint32_t timeoutMs, WindowHandle window,
                               uint32_t filterMin, uint32_t filterMax)
{
    return m_State->Wait(*this, msg, {window, filterMin, filterMax}, timeoutMs);
}

bool MessageQueue::Peek(Message& msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                        PeekMode mode)
{
    m_State->PumpSource(*this);
    std::lock_guard lock(m_State->mutex);
    auto found = m_State->Find({window, filterMin, filterMax}, mode == PeekMode::Remove,
                               Clock().MonotonicNs(), false);
    if (!found) {
        return false;
    }
    msg = *found;
    return true;
}

bool MessageQueue::SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs)
{
    {
        std::lock_guard lock(m_State->mutex);
        if (m_State->closed) {
            return false;
        }
        const uint32_t period = std::max(elapseMs, kMinimumTimerMs);
        m_State->timers[{window, id}] =
            State::Timer{period, Clock().MonotonicNs() + period * kNsPerMs};
        ++m_State->generation;
    }
    // A blocked wait has to take the new due time into account.
    m_State->wake.notify_all();
    return true;
}

bool MessageQueue::KillTimer(WindowHandle window, uintptr_t id)
{
    bool killed = false;
    {
        std::lock_guard lock(m_State->mutex);
        killed = m_State->timers.erase({window, id}) != 0;
        m_State->generation += killed ? 1 : 0;
    }
    if (killed) {
        m_State->wake.notify_all();
    }
    return killed;
}

uint32_t MessageQueue::LastMessageTime() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->lastTime;
}

void MessageQueue::SetSource(MessageSourceAbs* source)
{
    {
        std::lock_guard lock(m_State->mutex);
        m_State->source = source;
        ++m_State->generation;
    }
    m_State->wake.notify_all();
}

QueueTimers::QueueTimers(MessageQueue& queue)
    // Thread timers get ids well above the small fixed ids that windows use.
    : m_Queue(queue), m_NextThreadTimerId(0x10000)
{}

QueueTimers::~QueueTimers()
{
    std::lock_guard lock(m_Mutex);
    for (const auto& [key, proc] : m_Procs) {
        m_Queue.KillTimer(key.first, key.second);
    }
}

uintptr_t QueueTimers::SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs, Proc proc)
{
    if (!proc) {
        return 0;
    }
    std::lock_guard lock(m_Mutex);
    if (window == 0) {
        do {
            id = m_NextThreadTimerId++;
        } while (id == 0 || m_Procs.count({0, id}) != 0);
    }
    if (!m_Queue.SetTimer(window, id, elapseMs)) {
        return 0;
    }
    m_Procs[{window, id}] = std::make_shared<Proc>(std::move(proc));
    return id;
}

bool QueueTimers::KillTimer(WindowHandle window, uintptr_t id)
{
    std::lock_guard lock(m_Mutex);
    if (m_Procs.erase({window, id}) == 0) {
        return false;
    }
    m_Queue.KillTimer(window, id);
    return true;
}

bool QueueTimers::Dispatch(const Message& msg)
{
    if (msg.message != Msg::Timer) {
        return false;
    }
    std::shared_ptr<Proc> proc;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Procs.find({msg.window, msg.wParam});
        if (it == m_Procs.end()) {
            return false;
        }
        // Held past the lock: the procedure may replace or kill its own timer.
        proc = it->second;
    }
    (*proc)(msg.window, msg.wParam);
    return true;
}

uint32_t RegisterMessage(std::string_view name)
{
    if (name.empty()) {
        return 0;
    }
    // Names compare without regard to case, as registered window messages always have.
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    static std::mutex s_Mutex;
    static std::unordered_map<std::string, uint32_t> s_Numbers;
    std::lock_guard lock(s_Mutex);
    if (auto it = s_Numbers.find(key); it != s_Numbers.end()) {
        return it->second;
    }
    const uint32_t next = Msg::RegisteredFirst + static_cast<uint32_t>(s_Numbers.size());
    if (next > Msg::RegisteredLast) {
        return 0;
    }
    s_Numbers.emplace(std::move(key), next);
    return next;
}

} // namespace Platform
