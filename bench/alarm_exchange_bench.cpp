// The daemon's whole-history push against its in-process reference, measured in the same run:
// 10,000 records from the daemon's sender to the copies of ten web-server peers on loopback
// (packed, sent, read and unpacked on each peer's link thread, assigned on its GUI thread),
// against the same records assigned to a backend in one process. The aim is a ratio of at
// most 10. Both start from the same idle pause, as a push comes after a quiet while: after one,
// the same unpack took about twice as long as back to back, and a reference taken right after
// the push, on the thread that had just packed the records, had them at hand.
// An argument sets another number of peers (alarm_exchange_bench 1: the cost of one).
// Beside it, not judged: the same push to peers that drop it as it arrives, which is what the
// link alone takes of it.
#include "Aims.h"

#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>

#include <alarms/AlarmWire.h>
#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <h2h/Module.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManagerImpl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t FirstId = 0x20000;
constexpr std::uint32_t Definitions = 1000;
constexpr std::size_t Records = 10000;
int Peers = 10;
constexpr int Rounds = 7;
// Before each push and each reference: the copies are emptied and everything settles.
constexpr std::chrono::milliseconds Pause{100};

std::shared_ptr<Alarm::ServiceBackend> MakeBackend(Tag::ValueManager* pool)
{
    return std::make_shared<Alarm::ServiceBackend>(
        std::make_shared<Alarm::History>(std::make_shared<Alarm::FlashHistoryNull>(), Definitions,
                                         2 * Records),
        nullptr, pool, FirstId, false, nullptr, nullptr);
}

// The GUI thread's queue of a web-server peer: the thread sleeps until a task is posted. Ten
// threads that poll their queues take the cores from the links the push goes through, and add
// their period to it. (A process's message loop runs the queue on a wake-up timer of at least a
// millisecond, which is no cost of the push and is left out.)
class WakingQueue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Post(Task task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Tasks.push_back(std::move(task));
        }
        m_Posted.notify_one();
    }
    void Run() override
    {
        std::deque<Task> tasks;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            tasks.swap(m_Tasks);
        }
        for (Task& task : tasks) {
            task();
        }
    }
    // Until a task was posted or Stop was called; false once stopped.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Posted.wait(lock, [this] { return m_Stopped || !m_Tasks.empty(); });
        return !m_Stopped;
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stopped = true;
        }
        m_Posted.notify_one();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Posted;
    std::deque<Task> m_Tasks;
    bool m_Stopped = false;
};

// What the peers tell the measuring thread: how many have the whole push, and when the last did.
struct Finish
{
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    std::int64_t last = 0;

    void Note(std::int64_t at)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++done;
            last = std::max(last, at);
        }
        changed.notify_one();
    }
};

// A web-server peer: its link, its copy, and its GUI thread, which notes when the copy holds the
// whole push.
struct Peer
{
    std::shared_ptr<H2H::ModuleHWS> link;
    WakingQueue queue;
    std::shared_ptr<Alarm::ServiceBackend> backend;
    std::thread gui;
    std::atomic<std::size_t> want{0};

    void Run(Finish& finish)
    {
        gui = std::thread([this, &finish] {
            while (queue.Wait()) {
                queue.Run();
                if (want != 0 && backend->GetCount() == want) {
                    want = 0;
                    finish.Note(Clock::now().time_since_epoch().count());
                }
            }
        });
    }
};

// A peer's handler that only notes when the whole push has come: the link's share of a push.
class ArrivalHandler final : public H2H::ServiceHandlerAbs
{
public:
    explicit ArrivalHandler(Finish& finish) : m_Finish(finish) {}

