// The tag exchange's costs beside in-process references measured in the same run: a daemon and
// ten web-server sides, each with a value pool of its own and its own connection on loopback,
// over a project of 10,000 tags of which 2,000 are shared. A thread changes 1,000 shared values a
// second in the daemon while this thread plays the daemon's GUI thread.
//   (1) changes per second published;
//   (2) the worst delay from a change in the daemon to the value in every peer, against a local
//       observer's delivery through the task queue; aim: ratio <= 20;
//   (3) the publishing cost per change against the local observer's; aim: ratio < 5;
//   (4) the start-up read of the 2,000 shared tags against the same tags read from the local
//       pool; aim: ratio <= 10;
// and what the daemon's I/O thread costs in CPU while idle and at 1,000 changes a second.
#include "Aims.h"
#include "ProcessFigures.h"

#include <tags/AssignAndSyncWrite.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/NumericValue.h>
#include <tags/TagExchange.h>
#include <tags/ValueManagerImpl.h>
#include <tags/ValuePublishing.h>

#include <h2h/Module.h>
#include <services/TaskQueue.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace Tag;
using namespace Tag::Rpc;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t TagCount = 10000;
constexpr std::uint32_t SharedCount = 2000;
constexpr int PeerCount = 10;
constexpr int ChangesPerSecond = 1000;
constexpr int ChangeSeconds = 3;

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Every fifth tag is shared.
std::unique_ptr<ValueManagerImpl> MakePool()
{
    auto pool = std::make_unique<ValueManagerImpl>();
    pool->AddBucket(0, TagCount);
    for (std::uint32_t id = 0; id < TagCount; ++id) {
        auto* value = new NumericValueImpl<int>(0);
        value->SetFlag(Value::SyncWrite, id % (TagCount / SharedCount) == 0);
        pool->SetValue(id, Value::OwnedPtr(value));
    }
    return pool;
}

DataList AllData(ValueManager& pool)
{
    DataList data;
    for (std::uint32_t id = 0; id < TagCount; ++id) {
        data.push_back(pool.Find(id)->GetData());
    }
    return data;
}

// When each sequence number (the value a change stores) arrived.
class ArrivalLog
{
public:
    explicit ArrivalLog(std::size_t count) : m_Times(count) {}
    void Note(int sequence)
    {
        if (sequence > 0 && static_cast<std::size_t>(sequence) < m_Times.size()) {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Times[sequence] == Clock::time_point{}) {
                m_Times[sequence] = Clock::now();
            }
        }
    }
    Clock::time_point At(int sequence)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Times[sequence];
    }

private:
    std::mutex m_Lock;
    std::vector<Clock::time_point> m_Times;
};

// Notes the content a data object took, on the thread that stored it.
class ArrivalObserver final : public DataObserverAbs
{
public:
    ArrivalObserver(ArrivalLog& log, Value& value) : m_Log(log), m_Value(value) {}
    void Update(DataModel::DataAbs*) override { m_Log.Note(m_Value.AsInt32()); }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    ArrivalLog& m_Log;
    Value& m_Value;
};

// The reference: what a screen's observer does, a task for the GUI thread per change.
class LocalObserver final : public DataObserverAbs
{
public:
    LocalObserver(ArrivalLog& log, Value& value) : m_Log(log), m_Value(value) {}
    void Update(DataModel::DataAbs*) override
    {
        const int sequence = m_Value.AsInt32();
        ArrivalLog* log = &m_Log;
        Tiller::Utility::TaskQueue::Instance().Post([log, sequence] { log->Note(sequence); });
    }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    ArrivalLog& m_Log;
    Value& m_Value;
};

struct Daemon
{
    Daemon()
    {
        link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<ServiceHandlerHalyard>(server, std::make_shared<Subscriber>(mapper),
                                                    std::make_shared<AssignAndSyncWriteHalyard>(),
                                                    nullptr));
        SetUpDaemonPublishing(SharedData(AllData(*pool), *mapper), server, observer);
    }

    std::unique_ptr<ValueManagerImpl> pool = MakePool();
    ValueChangeObserver observer;
    std::shared_ptr<H2H::ModuleHalyardDaemon> link =
        std::make_shared<H2H::ModuleHalyardDaemon>(0, H2H::LinkSettings{});
    std::shared_ptr<IDMapper> mapper = std::make_shared<IDMapper>(pool.get());
    std::shared_ptr<Server> server = std::make_shared<Server>(link->GetRpcClient(), mapper);
};

