/*
 * Starts the communications, then reads the tags marked for start-up and brings slave
 * communications in step with their master on a worker thread. Start sends the start-up commands,
 * collects the reads and sync data from the registration masks, adds a shutdown hook and starts
 * the worker. The worker repeats passes over the communications, with growing pauses, until each
 * one is done or the signal is aborted. A shared Signal carries each result from the completion
 * back to the worker and also stops it. Stop, the destructor and the hook all end the worker
 * through the same handle.
 */
#include <plc/CommunicationTable.h>
#include <plc/StartupCommands.h>
#include <plc/StartupRead.h>

#include <app/Runtime.h>

#include <tags/PlcAccess.h>
#include <tags/SlaveSyncer.h>
#include <tags/Value.h>

#include <services/LogSetup.h>
#include <services/ShutdownHooks.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>
#include <util/SystemError.h>

#include <platform/Clock.h>
#include <platform/Thread.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace Plc {

namespace detail {

namespace {

// How often a pause looks at the process clock.
constexpr std::uint32_t PauseSliceMs = 10;

} // namespace

// The value is stored before the release, so the woken waiter finds the result that woke it. One
// Set lets one wait through, which is why the worker never has more than one request open.
void Signal::Set(bool value)
{
    std::lock_guard guard(m_Lock);
    m_Value = value;
    m_Semaphore.Release();
}

void Signal::Wait()
{
    m_Semaphore.Wait();
}

// True means that the full time passed, false that the signal was released before. The time is
// checked after each slice, so the pause can run over by about one slice.
bool Signal::TimedWait(std::uint32_t ms)
{
    const std::uint32_t start = Platform::Clock().TickMs();
    for (;;) {
        if (m_Semaphore.WaitFor(PauseSliceMs)) {
            return false;
        }
        if (Platform::Clock().TickMs() - start >= ms) {
            return true;
        }
    }
}

// Wakes a worker whose answer may never come. m_Value keeps its last content, so ReadChunked and
// SyncSubscription::Run look at the abort flag as well as at the value.
void Signal::Abort()
{
    std::lock_guard guard(m_Lock);
    m_Aborted = true;
    m_Semaphore.Release();
}

bool Signal::IsAborted() const
{
    std::lock_guard guard(m_Lock);
    return m_Aborted;
}

bool Signal::GetValue() const
{
    std::lock_guard guard(m_Lock);
    return m_Value;
}

} // namespace detail

namespace {

// Runs on the GUI thread: the read is requested there, its completion releases the worker.
void PostRead(Tiller::Utility::TaskQueueAbs& queue, const kc::CommunicationProxyWeak& weak,
              kc::Core::DataList list, const std::shared_ptr<detail::Signal>& signal)
{
    queue.Post([weak, list = std::move(list), signal] {
        const kc::CommunicationProxy proxy = weak.Lock();
        // No completion will come from a communication that is gone. Without the abort the worker
        // would stay in Wait, which has no time limit.
        if (!proxy) {
            signal->Abort();
            return;
        }
        proxy.PriorityReadAsync(list, [signal](bool success) { signal->Set(success); });
    });
}

} // namespace

bool StartupReadEntry::Read(const std::shared_ptr<detail::Signal>& signal,
                            Tiller::Utility::TaskQueueAbs& queue)
{
    const kc::CommunicationProxy communication = proxy.Lock();
    // Having nothing to read counts as done, so it does not hold up the end of the worker. A
    // communication that is disabled now is not read later by this worker, even if it is enabled
    // in the meantime.
    if (!communication || pending.empty() || !communication.isCommunicationEnabled()) {
        done = true;
        return true;
    }
    if (signal->IsAborted()) {
        done = signal->GetValue();
        return done;
    }
    // The completion gives one flag for the whole list, so a failure does not tell which tags
    // caused it. The next attempt therefore splits the list to let the readable parts through; a
    // list of at most ChunkSize is always requested whole.
    if (!wholeListTried || pending.size() <= ChunkSize) {
        wholeListTried = true;
        done = ReadOnce(signal, queue);
    } else {
        done = ReadChunked(signal, queue);
    }
    return done;
}

