// Four sub-queues of scheduler messages served by strict priority (not thread-safe).
#pragma once

#include <core/scheduler/ImplicitWriteQueue.h>
#include <core/scheduler/Message.h>

#include <deque>
#include <stdexcept>
#include <vector>

namespace kc::Utility {

namespace detail {

struct MultiQueueBase
{
    class PushException : public std::runtime_error
    {
    public:
        PushException() : std::runtime_error("MultiQueue::push index out of range") {}
    };
    class IsEmptyException : public std::runtime_error
    {
    public:
        IsEmptyException() : std::runtime_error("Try to access empty MultiQueue") {}
    };
};

} // namespace detail

// Sub-queues 0 to 2 are first-in first-out lists; 3 is the implicit-write sub-queue, whose
// messages apply themselves to it instead of being queued.
class MultiQueue4 : public detail::MultiQueueBase
{
public:
    using MessagePtr = kc::Scheduler::MultiQueue::Message::Ptr;

    // Files the message by its queue index; PushException for an index outside 0 to 3, with
    // nothing changed.
    void Push(const MessagePtr& message)
    {
        const auto index = static_cast<unsigned>(message->GetQueueIndex());
        if (index < 3) {
            m_Fifo[index].push_back(message);
        } else if (index == 3) {
            message->ApplyTo(m_Implicit);
        } else {
            throw PushException();
        }
    }

    bool HasMessage() const
    {
        return !m_Fifo[0].empty() || !m_Fifo[1].empty() || !m_Fifo[2].empty() ||
               m_Implicit.IsAvailable();
    }

    // The next available message by priority; IsEmptyException when none is available.
    MessagePtr Front() const
    {
        for (const auto& fifo : m_Fifo) {
            if (!fifo.empty()) {
                return fifo.front();
            }
        }
        if (m_Implicit.IsAvailable()) {
            return m_Implicit.Pending();
        }
        throw IsEmptyException();
    }

    // Removes what Front returns; a handed-out collection leaves the sub-queue.
    void Pop()
    {
        for (auto& fifo : m_Fifo) {
            if (!fifo.empty()) {
                fifo.pop_front();
                return;
            }
        }
        if (m_Implicit.IsAvailable()) {
            m_Implicit.TakePending();
            return;
        }
        throw IsEmptyException();
    }

    // Every held message, the pending collection included, leaving the sub-queues empty.
    std::vector<MessagePtr> TakeAll()
    {
        std::vector<MessagePtr> all;
        for (auto& fifo : m_Fifo) {
            all.insert(all.end(), fifo.begin(), fifo.end());
            fifo.clear();
        }
        if (auto pending = m_Implicit.TakePending()) {
            all.push_back(std::move(pending));
        }
        return all;
    }

    kc::Scheduler::MultiQueue::ImplicitWriteQueue& Implicit() { return m_Implicit; }
    const kc::Scheduler::MultiQueue::ImplicitWriteQueue& Implicit() const { return m_Implicit; }

private:
    std::deque<MessagePtr> m_Fifo[3];
    kc::Scheduler::MultiQueue::ImplicitWriteQueue m_Implicit;
};

} // namespace kc::Utility
