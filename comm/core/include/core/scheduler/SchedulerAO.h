// The active object of a communication: owns its scheduler thread and message queue and turns
// every operation into a message for that thread.
#pragma once

#include <core/scheduler/Diagnostics.h>
#include <core/scheduler/ImplicitWriteMessages.h>
#include <core/scheduler/Messages.h>
#include <core/scheduler/PlcValueThread.h>
#include <core/scheduler/Queue.h>
#include <core/scheduler/Runner.h>

#include <logger/Logger.h>
#include <platform/Thread.h>
#include <threadpacer/ThreadPacer.h>
#include <util/Promise.h>
#include <util/SystemError.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kc::Scheduler {

// Posting operations may be called from any thread while the object exists; the destructor
// must not run on the scheduler thread. Once the scheduler thread has ended (stop, or an
// escaping exception) every request is answered false or empty at once: no caller waits
// forever.
template <class Sched, class Queue = MultiQueue::Queue> class SchedulerAO
{
public:
    using RunnerType = detail::Runner<Sched, Queue>;
    using BoolFuture = typename Tiller::Utility::Promise<bool>::Future;
    using Completion = kc::Core::Completion;
    using DataList = kc::Core::DataList;

    // Starts the thread and returns once it runs. SystemError when it cannot be created.
    explicit SchedulerAO(std::shared_ptr<RunnerType> runner)
        : m_Runner(std::move(runner)), m_Queue(std::make_unique<Queue>())
    {
        Start();
        Tiller::Utility::ThreadPacer::SetCategory(
            m_ThreadId, static_cast<Tiller::Utility::ThreadPacer::ThreadCategory>(1));
    }

    // Stops the thread after the queued messages have been processed.
    ~SchedulerAO() { Stop(); }
    SchedulerAO(const SchedulerAO&) = delete;
    SchedulerAO& operator=(const SchedulerAO&) = delete;

    BoolFuture Read(const DataList& list, Completion completion)
    {
        return PostWithFuture<Msg::Read<Sched>>(Target(), list, std::move(completion));
    }
    BoolFuture Write(const DataList& list, Completion completion)
    {
        return PostWithFuture<Msg::WriteCollection<Sched>>(Target(), list, std::move(completion));
    }
    BoolFuture ReadAllRegisteredTags(Completion completion)
    {
        return PostWithFuture<Msg::ReadAllRegisteredTags<Sched>>(Target(), std::move(completion));
    }
    // Always false: background connecting is not offered; the completion is not called.
    BoolFuture ActivateBackgroundConnect(Completion completion)
    {
        return PostWithFuture<Msg::ActivateBackgroundConnect<Sched>>(std::move(completion));
    }

    void RegisterTag(typename Sched::Container tags)
    {
        Post(std::make_shared<Msg::RegisterTag<Sched>>(Target(), std::move(tags)));
    }
    // Asks for the scheduler thread's id, waiting for it, only when it is not known already.
    void RegistrationFinished()
    {
        Post(std::make_shared<Msg::RegistrationFinished<Sched>>(Target()));
        if (m_IOThreadId.load() == 0) {
            m_IOThreadId.store(GetIOThreadID());
        }
    }

    bool Subscribe(const DataList& list, Completion completion)
    {
        Post(std::make_shared<Msg::Subscribe<Sched>>(Target(), list, std::move(completion)));
        return true;
    }
    bool Unsubscribe(const DataList& list, Completion completion)
    {
        Post(std::make_shared<Msg::Unsubscribe<Sched>>(Target(), list, std::move(completion)));
        return true;
    }
    bool ChangeSubscription(const DataList& subscribe, const DataList& unsubscribe,
                            Completion completion)
    {
        Post(std::make_shared<Msg::ChangeSubscription<Sched>>(Target(), subscribe, unsubscribe,
                                                              std::move(completion)));
        return true;
    }
    bool UnsubscribeAll()
    {
        Post(std::make_shared<Msg::UnsubscribeAll<Sched>>(Target()));
        return true;
    }

    void SetName(const std::string& name)
    {
        {
            std::lock_guard lock(m_NameMutex);
            m_Name = name;
        }
        Post(std::make_shared<Msg::Name<Sched>>(Target(), name));
    }
    void SetTagHistoryRefreshTime(uint32_t ms)
    {
        Post(std::make_shared<Msg::SetTagHistoryRefreshTime<Sched>>(Target(), ms));
    }

    // Waits for the answer; empty for an unregistered object.
    std::optional<kc::Core::IO::Mode> GetIOMode(DataModel::DataAbs* data)
    {
        return PostWithFuture<Msg::GetIOMode<Sched>>(Target(), data)->Get();
    }
    // Waits for the answer; 0 once the scheduler thread has ended. On the scheduler thread
    // itself it answers at once instead of waiting for itself.
    Platform::ThreadId GetIOThreadID()
    {
        if (Platform::CurrentThreadId() == m_ThreadId) {
            return m_ThreadId;
        }
        return PostWithFuture<Msg::GetIOThreadID>()->Get();
    }
    // The scheduler thread's id, stored once the thread has started.
    Platform::ThreadId IOThreadId() const { return m_IOThreadId.load(); }
    void SetIOThreadId(Platform::ThreadId id) { m_IOThreadId.store(id); }

    // The futures become true once the delay (seconds) has passed on the scheduler thread and
    // the active flag is switched.
    BoolFuture Activate(uint32_t delaySeconds)
    {
        return PostWithFuture<Msg::ActivateScheduler<Sched>>(Target(), delaySeconds);
    }
    BoolFuture Deactivate(uint32_t delaySeconds)
    {
        return PostWithFuture<Msg::DeactivateScheduler<Sched>>(Target(), delaySeconds);
    }

    bool AddImplicitWrite(MultiQueue::ImplicitWriteMsgCollectionAbs::WritePtr write)
    {
        Post(std::make_shared<MultiQueue::ImplicitWriteMsg_Add<Sched>>(Target(), RealQueue(),
                                                                       std::move(write)));
        return true;
    }
    void RemoveImplicitWrites(const DataList& list)
    {
        Post(std::make_shared<MultiQueue::ImplicitWriteMsg_Remove>(list));
    }
    void TurnOnImplicitWrites()
    {
        Post(std::make_shared<MultiQueue::ImplicitWriteMsg_TurnOnProcessing>());
    }
    void TurnOffImplicitWrites()
    {
        Post(std::make_shared<MultiQueue::ImplicitWriteMsg_TurnOffProcessing>());
    }

    // Takes effect at the start of the loop's next turn.
    void SetBreakTime(int32_t ms)
    {
        m_Runner->PushCommand(std::make_shared<typename RunnerType::SetBreakTimeCommand>(ms));
    }

    // Cooperative: the thread stops before its next message or cyclic turn; counted.
    bool Suspend() { return SwitchSuspension(true); }
    bool Resume() { return SwitchSuspension(false); }

    Queue& GetQueue() { return *m_Queue; }

private:
    struct StartData
    {
        std::function<void()> body;
        Tiller::Utility::detail::FutureImpl<bool>* started;
    };

    static unsigned long StartRoutine(void* argument)
    {
        if (argument == nullptr) {
            return 1;
        }
        auto* data = static_cast<StartData*>(argument);
        std::function<void()> body = data->body;
        data->started->Set(true);
        // Whatever this thread stores came from its PLC: no communication forwards it as an
        // implicit write (ImplicitWriteObserver).
        MarkPlcValueThread();
        body();
        Tiller::Utility::ThreadPacer::Remove(Platform::CurrentThreadId());
        body = nullptr;
        return 0;
    }

    void Start()
    {
        Tiller::Utility::Promise<bool> started;
        auto runner = m_Runner;
        Queue* queue = m_Queue.get();
        StartData data{[runner, queue] { runner->ThreadEntry(queue); }, started.GetFuture().get()};
        unsigned long id = 0;
        void* handle =
            Tiller::Utility::ThreadPacer::CreateThread(nullptr, 0, &StartRoutine, &data, &id);
        if (handle == nullptr) {
            throw Tiller::Utility::SystemError(static_cast<uint32_t>(errno));
        }
        if (m_Thread != nullptr) {
            Tiller::Utility::ThreadPacer::CloseHandle(m_Thread);
        }
        m_Thread = handle;
        m_ThreadId = static_cast<unsigned int>(id);
        started.GetFuture()->Get();
        // Known from the start, so that a change observer, which runs under a data object's lock,
        // never has to ask the scheduler thread (which may be waiting for that very lock).
        m_IOThreadId.store(static_cast<Platform::ThreadId>(id));
    }

    void Stop()
    {
        if (m_Thread == nullptr) {
            return;
        }
        m_Runner->RequestStop();
        m_Runner->ReleaseSuspension();
        m_Queue->Push(std::make_shared<MultiQueue::Message::Done>());
        Tiller::Utility::ThreadPacer::WaitForThread(m_Thread, -1);
        Tiller::Utility::ThreadPacer::CloseHandle(m_Thread);
        m_Thread = nullptr;
        m_Queue.reset();
    }

    bool SwitchSuspension(bool suspend)
    {
        if (Diagnostics::IsLogged(kc::Logger::Log::Debug1)) {
            std::string name;
            {
                std::lock_guard lock(m_NameMutex);
                name = m_Name;
            }
            KC_LOG(kc::Logger::Log::Debug1, Diagnostics::Channel)
                << name << ": " << (suspend ? "Suspend" : "Resume") << " communication thread\n";
        }
        if (m_Thread == nullptr) {
            return false;
        }
        suspend ? m_Runner->Suspend() : m_Runner->Resume();
        return true;
    }

    Sched* Target() { return m_Runner.get(); }
    kc::Utility::TS::Queue* RealQueue() { return m_Queue.get(); }

    void Post(const MultiQueue::Message::Ptr& message) { m_Queue->Push(message); }

    template <class Message, class... Args> auto PostWithFuture(Args&&... args)
    {
        auto message = std::make_shared<Message>(std::forward<Args>(args)...);
        auto future = message->GetFuture();
        Post(message);
        return future;
    }

    std::shared_ptr<RunnerType> m_Runner;
    std::unique_ptr<Queue> m_Queue;
    void* m_Thread = nullptr;
    unsigned int m_ThreadId = 0;
    std::atomic<Platform::ThreadId> m_IOThreadId{0};
    std::mutex m_NameMutex;
    std::string m_Name;
};

} // namespace kc::Scheduler