bool StartupReadEntry::ReadOnce(const std::shared_ptr<detail::Signal>& signal,
                                Tiller::Utility::TaskQueueAbs& queue)
{
    PostRead(queue, proxy, pending, signal);
    signal->Wait();
    return signal->GetValue();
}

bool StartupReadEntry::ReadChunked(const std::shared_ptr<detail::Signal>& signal,
                                   Tiller::Utility::TaskQueueAbs& queue)
{
    std::size_t position = 0;
    // Each success restarts at the front, so chunks that failed before get another chance;
    // failures only move on, which ends the loop. With chunks A, B and C where only A fails: A
    // fails, B is read and erased, A fails again, C is read and erased, A fails a third time and
    // the end is reached. A stays in pending for the next pass and the result is false.
    while (position < pending.size()) {
        const std::size_t length = std::min(ChunkSize, pending.size() - position);
        if (signal->IsAborted()) {
            return signal->GetValue();
        }
        const auto first = pending.begin() + static_cast<std::ptrdiff_t>(position);
        PostRead(queue, proxy,
                 kc::Core::DataList(first, first + static_cast<std::ptrdiff_t>(length)), signal);
        signal->Wait();
        if (signal->GetValue() && !signal->IsAborted()) {
            pending.erase(first, first + static_cast<std::ptrdiff_t>(length));
            position = 0;
        } else {
            position += length;
        }
    }
    return pending.empty();
}

bool SyncSubscription::Run(const std::shared_ptr<detail::Signal>& signal)
{
    if (signal->IsAborted()) {
        done = false;
        return false;
    }
    syncer->Sync(index, [signal](bool success) { signal->Set(success); });
    signal->Wait();
    done = signal->GetValue() && !signal->IsAborted();
    return done;
}

bool StartupCollector::CollectForSeveral(const TagRegistrationPlan& plan,
                                         const std::vector<std::uint8_t>& masks)
{
    return Collect(plan, masks, true);
}

bool StartupCollector::CollectForOne(const TagRegistrationPlan& plan,
                                     const std::vector<std::uint8_t>& masks)
{
    return Collect(plan, masks, false);
}

bool StartupCollector::Collect(const TagRegistrationPlan& plan,
                               const std::vector<std::uint8_t>& masks, bool several)
{
    // TagRegistrar appends one mask per tag of the plan. With any other count the masks could not
    // be matched to the tags, so nothing is collected.
    if (masks.size() != plan.TagCount()) {
        return false;
    }
    // The registration's order: simple tags, arrays, structures, each map in its own order.
    auto mask = masks.begin();
    for (const auto& [row, record] : plan.Simple()) {
        if (*mask != 0) {
            CollectEntry(*mask, record, several);
        }
        // Moves on for unregistered tags too, or each later tag would get the mask of its
        // neighbour.
        ++mask;
    }
    for (const auto& [row, entry] : plan.Arrays()) {
        if (*mask != 0) {
            for (const PlanRecord& record : entry.records) {
                CollectEntry(*mask, record, several);
            }
        }
        ++mask;
    }
    for (const auto& [row, entry] : plan.Structures()) {
        if (*mask != 0) {
            for (const PlanRecord& record : entry.records) {
                // A begin-substructure entry has no value of its own.
                if (record.element.NameId(record.firstCommunication) != NoIndex) {
                    CollectEntry(*mask, record, several);
                }
            }
        }
        ++mask;
    }
    return true;
}

