// The scheduler messages through which a communication hands work to its scheduler thread.
#pragma once

#include <core/IOMode.h>
#include <core/scheduler/Message.h>
#include <core/scheduler/Reply.h>

#include <platform/Clock.h>
#include <platform/Thread.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kc::Scheduler::Msg {

using kc::Core::Completion;
using kc::Core::DataList;
using Base = kc::Scheduler::MultiQueue::Message::Abs;

// Requests of sub-queue 2 answer through a completion and a promise of bool: the completion is
// called by the scheduler operation, the promise set after it.
template <class Sched> class BoolRequest : public Base
{
public:
    using Future = typename detail::Reply<bool>::Future;

    Future GetFuture() const { return m_Reply.GetFuture(); }
    void Abandon() override
    {
        m_Completion.Call(false);
        m_Reply.Set(false);
    }

protected:
    BoolRequest(Sched* target, Completion completion)
        : m_Target(target), m_Completion(std::move(completion))
    {}

    Sched* m_Target;
    detail::OnceCompletion m_Completion;
    detail::Reply<bool> m_Reply;
};

template <class Sched> class Read final : public BoolRequest<Sched>
{
public:
    Read(Sched* target, DataList list, Completion completion)
        : BoolRequest<Sched>(target, std::move(completion)), m_List(std::move(list))
    {}
    int GetQueueIndex() const override { return 2; }
    void Process() override
    {
        this->m_Reply.Set(this->m_Target->Read(m_List, this->m_Completion.Forwarder()));
    }

private:
    DataList m_List;
};

template <class Sched> class WriteCollection final : public BoolRequest<Sched>
{
public:
    WriteCollection(Sched* target, DataList list, Completion completion)
        : BoolRequest<Sched>(target, std::move(completion)), m_List(std::move(list))
    {}
    int GetQueueIndex() const override { return 2; }
    void Process() override
    {
        this->m_Reply.Set(this->m_Target->Write(m_List, this->m_Completion.Forwarder()));
    }

private:
    DataList m_List;
};

template <class Sched> class ReadAllRegisteredTags final : public BoolRequest<Sched>
{
public:
    ReadAllRegisteredTags(Sched* target, Completion completion)
        : BoolRequest<Sched>(target, std::move(completion))
    {}
    int GetQueueIndex() const override { return 2; }
    void Process() override
    {
        this->m_Reply.Set(this->m_Target->ReadAllRegisteredTags(this->m_Completion.Forwarder()));
    }
};

// Background connecting is not offered: the answer is false and the completion is not called.
template <class Sched> class ActivateBackgroundConnect final : public Base
{
public:
    using Future = typename detail::Reply<bool>::Future;

    explicit ActivateBackgroundConnect(Completion completion) : m_Completion(std::move(completion))
    {}
    Future GetFuture() const { return m_Reply.GetFuture(); }
    int GetQueueIndex() const override { return 1; }
    void Process() override { m_Reply.Set(false); }
    void Abandon() override { m_Reply.Set(false); }

private:
    Completion m_Completion;
    detail::Reply<bool> m_Reply;
};

// Control messages of sub-queue 1 without an answer.
template <class Sched> class Control : public Base
{
public:
    int GetQueueIndex() const override { return 1; }

protected:
    explicit Control(Sched* target) : m_Target(target) {}
    Sched* m_Target;
};

template <class Sched> class RegisterTag final : public Control<Sched>
{
public:
    RegisterTag(Sched* target, typename Sched::Container tags)
        : Control<Sched>(target), m_Tags(std::move(tags))
    {}
    void Process() override { this->m_Target->RegisterTags(m_Tags); }

private:
    typename Sched::Container m_Tags;
};

template <class Sched> class RegistrationFinished final : public Control<Sched>
{
public:
    explicit RegistrationFinished(Sched* target) : Control<Sched>(target) {}
    void Process() override {}
};

template <class Sched> class UnsubscribeAll final : public Control<Sched>
{
public:
    explicit UnsubscribeAll(Sched* target) : Control<Sched>(target) {}
    void Process() override { this->m_Target->UnsubscribeAll(); }
};

template <class Sched> class Name final : public Control<Sched>
{
public:
    Name(Sched* target, std::string name) : Control<Sched>(target), m_Name(std::move(name)) {}
    void Process() override { this->m_Target->SetName(m_Name); }

private:
    std::string m_Name;
};

template <class Sched> class SetTagHistoryRefreshTime final : public Control<Sched>
{
public:
    SetTagHistoryRefreshTime(Sched* target, uint32_t ms) : Control<Sched>(target), m_Ms(ms) {}
    void Process() override { this->m_Target->SetTagHistoryRefreshTime(m_Ms); }

private:
    uint32_t m_Ms;
};

