#include <tags/SlaveSyncer.h>

#include <core/scheduler/PlcValueThread.h>
#include <datamodel/ChangeObserverAbs.h>
#include <datamodel/Data.h>
#include <datamodel/Duration.h>
#include <datamodel/String.h>
#include <datamodel/VisitorAbs.h>
#include <platform/Semaphore.h>
#include <platform/Thread.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

namespace kc::Feature::detail {

namespace {

// How often a run waiting for its reads looks whether it was cancelled.
constexpr std::uint32_t CancelPollMs = 20;

// What the reads of one run report; shared with the completions, which may still arrive after
// a cancelled run gave up waiting.
struct Collector
{
    Platform::Semaphore semaphore{0, 256};
    std::atomic<int> succeeded{0};
};

// The value a data object held when it was taken, to put it back and to compare with.
class ValueSnapshot final : public DataModel::VisitorAbs
{
public:
    explicit ValueSnapshot(const DataModel::DataAbs& data) { data.Accept(*this); }

    bool Holds() const { return !m_Holds || m_Holds(); }
    void Restore() const
    {
        if (m_Restore) {
            m_Restore();
        }
    }

    void Visit(const DataModel::Data<std::vector<unsigned short>>& data) override { Take(data); }
    void Visit(const DataModel::Data<DataModel::Duration>& data) override { Take(data); }
    void Visit(const DataModel::Data<DataModel::String>& data) override { Take(data); }
    void Visit(const DataModel::Data<double>& data) override { Take(data); }
    void Visit(const DataModel::Data<float>& data) override { Take(data); }
    void Visit(const DataModel::Data<std::int64_t>& data) override { Take(data); }
    void Visit(const DataModel::Data<int>& data) override { Take(data); }
    void Visit(const DataModel::Data<short>& data) override { Take(data); }
    void Visit(const DataModel::Data<signed char>& data) override { Take(data); }
    void Visit(const DataModel::Data<std::uint64_t>& data) override { Take(data); }
    void Visit(const DataModel::Data<unsigned int>& data) override { Take(data); }
    void Visit(const DataModel::Data<unsigned short>& data) override { Take(data); }
    void Visit(const DataModel::Data<unsigned char>& data) override { Take(data); }
    void Visit(const DataModel::Data<bool>& data) override { Take(data); }
    void Visit(DataModel::Data<std::vector<unsigned short>>&) override {}
    void Visit(DataModel::Data<DataModel::Duration>&) override {}
    void Visit(DataModel::Data<DataModel::String>&) override {}
    void Visit(DataModel::Data<double>&) override {}
    void Visit(DataModel::Data<float>&) override {}
    void Visit(DataModel::Data<std::int64_t>&) override {}
    void Visit(DataModel::Data<int>&) override {}
    void Visit(DataModel::Data<short>&) override {}
    void Visit(DataModel::Data<signed char>&) override {}
    void Visit(DataModel::Data<std::uint64_t>&) override {}
    void Visit(DataModel::Data<unsigned int>&) override {}
    void Visit(DataModel::Data<unsigned short>&) override {}
    void Visit(DataModel::Data<unsigned char>&) override {}
    void Visit(DataModel::Data<bool>&) override {}

private:
    template <class T> void Take(const DataModel::Data<T>& data)
    {
        // The run only reads the object here; putting the value back is a store like a read's.
        auto* target = const_cast<DataModel::Data<T>*>(&data);
        T value = data.GetValue();
        m_Holds = [target, value] {
            return DataModel::detail::SameContent(target->GetValue(), value);
        };
        m_Restore = [target, value] { target->SetValue(value); };
    }

