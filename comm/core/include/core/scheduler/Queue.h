// The thread-safe priority queue through which every thread hands work to a scheduler thread.
#pragma once

#include <core/scheduler/MultiQueue4.h>

#include <platform/Clock.h>
#include <util/ConditionEvent.h>
#include <util/Mutex.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kc::Utility::TS {

// Any thread pushes; only the scheduler thread takes. Availability is re-tested under the lock
// after every wake-up: the semaphore count only hints that something was pushed.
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
                m_Event.Signal();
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
        while (!m_Contents.HasMessage() && !m_Closed) {
            m_Event.Wait(lock);
        }
        return TakeLocked();
    }

    // Waits at most ms milliseconds of the process clock; empty when nothing became available.
    MessagePtr WaitAndPopFor(uint32_t ms)
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Section);
        const uint32_t start = Platform::Clock().TickMs();
        while (!m_Contents.HasMessage() && !m_Closed) {
            if (!m_Event.WaitUntil(start, ms, lock)) {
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
};

} // namespace kc::Utility::TS

namespace kc::Scheduler::MultiQueue {
using Queue = kc::Utility::TS::Queue;
} // namespace kc::Scheduler::MultiQueue
