// The thread-safe priority queue through which every thread hands work to a scheduler thread.
#pragma once

#include <core/scheduler/MultiQueue4.h>

#include <platform/Clock.h>
#include <util/ConditionEvent.h>
#include <util/Mutex.h>
#include <util/SpinWait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace kc::Utility::TS {

// Any thread pushes; only the scheduler thread takes. Availability is re-tested under the lock
// after every wake-up: the semaphore count only hints that something was pushed. A waiting
// consumer first spins briefly on the push count, since a caller that has just had its answer
// often sends the next request within microseconds; a push wakes the consumer only when it
// sleeps.
class Queue
{
public:
    using MessagePtr = MultiQueue4::MessagePtr;

    Queue() = default;
    // Messages still held are answered as never processed.
    ~Queue() { AbandonAll(); }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Files the message and wakes the consumer. On a closed queue the message is answered as
    // never processed, on this thread, before Push returns. PushException for a bad index.
    void Push(const MessagePtr& message)
    {
        {
            Tiller::Utility::ScopedCriticalSection lock(m_Section);
            if (!m_Closed) {
                m_Contents.Push(message);
                Notify();
                return;
            }
        }
        message->Abandon();
    }

    // Never waits; empty when nothing is available.
    MessagePtr TryPop()
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        return TakeLocked();
    }

    // Waits without limit; empty only on a closed queue.
    MessagePtr WaitAndPop()
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        if (!Available()) {
            Spin(lock, SpinLimit);
        }
        while (!Available()) {
            ++m_Sleepers;
            m_Event.Wait(lock);
            --m_Sleepers;
        }
        return TakeLocked();
    }

    // Waits at most ms milliseconds of the process clock; empty when nothing became available.
    MessagePtr WaitAndPopFor(uint32_t ms)
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        const uint32_t start = Platform::Clock().TickMs();
        if (!Available() && ms > 0) {
            Spin(lock,
                 std::min<std::chrono::microseconds>(SpinLimit, std::chrono::milliseconds(ms)));
        }
        while (!Available()) {
            ++m_Sleepers;
            const bool waited = m_Event.WaitUntil(start, ms, lock);
            --m_Sleepers;
            if (!waited) {
                break;
            }
        }
        return TakeLocked();
    }

    bool Empty() const
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        return !m_Contents.HasMessage();
    }

    // A new queue holding the same message references, taken under this queue's lock.
    static std::unique_ptr<Queue> CopyFrom(const Queue& other)
    {
        auto copy = std::make_unique<Queue>();
        Tiller::Utility::ScopedCriticalSection lock(other.m_Section);
        copy->m_Contents = other.m_Contents;
        return copy;
    }

    // From now on nothing is queued: held and later messages are answered as never processed,
    // and waits return at once.
    void Close()
    {
        {
            Tiller::Utility::ScopedCriticalSection lock(m_Section);
            m_Closed = true;
            m_Pushes.fetch_add(1, std::memory_order_release);
            m_Event.WakeAll();
        }
        AbandonAll();
    }
    bool IsClosed() const
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        return m_Closed;
    }

private:
    static constexpr std::chrono::microseconds SpinLimit{50};

    // Under the lock.
    bool Available() const { return m_Closed || m_Contents.HasMessage(); }

    // Under the lock: counts the change for a spinning consumer, wakes a sleeping one.
    void Notify()
    {
        m_Pushes.fetch_add(1, std::memory_order_release);
        if (m_Sleepers > 0) {
            m_Event.Signal();
        }
    }

    // Leaves the lock while it spins until something was pushed (or the limit passed), then
    // takes it again; the caller re-tests availability.
    void Spin(Tiller::Utility::ScopedCriticalSection& lock, std::chrono::microseconds limit)
    {
        const uint32_t seen = m_Pushes.load(std::memory_order_relaxed);
        lock.Leave();
        Tiller::Utility::SpinUntil(
            [this, seen] { return m_Pushes.load(std::memory_order_acquire) != seen; }, limit);
        lock.Enter();
    }

    MessagePtr TakeLocked()
    {
        if (!m_Contents.HasMessage()) {
            return {};
        }
        MessagePtr message = m_Contents.Front();
        m_Contents.Pop();
        return message;
    }

    void AbandonAll()
    {
        std::vector<MessagePtr> left;
        {
            Tiller::Utility::ScopedCriticalSection lock(m_Section);
            left = m_Contents.TakeAll();
        }
        for (const auto& message : left) {
            message->Abandon();
        }
    }

    MultiQueue4 m_Contents;
    mutable Platform::CriticalSection m_Section;
    Tiller::Utility::ConditionEvent m_Event;
    bool m_Closed = false;
    // Changed under m_Section; atomic so that a spinning consumer may look without the lock.
    std::atomic<uint32_t> m_Pushes{0};
    uint32_t m_Sleepers = 0;
};

} // namespace kc::Utility::TS

namespace kc::Scheduler::MultiQueue {
using Queue = kc::Utility::TS::Queue;
} // namespace kc::Scheduler::MultiQueue