void StartupCollector::CollectEntry(std::uint8_t mask, const PlanRecord& record, bool several)
{
    const std::uint8_t master = record.firstCommunication;
    DataModel::DataAbs* data = record.GetData();
    if (data == nullptr) {
        return;
    }
    // A value is read from its master alone, and only if the master accepted the tag and is
    // enabled. The start-up commands must therefore have been sent before collecting.
    if ((record.startupFlags & StartupFlag::ReadAtStartup) != 0 && master < 8 &&
        ((mask >> master) & 1u) != 0 && m_Table.GetCommunication(master).isCommunicationEnabled()) {
        m_Entries.at(master).pending.push_back(data);
    }
    if (!several || (record.startupFlags & StartupFlag::KeepInStep) == 0) {
        return;
    }
    // Each other communication that accepted the tag is to follow the master: with mask 6 and
    // master 1 only communication 2 is added, since bit 0 is clear and 1 is the master itself.
    for (std::uint8_t j = 0; j < m_Table.GetNumCommunications(); ++j) {
        if (j != master && ((mask >> j) & 1u) != 0) {
            m_Syncer.AddSyncData(j, data, master);
        }
    }
}

StartupWorker::StartupWorker(std::vector<StartupReadEntry> reads,
                             std::vector<SyncSubscription> syncs, Runtime& runtime,
                             std::shared_ptr<detail::Signal> signal,
                             Tiller::Utility::TaskQueueAbs& queue)
    : m_Reads(std::move(reads)), m_Syncs(std::move(syncs)), m_Runtime(runtime),
      m_Signal(std::move(signal)), m_Queue(queue)
{}

void StartupWorker::Run()
{
    if (RunPass()) {
        return;
    }
    for (;;) {
        // The pause grows tenfold up to the limit: were the first 100 ms and the longest 5000 ms,
        // the pauses would be 100, 1000, 5000, 5000 and so on. A release during the pause ends the
        // worker.
        m_Pause = m_Pause == 0 ? FirstPauseMs : std::min(m_Pause * 10, LongestPauseMs);
        if (m_Signal->IsAborted() || !m_Signal->TimedWait(m_Pause)) {
            return;
        }
        if (RunPass()) {
            return;
        }
    }
}

bool StartupWorker::RunPass()
{
    if (m_Reads.size() != m_Syncs.size()) {
        throw std::logic_error("Reader and slave syncer have not the same dimension");
    }
    return ProcessCommunications() == m_Reads.size();
}

std::size_t StartupWorker::ProcessCommunications()
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_Reads.size(); ++i) {
        if (m_Signal->IsAborted()) {
            break;
        }
        // The sync waits for the read of the same communication, so that slaves are not given
        // values the master has not delivered yet. A failure skips only this index until the next
        // pass; finished steps are not repeated but still count, so the count can reach the full
        // size.
        if (!m_Reads[i].done && !m_Reads[i].Read(m_Signal, m_Queue)) {
            continue;
        }
        if (!m_Syncs[i].done && !m_Syncs[i].Run(m_Signal)) {
            continue;
        }
        if (!m_Signal->IsAborted()) {
            // Mirrored into status word 6: the PLC sees which communications are in step.
            try {
                if (Tag::Value* value =
                        m_Runtime.GetSystemValue(112 + static_cast<std::uint32_t>(i))) {
                    value->Set(std::uint32_t{1});
                }
            } catch (const std::logic_error&) {
                // A project without that system value.
            }
        }
        ++count;
    }
    return count;
}

// The worker's thread and the signal that stops it; shared by the starter and its stop hook.
struct CommunicationsStarter::WorkerHandle
{
    std::mutex lock;
    std::shared_ptr<detail::Signal> signal;
    std::unique_ptr<Platform::Thread> thread;

    void Stop()
    {
        std::unique_ptr<Platform::Thread> stopping;
        {
            std::lock_guard guard(lock);
            if (signal) {
                signal->Abort();
            }
            // The thread is taken out under the lock and joined outside it. A later Stop finds no
            // thread and merely aborts again, so the hook, Stop and the destructor may follow each
            // other in any order.
            stopping = std::move(thread);
        }
        if (stopping && !stopping->Join()) {
            throw Tiller::Utility::SystemError(static_cast<std::uint32_t>(EDEADLK));
        }
    }
};

