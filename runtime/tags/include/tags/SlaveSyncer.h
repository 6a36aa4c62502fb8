// Copies the values of tags that several communications serve from their master communication
// to the slaves: per slave the data objects to take from each master, and one sync run per
// request on a thread of its own.
#pragma once

#include <manager/CommunicationProxy.h>
#include <manager/CoreTypes.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class Thread;
}

namespace kc::Feature::detail {

class SlaveSyncer
{
public:
    static constexpr unsigned Size = 8;
    using Completion = std::function<void(bool)>;
    // The communication of a communication index (through the manager number the creation
    // recorded for it); empty when there is none.
    using ProxySource = std::function<kc::CommunicationProxy(std::uint8_t index)>;

    explicit SlaveSyncer(ProxySource source);
    // Shutdown.
    ~SlaveSyncer();
    SlaveSyncer(const SlaveSyncer&) = delete;
    SlaveSyncer& operator=(const SlaveSyncer&) = delete;

    // Slave j takes d from master m. std::out_of_range "array<>: index out of range" for j or m
    // above 7. Loading thread only, before any run.
    void AddSyncData(unsigned slave, DataModel::DataAbs* data, unsigned master);
    bool HasNothingToSync(unsigned slave) const;

    // One sync run of the slave: the masters that are enabled and have entries are read, and only
    // when every read succeeded their objects (master 0 first) are written to the slave in one
    // synchronous write. Objects of masters that were not read are never written. Without
    // entries, or with a slave that is not enabled, the completion runs at once with true and no
    // thread is made. Otherwise the completion runs on the run's thread. False (and the
    // completion with false) when the thread cannot be made. std::out_of_range for a slave above
    // 7.
    bool Sync(unsigned slave, const Completion& completion);

    // Cancels the runs (a run not yet writing completes with false and writes nothing), joins
    // every run's thread, then empties every entry. Belongs before the communications go.
    void Shutdown();
    // Runs whose thread has not been joined yet.
    std::size_t GetRunCount() const;

private:
    struct Master
    {
        kc::CommunicationProxy proxy;
        kc::Core::DataList list;
    };
    struct Slave
    {
        std::uint32_t index = 0;
        kc::CommunicationProxy own;
        std::array<Master, Size> masters;
    };
    struct Run;

    static void CheckIndex(unsigned index);
    kc::CommunicationProxy Lookup(std::uint8_t index) const;
    void RefreshProxies(Slave& slave);
    void ReapEndedRuns();

    ProxySource m_Source;
    std::array<Slave, Size> m_Slaves;
    // Guards the proxies of the entries (refreshed by every request) and the run threads.
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<Platform::Thread>> m_Runs;
    std::shared_ptr<std::atomic<bool>> m_Cancelled;
};

} // namespace kc::Feature::detail
