// The loop of a scheduler thread: messages first, cyclic turns between them.
#pragma once

#include <core/EfficiencyLogger.h>
#include <core/scheduler/ErrorMessages.h>
#include <core/scheduler/ImplicitWriteQueue.h>
#include <core/scheduler/Message.h>
#include <core/scheduler/SuspendGate.h>
#include <core/scheduler/Timers.h>

#include <error/Manager.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace kc::Scheduler::detail {

// The sequential scheduler extended by a break time, a minimum cycle time and runner commands.
// Queue offers TryPop, WaitAndPop, WaitAndPopFor(ms), Close and a static CopyFrom.
template <class Sched, class Queue> class Runner : public Sched
{
public:
    using MessagePtr = kc::Scheduler::MultiQueue::Message::Ptr;

    class Command
    {
    public:
        virtual ~Command() = default;
        virtual void Execute(Runner& runner) = 0;
    };
    using CommandPtr = std::shared_ptr<Command>;

    class SetBreakTimeCommand final : public Command
    {
    public:
        explicit SetBreakTimeCommand(int32_t ms) : m_Ms(ms) {}
        void Execute(Runner& runner) override { runner.m_BreakTime.Set(m_Ms); }

    private:
        int32_t m_Ms;
    };

    // Setting a period of 0 or more starts its countdown at once.
    class SetMinCycleTimeCommand final : public Command
    {
    public:
        explicit SetMinCycleTimeCommand(int32_t ms) : m_Ms(ms) {}
        void Execute(Runner& runner) override { runner.m_MinCycle.Set(m_Ms); }

    private:
        int32_t m_Ms;
    };

    class ActivateEfficiencyLoggingCommand final : public Command
    {
    public:
        explicit ActivateEfficiencyLoggingCommand(uint32_t entrySize) : m_EntrySize(entrySize) {}
        void Execute(Runner&) override { kc::Core::EfficiencyLogger::Activate(m_EntrySize); }

    private:
        uint32_t m_EntrySize;
    };

    using Sched::Sched;

    // Any thread; executed at the start of the loop's next turn.
    void PushCommand(CommandPtr command)
    {
        std::lock_guard lock(m_CommandMutex);
        m_Commands.push_back(std::move(command));
    }

    // The scheduler thread's body: 0 after a stop message, 1 after a standard exception, 2 after
    // any other. After an exception the queue is closed: the message being processed, the
    // queued ones and every later one are answered as never processed.
    int ThreadEntry(Queue* queue)
    {
        try {
            Run(*queue);
            return 0;
        } catch (const std::exception& error) {
            Publish(RaiseError<ErrorMsg_E_RUNNER_THREAD_FATAL__Class>(std::string(error.what())));
            Die(*queue);
            return 1;
        } catch (...) {
            Publish(RaiseError<ErrorMsg_E_RUNNER_THREAD_FATAL_0__Class>());
            Die(*queue);
            return 2;
        }
    }

    // Returns after the stop message, once the messages still queued have been processed.
    void Run(Queue& queue)
    {
        uint32_t wait = 0;
        for (;;) {
            RunPendingCommands();
            MessagePtr message;
            if (this->IsPollPending() || this->IsCyclicWritePending()) {
                message = queue.WaitAndPopFor(wait);
                if (!message) {
                    m_Gate.Pass();
                    wait = CyclicTurn();
                    continue;
                }
            } else {
                message = queue.WaitAndPop();
                if (!message) {
                    // Only a closed queue answers without a message.
                    break;
                }
            }
            if (message->IsStop()) {
                break;
            }
            m_Gate.Pass();
            Execute(message);
            wait = 0;
            if (IsPushedRetry(*message) &&
                (this->IsPollPending() || this->IsCyclicWritePending())) {
                // Messages go before cyclic turns, and the retry is queued at once: without
                // this turn a write that keeps failing would hold cyclic reading up for good.
                m_Gate.Pass();
                wait = CyclicTurn();
            }
        }
        Drain(queue);
    }

    // One cyclic turn when the minimum cycle time allows: one tag written, then one read.
    // Returns how long to wait for messages before the next turn: the break time plus what is
    // left of the minimum cycle, and, when nothing is due, at least until an entry comes due.
    uint32_t CyclicTurn()
    {
        if (const uint32_t remaining = m_MinCycle.Remaining(); remaining > 0) {
            return remaining;
        }
        kc::Core::EfficiencyLogger::StartNewCycle();
        m_MinCycle.Restart();
        kc::Core::EfficiencyLogger::MarkStartCyclicWrite();
        if (this->IsCyclicWritePending()) {
            this->ProcessNextCyclicWrite();
        }
        kc::Core::EfficiencyLogger::MarkStopCyclicWrite();
        kc::Core::EfficiencyLogger::MarkStartPoll();
        if (this->IsPollPending()) {
            this->ProcessNextPoll();
        }
        kc::Core::EfficiencyLogger::MarkStopPoll();
        const uint32_t hold = std::max(m_MinCycle.Remaining(), this->TimeUntilCyclicDue());
        const uint64_t total = uint64_t{m_BreakTime.Get()} + hold;
        return static_cast<uint32_t>(
            std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
    }

    void RunPendingCommands()
    {
        while (CommandPtr command = TakeCommand()) {
            command->Execute(*this);
        }
    }

    uint32_t GetBreakTime() const { return m_BreakTime.Get(); }
    int32_t GetMinCycleTime() const { return m_MinCycle.Period(); }

    // Any thread; the scheduler thread stops before its next step until as many resumes.
    void Suspend() { m_Gate.Suspend(); }
    void Resume() { m_Gate.Resume(); }
    void ReleaseSuspension() { m_Gate.Release(); }

private:
    CommandPtr TakeCommand()
    {
        std::lock_guard lock(m_CommandMutex);
        if (m_Commands.empty()) {
            return {};
        }
        CommandPtr command = std::move(m_Commands.front());
        m_Commands.pop_front();
        return command;
    }

    static bool IsPushedRetry(const kc::Scheduler::MultiQueue::Message::Abs& message)
    {
        const auto* collection =
            dynamic_cast<const kc::Scheduler::MultiQueue::ImplicitWriteMsgCollectionAbs*>(&message);
        return collection != nullptr && collection->HasPushedRetry();
    }

    void Execute(const MessagePtr& message)
    {
        m_Current = message;
        message->Process();
        m_Current.reset();
    }

    // Processes, in priority order, what was still queued when the stop message came; what
    // arrives after the snapshot is answered by closing the queue.
    void Drain(Queue& queue)
    {
        {
            auto copy = Queue::CopyFrom(queue);
            while (MessagePtr message = copy->TryPop()) {
                Execute(message);
            }
        }
        queue.Close();
    }

    void Die(Queue& queue)
    {
        if (MessagePtr current = std::move(m_Current)) {
            current->Abandon();
        }
        queue.Close();
    }

    static void Publish(int handle) { kc::Error::Manager::Instance().Publish(handle); }

    kc::Core::BreakTimeHolder m_BreakTime;
    kc::Core::MinCycleTimer m_MinCycle;
    std::mutex m_CommandMutex;
    std::deque<CommandPtr> m_Commands;
    MessagePtr m_Current;
    SuspendGate m_Gate;
};

} // namespace kc::Scheduler::detail