struct Peer
{
    explicit Peer(Daemon& daemon) : link(Connect(daemon))
    {
        client = std::make_shared<Client>(link->GetRpcClient(), mapper);
        link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<ServiceHandlerHWS>(
                client, std::make_shared<AssignAndSyncWriteHWS>(client), nullptr));
    }

    static std::shared_ptr<H2H::ModuleHWS> Connect(Daemon& daemon)
    {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon.link->AddPeer(credentials.id, credentials.secret);
        return std::make_shared<H2H::ModuleHWS>(daemon.link->GetPort(), credentials,
                                                H2H::LinkSettings{});
    }

    std::unique_ptr<ValueManagerImpl> pool = MakePool();
    std::shared_ptr<IDMapper> mapper = std::make_shared<IDMapper>(pool.get());
    ValueChangeObserver observer;
    std::shared_ptr<H2H::ModuleHWS> link;
    std::shared_ptr<Client> client;
};

// The CPU share of one thread of this process, from its /proc stat file.
class ThreadCpu
{
public:
    explicit ThreadCpu(std::uint32_t tid)
        : m_Path("/proc/self/task/" + std::to_string(tid) + "/stat"),
          m_Ticks(Halyard::Bench::StatTicks(m_Path)), m_Start(Clock::now())
    {}
    double Percent() const
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_Start).count();
        const double used = static_cast<double>(Halyard::Bench::StatTicks(m_Path) - m_Ticks) /
                            static_cast<double>(sysconf(_SC_CLK_TCK));
        return seconds > 0 ? 100 * used / seconds : 0;
    }

private:
    std::string m_Path;
    long m_Ticks;
    Clock::time_point m_Start;
};

