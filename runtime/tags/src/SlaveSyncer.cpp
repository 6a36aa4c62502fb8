#include <tags/SlaveSyncer.h>

#include <platform/Semaphore.h>
#include <platform/Thread.h>

#include <stdexcept>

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

} // namespace

// One sync run: copies of the slave's proxies and lists, taken when the run was requested.
struct SlaveSyncer::Run
{
    kc::CommunicationProxy own;
    std::array<Master, Size> masters;
    Completion completion;
    std::shared_ptr<std::atomic<bool>> cancelled;

    void Execute() const
    {
        const bool result = ReadAndWrite();
        if (completion) {
            completion(result);
        }
    }

    bool ReadAndWrite() const
    {
        auto collector = std::make_shared<Collector>();
        int requests = 0;
        std::vector<unsigned> read;
        for (unsigned k = 0; k < Size; ++k) {
            const Master& master = masters[k];
            if (!master.proxy || master.list.empty() || !master.proxy.isCommunicationEnabled()) {
                continue;
            }
            ++requests;
            read.push_back(k);
            // The communication calls the completion exactly once, also for a refused request.
            master.proxy.PriorityReadAsync(master.list, [collector](bool success) {
                if (success) {
                    ++collector->succeeded;
                }
                collector->semaphore.Release();
            });
        }
        for (int received = 0; received < requests;) {
            if (collector->semaphore.WaitFor(CancelPollMs)) {
                ++received;
            } else if (cancelled->load()) {
                return false;
            }
        }
        if (collector->succeeded.load() != requests || cancelled->load()) {
            return false;
        }
        kc::Core::DataList joined;
        for (const unsigned k : read) {
            joined.insert(joined.end(), masters[k].list.begin(), masters[k].list.end());
        }
        // Nothing was read, so nothing is known to copy.
        if (joined.empty()) {
            return true;
        }
        return own && own.PriorityWriteSync(joined);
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