    void Handle(int, H2H::Token, const std::uint8_t*, std::size_t length) override
    {
        if (length == 1 + Alarm::WireListSize(Records)) {
            m_Finish.Note(Clock::now().time_since_epoch().count());
        }
    }

private:
    Finish& m_Finish;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("alarm_exchange_bench", argc, argv);
    if (argc > 1) {
        Peers = std::atoi(argv[1]);
    }
    Tag::ValueManagerImpl pool;
    pool.AddBucket(FirstId, Definitions);
    for (std::uint32_t id = 0; id < Definitions; ++id) {
        auto* tag = new Tag::AlarmValue(false);
        tag->alarmOrdinal = static_cast<std::uint16_t>(id);
        tag->alarmFlag0 = true;
        tag->alarmFlag1 = id % 2 == 0;
        pool.SetValue(FirstId + id, Tag::Value::OwnedPtr(tag));
    }
    Alarm::AlarmContainer history;
    for (std::size_t i = 0; i < Records; ++i) {
        auto* tag = static_cast<Tag::AlarmValue*>(pool.Find(FirstId + i % Definitions));
        Alarm::Alarm record(*tag, static_cast<std::uint32_t>(1000000 + i), i % 3 == 0 ? 1 : 2);
        record.SetSequence(static_cast<std::uint32_t>(i));
        history.Append(record);
    }

    H2H::ModuleHalyardDaemon daemon(0, H2H::LinkSettings{});
    daemon.GetRpcClient()->Start();
    Alarm::RpcHalyard sender(daemon.GetRpcClient(), FirstId);
    std::deque<Peer> peers;
    Finish finish;
    for (int n = 0; n < Peers; ++n) {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon.AddPeer(credentials.id, credentials.secret);
        Peer& peer = peers.emplace_back();
        peer.link =
            std::make_shared<H2H::ModuleHWS>(daemon.GetPort(), credentials, H2H::LinkSettings{});
        peer.backend = MakeBackend(&pool);
        peer.link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::Alarms,
            std::make_shared<Alarm::RpcServiceHandlerHWS>(peer.backend, FirstId, &peer.queue));
        peer.link->GetRpcClient()->Start();
        peer.Run(finish);
    }

    // One round: every copy emptied first, so that the push changes them all, then the push;
    // the milliseconds until the last peer had it.
    auto push = [&]() -> double {
        sender.SendContainer(Alarm::AlarmContainer{});
        std::this_thread::sleep_for(Pause);
        {
            std::lock_guard<std::mutex> hold(finish.lock);
            finish.done = 0;
            finish.last = 0;
        }
        for (Peer& peer : peers) {
            peer.want = Records;
        }
        const auto begin = Clock::now();
        if (sender.SendContainer(history) != Alarm::RpcHalyardAbs::Sent) {
            return -1;
        }
        std::unique_lock<std::mutex> hold(finish.lock);
        finish.changed.wait(hold, [&] { return finish.done == Peers; });
        return std::chrono::duration<double, std::milli>(Clock::duration(finish.last) -
                                                         begin.time_since_epoch())
            .count();
    };

    std::vector<double> linked;
    std::vector<double> local;
    auto reference = MakeBackend(&pool);
    for (int round = 0; round < Rounds; ++round) {
        linked.push_back(push());
        if (linked.back() < 0) {
            std::fprintf(stderr, "alarm_exchange_bench: the push was not sent\n");
            return 1;
        }
        std::this_thread::sleep_for(Pause);
        const auto localBegin = Clock::now();
        reference->Assign(history);
        reference->Refresh();
        local.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - localBegin).count());
        reference->Assign(Alarm::AlarmContainer{});
    }

    auto arrival = std::make_shared<ArrivalHandler>(finish);
    for (Peer& peer : peers) {
        peer.link->GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::Alarms, arrival);
    }
    std::vector<double> arrived;
    for (int round = 0; round < Rounds; ++round) {
        arrived.push_back(push());
    }
    for (Peer& peer : peers) {
        peer.queue.Stop();
        peer.gui.join();
    }

    const double linkedMs = Median(linked);
    const double localMs = Median(local);
    std::printf("whole-history push of %zu records to %d peers: %.2f ms (median of %d)\n", Records,
                Peers, linkedMs, Rounds);
    std::printf("the same records applied in one process: %.2f ms\n", localMs);
    std::printf("the same push to peers that drop it as it arrives (the link alone): %.2f ms\n",
                Median(arrived));
    aims.RatioAtMost("push", linkedMs, localMs, "ms", 10);
    return aims.Exit();
}