void Print(const char* what, double measured, double reference, const char* unit, const char* aim)
{
    std::printf("%-44s %10.2f %s   reference %10.2f %s   ratio %6.2f   (aim %s)\n", what, measured,
                unit, reference, unit, reference > 0 ? measured / reference : 0.0, aim);
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("tag_exchange_bench", argc, argv);
    Daemon daemon;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < PeerCount; ++i) {
        peers.push_back(std::make_unique<Peer>(daemon));
    }

    // (4) The start-up read of every peer, against the same tags encoded and applied in one pool.
    Clock::duration readTime{};
    for (auto& peer : peers) {
        const DataList data = SharedData(AllData(*peer->pool), *peer->mapper);
        // The link's thread is started before the read is timed.
        peer->client->Start();
        const auto start = Clock::now();
        if (!peer->client->ReadValues(data)) {
            std::printf("the start-up read failed\n");
            return 2;
        }
        readTime += Clock::now() - start;
        SetUpHWSPublishing(data, peer->client, peer->observer);
    }
    auto local = MakePool();
    const DataList sources = SharedData(AllData(*daemon.pool), *daemon.mapper);
    const DataList targets = SharedData(AllData(*local), IDMapper(local.get()));
    const int localRounds = 20;
    const auto localStart = Clock::now();
    for (int round = 0; round < localRounds; ++round) {
        Bytes bytes;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EncodeValue(*sources[i], bytes);
            DecodeValue(*targets[i], bytes.data(), bytes.data() + bytes.size());
        }
    }
    const double localRead = Micros(Clock::now() - localStart) / localRounds;

    // (1) to (3): sequence numbers stored into shared tags, one after the other.
    const int changes = ChangesPerSecond * ChangeSeconds;
    ArrivalLog changed(changes + 1);
    ArrivalLog localDelivery(changes + 1);
    std::vector<std::unique_ptr<ArrivalLog>> arrivals;
    std::vector<std::unique_ptr<ArrivalObserver>> watchers;
    for (auto& peer : peers) {
        arrivals.push_back(std::make_unique<ArrivalLog>(changes + 1));
        for (std::uint32_t id = 0; id < TagCount; id += TagCount / SharedCount) {
            Value& value = *peer->pool->Find(id);
            watchers.push_back(std::make_unique<ArrivalObserver>(*arrivals.back(), value));
            AttachBorrowedObserver(value.GetData(), watchers.back().get());
        }
    }
    std::vector<std::unique_ptr<LocalObserver>> locals;
    for (std::uint32_t id = 0; id < TagCount; id += TagCount / SharedCount) {
        Value& value = *daemon.pool->Find(id);
        locals.push_back(std::make_unique<LocalObserver>(localDelivery, value));
        AttachBorrowedObserver(value.GetData(), locals.back().get());
    }

    const std::uint32_t ioThread = daemon.link->GetRpcClient()->GetIOThreadId();
    double idleCpu = 0;
    {
        const ThreadCpu idle(ioThread);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idleCpu = idle.Percent();
    }
    const ThreadCpu busy(ioThread);
    std::atomic<bool> done{false};
    const auto changeStart = Clock::now();
    std::thread changer([&] {
        for (int n = 1; n <= changes; ++n) {
            std::this_thread::sleep_until(
                changeStart + n * std::chrono::microseconds(1000000 / ChangesPerSecond));
            Value& value = *daemon.pool->Find(((n - 1) % SharedCount) * (TagCount / SharedCount));
            changed.Note(n);
            value.Set(static_cast<std::int32_t>(n));
        }
        done = true;
    });
    while (!done) {
        Tiller::Utility::TaskQueue::Instance().RunFor(std::chrono::milliseconds(16));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    changer.join();
    const double busyCpu = busy.Percent();
    const auto waitEnd = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < waitEnd && arrivals.back()->At(changes) == Clock::time_point{}) {
        Tiller::Utility::TaskQueue::Instance().Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Tiller::Utility::TaskQueue::Instance().Run();
    const double changeSeconds = std::chrono::duration<double>(Clock::now() - changeStart).count();

    int published = 0;
    double worst = 0;
    double worstLocal = 0;
    for (int n = 1; n <= changes; ++n) {
        const Clock::time_point start = changed.At(n);
        Clock::time_point last{};
        bool everywhere = true;
        for (auto& log : arrivals) {
            const Clock::time_point at = log->At(n);
            everywhere = everywhere && at != Clock::time_point{};
            last = std::max(last, at);
        }
        if (everywhere) {
            ++published;
            worst = std::max(worst, Micros(last - start));
        }
        if (localDelivery.At(n) != Clock::time_point{}) {
            worstLocal = std::max(worstLocal, Micros(localDelivery.At(n) - start));
        }
    }

    // (3) The cost on the GUI thread: a change published to ten peers, against a change handed
    // to a local observer and run, each for the same data objects.
    const int costRounds = 20000;
    DataModel::DataAbs* probe = daemon.pool->Find(TagCount / SharedCount)->GetData();
    auto start = Clock::now();
    for (int i = 0; i < costRounds; ++i) {
        daemon.observer.Update(probe);
        Tiller::Utility::TaskQueue::Instance().Run();
    }
    const double publishCost = Micros(Clock::now() - start) / costRounds;
    ArrivalLog sink(2);
    LocalObserver reference(sink, *daemon.pool->Find(TagCount / SharedCount));
    start = Clock::now();
    for (int i = 0; i < costRounds; ++i) {
        reference.Update(probe);
        Tiller::Utility::TaskQueue::Instance().Run();
    }
    const double localCost = Micros(Clock::now() - start) / costRounds;

    std::printf("tag exchange: %u tags, %u shared, %d peers, %d changes at %d per second\n",
                TagCount, SharedCount, PeerCount, changes, ChangesPerSecond);
    std::printf("%-44s %10.1f per second (%d of %d in every peer)\n", "changes published",
                published / changeSeconds, published, changes);
    Print("worst delay change -> every peer", worst, worstLocal, "us", "<= 20");
    std::printf("%-44s %10.2f %% idle, %.2f %% at %d changes per second\n",
                "CPU of the daemon's I/O thread", idleCpu, busyCpu, ChangesPerSecond);
    Print("publishing cost per change", publishCost, localCost, "us", "< 5");
    Print("start-up read of the shared tags per peer", Micros(readTime) / PeerCount, localRead,
          "us", "<= 10");
    for (auto& peer : peers) {
        peer->link->GetRpcClient()->UnregisterServiceHandler(H2H::ServiceId::TagExchange);
    }
    aims.RatioAtMost("worst delay", worst, worstLocal, "us", 20);
    aims.RatioAtMost("publishing cost", publishCost, localCost, "us", 5);
    aims.RatioAtMost("start-up read", Micros(readTime) / PeerCount, localRead, "us", 10);
    aims.Check("every change in every peer", published == changes);
    return aims.Exit();
}
