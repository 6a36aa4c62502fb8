// The implicit-write messages: they apply themselves to the implicit-write sub-queue, and the
// collection they build writes its values on the scheduler thread.
#pragma once

#include <core/scheduler/ImplicitWriteQueue.h>
#include <core/scheduler/Queue.h>

#include <platform/Clock.h>

#include <cstdint>
#include <memory>

namespace kc::Scheduler::MultiQueue {

// Written only while the scheduler is active; a failed write sleeps the retry delay on the
// scheduler thread and goes back into the queue, merged into the then pending collection. The
// runner lets a cyclic turn run before the retry, so a write that keeps failing does not stop
// cyclic reading.
template <class Sched> class ImplicitWriteMsgCollection final : public ImplicitWriteMsgCollectionAbs
{
public:
    static constexpr int32_t RetryDelayMs = 100;

    ImplicitWriteMsgCollection(Sched* target, kc::Utility::TS::Queue* queue)
        : m_Target(target), m_Queue(queue)
    {}

    void Process() override
    {
        if (!m_Target->IsActive()) {
            return;
        }
        if (m_Target->Write(GetDataList(), {})) {
            return;
        }
        if constexpr (requires(Sched & target) { target.PauseMs(uint32_t{}); }) {
            m_Target->PauseMs(RetryDelayMs);
        } else {
            Platform::Clock().SleepMs(RetryDelayMs);
        }
        m_Queue->Push(std::make_shared<ImplicitWriteMsgCollection>(*this));
        SetPushedRetry();
    }

    void ApplyTo(ImplicitWriteQueue& queue) override
    {
        PendingOf(queue, m_Target, m_Queue)->Merge(*this);
    }

    // The pending collection of the sub-queue, made when there is none.
    static const ImplicitWriteQueue::CollectionPtr&
    PendingOf(ImplicitWriteQueue& queue, Sched* target, kc::Utility::TS::Queue* owner)
    {
        if (!queue.Pending()) {
            queue.SetPending(std::make_shared<ImplicitWriteMsgCollection>(target, owner));
        }
        return queue.Pending();
    }

private:
    Sched* m_Target;
    kc::Utility::TS::Queue* m_Queue;
};

template <class Sched> class ImplicitWriteMsg_Add final : public Message::Abs
{
public:
    ImplicitWriteMsg_Add(Sched* target, kc::Utility::TS::Queue* queue,
                         ImplicitWriteMsgCollectionAbs::WritePtr write)
        : m_Target(target), m_Queue(queue), m_Write(std::move(write))
    {}
    int GetQueueIndex() const override { return 3; }
    void Process() override {}
    void ApplyTo(ImplicitWriteQueue& queue) override
    {
        ImplicitWriteMsgCollection<Sched>::PendingOf(queue, m_Target, m_Queue)->Add(m_Write);
    }

private:
    Sched* m_Target;
    kc::Utility::TS::Queue* m_Queue;
    ImplicitWriteMsgCollectionAbs::WritePtr m_Write;
};

class ImplicitWriteMsg_Remove final : public Message::Abs
{
public:
    explicit ImplicitWriteMsg_Remove(kc::Core::DataList list) : m_List(std::move(list)) {}
    int GetQueueIndex() const override { return 3; }
    void Process() override {}
    void ApplyTo(ImplicitWriteQueue& queue) override
    {
        if (queue.Pending()) {
            queue.Pending()->Remove(m_List);
        }
    }

private:
    kc::Core::DataList m_List;
};

template <bool On> class ImplicitWriteMsg_SwitchProcessing final : public Message::Abs
{
public:
    int GetQueueIndex() const override { return 3; }
    void Process() override {}
    void ApplyTo(ImplicitWriteQueue& queue) override { queue.SetProcessing(On); }
};

using ImplicitWriteMsg_TurnOnProcessing = ImplicitWriteMsg_SwitchProcessing<true>;
using ImplicitWriteMsg_TurnOffProcessing = ImplicitWriteMsg_SwitchProcessing<false>;

} // namespace kc::Scheduler::MultiQueue