CommunicationsStarter::CommunicationsStarter(const CommunicationTable& table,
                                             const TagRegistrationPlan& plan,
                                             const std::vector<std::uint8_t>& masks,
                                             Options options)
    : m_Table(table), m_Plan(plan), m_Masks(masks), m_Options(std::move(options)),
      m_Worker(std::make_shared<WorkerHandle>())
{}

// The worker reads the runtime and the task queue: it never outlives the loaded project.
CommunicationsStarter::~CommunicationsStarter()
{
    try {
        m_Worker->Stop();
    } catch (const std::exception&) {
    }
}

void CommunicationsStarter::Start()
{
    // Must come first: the collector and the reads both ask whether a communication is enabled,
    // and these commands decide that.
    if (m_Options.startupCommands) {
        m_Options.startupCommands(m_Table);
    } else {
        CommunicationStartup(m_Table).Run();
    }
    const std::uint8_t count = m_Table.GetNumCommunications();
    std::vector<StartupReadEntry> reads(count);
    for (std::uint8_t i = 0; i < count; ++i) {
        reads[i].proxy = kc::CommunicationProxyWeak(m_Table.GetCommunication(i));
    }
    kc::Feature::detail::SlaveSyncer& syncer = m_Options.syncer != nullptr
                                                   ? *m_Options.syncer
                                                   : Tag::PlcAccess::Instance().GetSlaveSyncer();
    // The collector fills reads by reference, so it has to finish before the list is moved into
    // the worker.
    StartupCollector collector(m_Table, reads, syncer);
    const bool collected = count >= 2 ? collector.CollectForSeveral(m_Plan, m_Masks)
                                      : collector.CollectForOne(m_Plan, m_Masks);
    if (!collected) {
        SystemMessage::PostError(CollectError);
    }
    // Whatever starts a sync (the worker, or later the special function), its runs end before
    // the communications go.
    std::shared_ptr<WorkerHandle> worker = m_Worker;
    // The hook shares the handle, so it works even after the starter is destroyed; the syncer is
    // held by reference and must live until the hook has run. The worker stops first because it
    // may still be inside a sync.
    Tiller::Utility::ShutdownHooks::Instance().Add([worker, &syncer] {
        worker->Stop();
        syncer.Shutdown();
    });
    if (m_Table.GetRuntime().IsCommOff()) {
        return;
    }
    std::vector<SyncSubscription> syncs(count);
    for (std::uint8_t i = 0; i < count; ++i) {
        syncs[i] = {i, &syncer, false};
    }
    auto signal = std::make_shared<detail::Signal>();
    Tiller::Utility::TaskQueueAbs& queue =
        m_Options.queue != nullptr ? *m_Options.queue : Tiller::Utility::TaskQueue::Instance();
    auto run = std::make_shared<StartupWorker>(std::move(reads), std::move(syncs),
                                               m_Table.GetRuntime(), signal, queue);
    // Held until both members are set, so that a Stop from another thread cannot find the signal
    // without its thread.
    std::lock_guard guard(worker->lock);
    worker->signal = signal;
    worker->thread = Platform::Thread::Start([run] {
        // An exception leaving the thread function could end the process. The inconsistent
        // dimensions thrown by RunPass also end here, as a log entry.
        try {
            run->Run();
        } catch (const std::exception& error) {
            HALYARD_LOG(kc::Logger::Log::Error, "Comm")
                << "start-up read stopped: " << error.what() << std::endl;
        }
    });
    if (!worker->thread) {
        throw Tiller::Utility::SystemError(static_cast<std::uint32_t>(EAGAIN));
    }
}

void CommunicationsStarter::Stop()
{
    m_Worker->Stop();
}

} // namespace Plc