// Subscription changes answer through their completion only.
template <class Sched> class SubscriptionRequest : public Control<Sched>
{
public:
    void Abandon() override { m_Completion.Call(false); }

protected:
    SubscriptionRequest(Sched* target, Completion completion)
        : Control<Sched>(target), m_Completion(std::move(completion))
    {}
    detail::OnceCompletion m_Completion;
};

template <class Sched> class Subscribe final : public SubscriptionRequest<Sched>
{
public:
    Subscribe(Sched* target, DataList list, Completion completion)
        : SubscriptionRequest<Sched>(target, std::move(completion)), m_List(std::move(list))
    {}
    void Process() override { this->m_Target->Subscribe(m_List, this->m_Completion.Forwarder()); }

private:
    DataList m_List;
};

template <class Sched> class Unsubscribe final : public SubscriptionRequest<Sched>
{
public:
    Unsubscribe(Sched* target, DataList list, Completion completion)
        : SubscriptionRequest<Sched>(target, std::move(completion)), m_List(std::move(list))
    {}
    void Process() override { this->m_Target->Unsubscribe(m_List, this->m_Completion.Forwarder()); }

private:
    DataList m_List;
};

template <class Sched> class ChangeSubscription final : public SubscriptionRequest<Sched>
{
public:
    ChangeSubscription(Sched* target, DataList subscribe, DataList unsubscribe,
                       Completion completion)
        : SubscriptionRequest<Sched>(target, std::move(completion)),
          m_Subscribe(std::move(subscribe)), m_Unsubscribe(std::move(unsubscribe))
    {}
    void Process() override
    {
        this->m_Target->ChangeSubscription(m_Subscribe, m_Unsubscribe,
                                           this->m_Completion.Forwarder());
    }

private:
    DataList m_Subscribe;
    DataList m_Unsubscribe;
};

// Answers the tag's IO mode, or an empty optional for an unregistered object.
template <class Sched> class GetIOMode final : public Control<Sched>
{
public:
    using Value = std::optional<kc::Core::IO::Mode>;
    using Future = typename detail::Reply<Value>::Future;

    GetIOMode(Sched* target, DataModel::DataAbs* data) : Control<Sched>(target), m_Data(data) {}
    Future GetFuture() const { return m_Reply.GetFuture(); }
    void Process() override { m_Reply.Set(this->m_Target->GetIOMode(m_Data)); }
    void Abandon() override { m_Reply.Set(std::nullopt); }

private:
    DataModel::DataAbs* m_Data;
    detail::Reply<Value> m_Reply;
};

// Answers the id of the thread that processes it; 0 when abandoned.
class GetIOThreadID final : public Base
{
public:
    using Future = detail::Reply<Platform::ThreadId>::Future;

    Future GetFuture() const { return m_Reply.GetFuture(); }
    int GetQueueIndex() const override { return 1; }
    void Process() override { m_Reply.Set(Platform::CurrentThreadId()); }
    void Abandon() override { m_Reply.Set(0); }

private:
    detail::Reply<Platform::ThreadId> m_Reply;
};

// Waits the delay on the scheduler thread (nothing else runs meanwhile), then switches the
// active flag; the answer is true, false when abandoned. A target that offers PauseMs (the
// runner) ends the wait when its scheduler is being stopped.
template <class Sched, bool Active> class SwitchScheduler final : public Control<Sched>
{
public:
    using Future = typename detail::Reply<bool>::Future;

    SwitchScheduler(Sched* target, uint32_t delaySeconds)
        : Control<Sched>(target), m_Delay(delaySeconds)
    {}
    Future GetFuture() const { return m_Reply.GetFuture(); }
    void Process() override
    {
        if (m_Delay != 0) {
            if constexpr (requires(Sched & target) { target.PauseMs(uint32_t{}); }) {
                this->m_Target->PauseMs(m_Delay * 1000);
            } else {
                Platform::Clock().SleepMs(m_Delay * 1000);
            }
        }
        this->m_Target->SetActive(Active);
        m_Reply.Set(true);
    }
    void Abandon() override { m_Reply.Set(false); }

private:
    uint32_t m_Delay;
    detail::Reply<bool> m_Reply;
};

template <class Sched> using ActivateScheduler = SwitchScheduler<Sched, true>;
template <class Sched> using DeactivateScheduler = SwitchScheduler<Sched, false>;

} // namespace kc::Scheduler::Msg