    std::function<bool()> m_Holds;
    std::function<void()> m_Restore;
};

std::vector<ValueSnapshot> TakeSnapshots(const kc::Core::DataList& list)
{
    std::vector<ValueSnapshot> snapshots;
    snapshots.reserve(list.size());
    for (const DataModel::DataAbs* data : list) {
        snapshots.emplace_back(*data);
    }
    return snapshots;
}

bool AllHold(const std::vector<ValueSnapshot>& snapshots)
{
    return std::all_of(snapshots.begin(), snapshots.end(),
                       [](const ValueSnapshot& snapshot) { return snapshot.Holds(); });
}

// Remembers which thread stored last into each watched object, while it lives.
class StoreWatchers
{
public:
    explicit StoreWatchers(const kc::Core::DataList& list)
    {
        for (DataModel::DataAbs* data : list) {
            if (m_Watchers.find(data) == m_Watchers.end()) {
                auto watcher = std::make_shared<Watcher>();
                data->AttachObserver(watcher);
                m_Watchers.emplace(data, std::move(watcher));
            }
        }
    }
    ~StoreWatchers()
    {
        for (const auto& [data, watcher] : m_Watchers) {
            data->DetachObserver(watcher.get());
        }
    }
    StoreWatchers(const StoreWatchers&) = delete;
    StoreWatchers& operator=(const StoreWatchers&) = delete;

    // True when no other thread than the given one changed any of the objects since they were
    // last changed by it (or since the watch began).
    bool LastStoredBy(const kc::Core::DataList& list, Platform::ThreadId thread) const
    {
        return std::all_of(list.begin(), list.end(), [&](DataModel::DataAbs* data) {
            const auto it = m_Watchers.find(data);
            const Platform::ThreadId last = it->second->last.load();
            return last == 0 || last == thread;
        });
    }

private:
    struct Watcher final : DataModel::ChangeObserverAbs
    {
        std::atomic<Platform::ThreadId> last{0};
        void OnChanged(DataModel::DataAbs&) override { last = Platform::CurrentThreadId(); }
    };
    std::map<DataModel::DataAbs*, std::shared_ptr<Watcher>> m_Watchers;
};

// How often a run copies the masters' values again when the slave, read back, does not hold
// them: its own cyclic reads store into the same objects and may have slipped in between.
constexpr int SyncAttempts = 3;
// How long the slave's thread waits in the read before the write for the write to be queued.
constexpr std::uint32_t WriteQueuedWaitMs = 1000;

} // namespace

// One sync run: copies of the slave's proxies and lists, taken when the run was requested.
struct SlaveSyncer::Run
{
    kc::CommunicationProxy own;
    std::array<Master, Size> masters;
    Completion completion;
    std::shared_ptr<std::atomic<bool>> cancelled;
    kc::Core::DataList joined;

    void Execute()
    {
        // What this thread stores (the masters' values put back) is no operator's change: it
        // must not go out to any PLC as an implicit write.
        kc::Scheduler::PlcValueScope plcValues;
        const bool result = ReadAndWrite();
        if (completion) {
            completion(result);
        }
    }

    // Reads each list from its proxy at once and waits for all answers; false when one failed
    // or the run was cancelled. A successful answer's completion runs onAnswer (list index) on
    // the communication's thread, right after the read stored its values.
    bool ReadAll(const std::vector<std::pair<kc::CommunicationProxy, kc::Core::DataList>>& reads,
                 const std::function<void(std::size_t)>& onAnswer = {}) const
    {
        auto collector = std::make_shared<Collector>();
        for (std::size_t i = 0; i < reads.size(); ++i) {
            // The communication calls the completion exactly once, also for a refused request.
            reads[i].first.PriorityReadAsync(reads[i].second, [collector, onAnswer, i](bool ok) {
                if (ok) {
                    if (onAnswer) {
                        onAnswer(i);
                    }
                    ++collector->succeeded;
                }
                collector->semaphore.Release();
            });
        }
        const int requests = static_cast<int>(reads.size());
        for (int received = 0; received < requests;) {
            if (collector->semaphore.WaitFor(CancelPollMs)) {
                ++received;
            } else if (cancelled->load()) {
                return false;
            }
        }
        return collector->succeeded.load() == requests && !cancelled->load();
    }

