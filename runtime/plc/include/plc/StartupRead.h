// What happens once the communications are up: the start-up commands, the first read of the tags
// that ask for it, and the copying of shared tags from their master to the slave communications,
// retried with a growing pause until every communication is done.
#pragma once

#include <plc/TagRegistrationPlan.h>

#include <manager/CommunicationProxy.h>
#include <manager/CoreTypes.h>

#include <platform/Semaphore.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kc::Feature::detail {
class SlaveSyncer;
}
namespace Tiller::Utility {
class TaskQueueAbs;
}
namespace Platform {
class Thread;
}
class Runtime;

namespace Plc {

class CommunicationTable;

namespace detail {

// Shared by the worker and every request it starts: the last result and a wake-up.
class Signal
{
public:
    Signal() : m_Semaphore(0, MaxCount) {}
    // Wakes anyone still waiting.
    ~Signal() { m_Semaphore.Release(MaxCount); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Set(bool value);
    void Wait();
    // True only when the time ran out on the process clock (a test's clock decides when).
    bool TimedWait(std::uint32_t ms);
    void Abort();
    bool IsAborted() const;
    bool GetValue() const;

private:
    static constexpr std::uint32_t MaxCount = 256;

    mutable std::mutex m_Lock;
    Platform::Semaphore m_Semaphore;
    bool m_Value = false;
    bool m_Aborted = false;
};

} // namespace detail

// The tags of one communication to read once at start-up.
struct StartupReadEntry
{
    static constexpr std::size_t ChunkSize = 100;

    kc::CommunicationProxyWeak proxy;
    kc::Core::DataList pending;
    bool done = false;
    // The first pass reads the whole list in one request: the communication groups it into
    // blocks of neighbouring addresses, each address read once. Chunks of the list (in the order
    // of the registration, not of the addresses) would share blocks and read their addresses
    // twice, so they only serve the passes after a failure, which keep what was read.
    bool wholeListTried = false;

    bool Read(const std::shared_ptr<detail::Signal>& signal, Tiller::Utility::TaskQueueAbs& queue);
    bool ReadOnce(const std::shared_ptr<detail::Signal>& signal,
                  Tiller::Utility::TaskQueueAbs& queue);
    // Chunks of at most 100 objects; a chunk read leaves pending at once and the walk starts
    // over, a failed one stays for the next pass.
    bool ReadChunked(const std::shared_ptr<detail::Signal>& signal,
                     Tiller::Utility::TaskQueueAbs& queue);
};

// The start-up sync of one slave communication.
struct SyncSubscription
{
    std::uint8_t index = 0;
    kc::Feature::detail::SlaveSyncer* syncer = nullptr;
    bool done = false;

    bool Run(const std::shared_ptr<detail::Signal>& signal);
};

// Fills the start-up read lists and the slave syncer from the registration masks.
class StartupCollector
{
public:
    StartupCollector(const CommunicationTable& table, std::vector<StartupReadEntry>& entries,
                     kc::Feature::detail::SlaveSyncer& syncer)
        : m_Table(table), m_Entries(entries), m_Syncer(syncer)
    {}

    // False, nothing collected, when the masks do not match the plan's tags one to one.
    bool CollectForSeveral(const TagRegistrationPlan& plan, const std::vector<std::uint8_t>& masks);
    bool CollectForOne(const TagRegistrationPlan& plan, const std::vector<std::uint8_t>& masks);

private:
    bool Collect(const TagRegistrationPlan& plan, const std::vector<std::uint8_t>& masks,
                 bool several);
    void CollectEntry(std::uint8_t mask, const PlanRecord& record, bool several);

    const CommunicationTable& m_Table;
    std::vector<StartupReadEntry>& m_Entries;
    kc::Feature::detail::SlaveSyncer& m_Syncer;
};

class StartupWorker
{
public:
    static constexpr std::uint32_t FirstPauseMs = 100;
    static constexpr std::uint32_t LongestPauseMs = 10000;

    StartupWorker(std::vector<StartupReadEntry> reads, std::vector<SyncSubscription> syncs,
                  Runtime& runtime, std::shared_ptr<detail::Signal> signal,
                  Tiller::Utility::TaskQueueAbs& queue);

    // Passes until every communication is done, the signal is aborted or released in a pause.
    void Run();
    bool RunPass();
    std::size_t ProcessCommunications();

private:
    std::vector<StartupReadEntry> m_Reads;
    std::vector<SyncSubscription> m_Syncs;
    Runtime& m_Runtime;
    std::shared_ptr<detail::Signal> m_Signal;
    Tiller::Utility::TaskQueueAbs& m_Queue;
    std::uint32_t m_Pause = 0;
};

class CommunicationsStarter
{
public:
    using StartupCommands = std::function<void(const CommunicationTable&)>;
    static constexpr const char* CollectError =
        "Internal error: read at startup and/or slave syncer subscription failed";

    struct Options
    {
        // In place of the start-up commands of every communication (CommunicationStartup).
        StartupCommands startupCommands;
        // Where the reads run: the process's task queue when null.
        Tiller::Utility::TaskQueueAbs* queue = nullptr;
        // The tag layer's when null.
        kc::Feature::detail::SlaveSyncer* syncer = nullptr;
    };

    CommunicationsStarter(const CommunicationTable& table, const TagRegistrationPlan& plan,
                          const std::vector<std::uint8_t>& masks, Options options);
    CommunicationsStarter(const CommunicationTable& table, const TagRegistrationPlan& plan,
                          const std::vector<std::uint8_t>& masks)
        : CommunicationsStarter(table, plan, masks, Options())
    {}
    // Stops and joins the worker.
    virtual ~CommunicationsStarter();

    // Once per load. Adds a stop hook that stops the worker (it joins it) and then the slave
    // syncer's runs; the tag module runs it before the communications go. Throws
    // Tiller::Utility::SystemError when the worker cannot be started.
    virtual void Start();

    // Stops and joins the worker at once; the stop hook then has nothing left to do.
    void Stop();

private:
    struct WorkerHandle;

    const CommunicationTable& m_Table;
    const TagRegistrationPlan& m_Plan;
    const std::vector<std::uint8_t>& m_Masks;
    Options m_Options;
    std::shared_ptr<WorkerHandle> m_Worker;
};

// The web-server process: its communications are the daemon's, which has read them.
class CommunicationsStarterNull final : public CommunicationsStarter
{
public:
    using CommunicationsStarter::CommunicationsStarter;
    void Start() override {}
};

} // namespace Plc