    // The slave's thread serves its queued requests before its next cyclic read: a read whose
    // completion, on that thread, puts the masters' values back once the write stands queued
    // behind it leaves no room for a cyclic read to store the slave's old values before the
    // write takes them.
    bool WriteToSlave(const std::vector<ValueSnapshot>& values) const
    {
        struct Handover
        {
            Platform::Semaphore writeQueued{0, 1};
            Platform::Semaphore done{0, 1};
            std::atomic<bool> written{false};
            std::vector<ValueSnapshot> values;
            Platform::ThreadId run = Platform::CurrentThreadId();
        };
        auto handover = std::make_shared<Handover>();
        handover->values = values;
        own.PriorityReadAsync(joined, [handover](bool) {
            // Bounded: the slave's thread never waits long for this run. A communication that
            // answers at once, on the run's own thread, has nothing queued to wait for.
            if (Platform::CurrentThreadId() != handover->run) {
                handover->writeQueued.WaitFor(WriteQueuedWaitMs);
            }
            for (const ValueSnapshot& value : handover->values) {
                value.Restore();
            }
        });
        const bool posted = own.PriorityWriteAsync(joined, [handover](bool success) {
            handover->written = success;
            handover->done.Release();
        });
        handover->writeQueued.Release();
        if (!posted) {
            return false;
        }
        while (!handover->done.WaitFor(CancelPollMs)) {
            if (cancelled->load()) {
                return false;
            }
        }
        return handover->written.load();
    }

    // The slave gets the values just read from the masters. The slave reads the same objects
    // cyclically, so its old value may land in them at any time: each master's values are taken
    // on the master's own thread right after its read, and taken again when another thread has
    // stored into one of them since; they are put back just before the write, and the slave is
    // read back to see that it holds them, else the copy is made again.
    bool ReadAndWrite()
    {
        std::vector<std::pair<kc::CommunicationProxy, kc::Core::DataList>> reads;
        joined.clear();
        for (const Master& master : masters) {
            if (!master.proxy || master.list.empty() || !master.proxy.isCommunicationEnabled()) {
                continue;
            }
            reads.emplace_back(master.proxy, master.list);
            joined.insert(joined.end(), master.list.begin(), master.list.end());
        }
        // Nothing is read, so nothing is known to copy.
        if (joined.empty()) {
            return ReadAll(reads);
        }
        const auto watchers = std::make_shared<StoreWatchers>(joined);
        bool written = false;
        for (int attempt = 0; attempt < SyncAttempts; ++attempt) {
            // Shared with the completions, which may still come after a cancelled run gave up.
            struct Taken
            {
                std::mutex lock;
                std::vector<std::vector<ValueSnapshot>> values;
                std::atomic<bool> disturbed{false};
            };
            auto taken = std::make_shared<Taken>();
            taken->values.resize(reads.size());
            // Weak: the watch ends with the run, also when an answer comes after it gave up.
            const std::weak_ptr<StoreWatchers> watched = watchers;
            // Only the lists: a proxy held by a completion that its communication keeps would
            // keep that communication alive.
            std::vector<kc::Core::DataList> lists;
            for (const auto& read : reads) {
                lists.push_back(read.second);
            }
            const bool read = ReadAll(reads, [taken, watched, lists](std::size_t i) {
                const std::shared_ptr<StoreWatchers> watching = watched.lock();
                if (!watching) {
                    return;
                }
                const Platform::ThreadId self = Platform::CurrentThreadId();
                std::vector<ValueSnapshot> values = TakeSnapshots(lists[i]);
                if (!watching->LastStoredBy(lists[i], self)) {
                    taken->disturbed = true;
                }
                const std::lock_guard lock(taken->lock);
                taken->values[i] = std::move(values);
            });
            if (!read) {
                return false;
            }
            if (taken->disturbed.load()) {
                continue;
            }
            std::vector<ValueSnapshot> values;
            for (auto& list : taken->values) {
                std::move(list.begin(), list.end(), std::back_inserter(values));
            }
            written = own && WriteToSlave(values);
            if (!written) {
                return false;
            }
            // A slave that cannot be read back keeps what was written.
            if (!ReadAll({{own, joined}}) || AllHold(values)) {
                return true;
            }
        }
        // A master whose values keep changing: the last copy stands.
        return written;
    }
};

SlaveSyncer::SlaveSyncer(ProxySource source)
    : m_Source(std::move(source)), m_Cancelled(std::make_shared<std::atomic<bool>>(false))
{
    for (unsigned j = 0; j < Size; ++j) {
        m_Slaves[j].index = j;
    }
}

SlaveSyncer::~SlaveSyncer()
{
    Shutdown();
}

void SlaveSyncer::CheckIndex(unsigned index)
{
    if (index >= Size) {
        throw std::out_of_range("array<>: index out of range");
    }
}

void SlaveSyncer::AddSyncData(unsigned slave, DataModel::DataAbs* data, unsigned master)
{
    CheckIndex(slave);
    CheckIndex(master);
    std::lock_guard guard(m_Lock);
    m_Slaves[slave].masters[master].list.push_back(data);
}

bool SlaveSyncer::HasNothingToSync(unsigned slave) const
{
    CheckIndex(slave);
    std::lock_guard guard(m_Lock);
    for (const Master& master : m_Slaves[slave].masters) {
        if (!master.list.empty()) {
            return false;
        }
    }
    return true;
}

kc::CommunicationProxy SlaveSyncer::Lookup(std::uint8_t index) const
{
    try {
        return m_Source ? m_Source(index) : kc::CommunicationProxy();
    } catch (const std::exception&) {
        // An index the project does not have.
        return kc::CommunicationProxy();
    }
}

void SlaveSyncer::RefreshProxies(Slave& slave)
{
    for (unsigned k = 0; k < Size; ++k) {
        slave.masters[k].proxy = Lookup(static_cast<std::uint8_t>(k));
    }
    slave.own = Lookup(static_cast<std::uint8_t>(slave.index));
}

bool SlaveSyncer::Sync(unsigned slave, const Completion& completion)
{
    CheckIndex(slave);
    if (HasNothingToSync(slave)) {
        if (completion) {
            completion(true);
        }
        return true;
    }
    auto run = std::make_shared<Run>();
    {
        std::lock_guard guard(m_Lock);
        Slave& entry = m_Slaves[slave];
        RefreshProxies(entry);
        run->own = entry.own;
        run->masters = entry.masters;
    }
    // A disabled slave, like one without shared tags, counts as synced.
    if (!run->own.isCommunicationEnabled()) {
        if (completion) {
            completion(true);
        }
        return true;
    }
    run->completion = completion;
    run->cancelled = m_Cancelled;
    ReapEndedRuns();
    std::unique_ptr<Platform::Thread> thread = Platform::Thread::Start([run] { run->Execute(); });
    if (!thread) {
        if (completion) {
            completion(false);
        }
        return false;
    }
    std::lock_guard guard(m_Lock);
    m_Runs.push_back(std::move(thread));
    return true;
}

void SlaveSyncer::ReapEndedRuns()
{
    std::vector<std::unique_ptr<Platform::Thread>> ended;
    {
        std::lock_guard guard(m_Lock);
        for (auto it = m_Runs.begin(); it != m_Runs.end();) {
            if ((*it)->HasEnded()) {
                ended.push_back(std::move(*it));
                it = m_Runs.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& thread : ended) {
        thread->Join();
    }
}

std::size_t SlaveSyncer::GetRunCount() const
{
    std::lock_guard guard(m_Lock);
    return m_Runs.size();
}

void SlaveSyncer::Shutdown()
{
    std::vector<std::unique_ptr<Platform::Thread>> runs;
    {
        std::lock_guard guard(m_Lock);
        m_Cancelled->store(true);
        runs.swap(m_Runs);
    }
    for (auto& thread : runs) {
        thread->Join();
    }
    std::lock_guard guard(m_Lock);
    for (Slave& slave : m_Slaves) {
        for (Master& master : slave.masters) {
            master.proxy = kc::CommunicationProxy();
            master.list.clear();
        }
        slave.own = kc::CommunicationProxy();
    }
    // A later load fills the lists anew and its runs start uncancelled.
    m_Cancelled = std::make_shared<std::atomic<bool>>(false);
}

} // namespace kc::Feature::detail
