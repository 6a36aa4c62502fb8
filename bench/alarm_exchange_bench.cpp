// The daemon's whole-history push against its in-process reference, measured in the same run:
// 10,000 records from the daemon's sender to the copies of ten web-server peers on loopback
// (packed, sent, read and unpacked on each peer's link thread, assigned on its GUI thread),
// against the same records assigned to a backend in one process. The aim is a ratio of at
// most 10. An argument sets another number of peers (alarm_exchange_bench 1: the cost of one).
#include "Aims.h"

#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>

#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <h2h/Module.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManagerImpl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t FirstId = 0x20000;
constexpr std::uint32_t Definitions = 1000;
constexpr std::size_t Records = 10000;
int Peers = 10;
constexpr int Rounds = 7;

std::shared_ptr<Alarm::ServiceBackend> MakeBackend(Tag::ValueManager* pool)
{
    return std::make_shared<Alarm::ServiceBackend>(
        std::make_shared<Alarm::History>(std::make_shared<Alarm::FlashHistoryNull>(), Definitions,
                                         2 * Records),
        nullptr, pool, FirstId, false, nullptr, nullptr);
}

// A web-server peer: its link, its copy, and its GUI thread, which notes when the copy holds the
// whole push.
struct Peer
{
    std::shared_ptr<H2H::ModuleHWS> link;
    Tiller::Utility::TaskQueue queue;
    std::shared_ptr<Alarm::ServiceBackend> backend;
    std::thread gui;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> doneAt{0};
    std::atomic<std::size_t> want{0};

    void Run()
    {
        gui = std::thread([this] {
            while (!stop) {
                queue.Run();
                if (want != 0 && backend->GetCount() == want && doneAt == 0) {
                    doneAt = Clock::now().time_since_epoch().count();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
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
        peer.Run();
    }

    std::vector<double> linked;
    std::vector<double> local;
    auto reference = MakeBackend(&pool);
    for (int round = 0; round < Rounds; ++round) {
        // Empty every copy first, so that each round's push changes them all.
        for (Peer& peer : peers) {
            peer.doneAt = 0;
            peer.want = 0;
        }
        sender.SendContainer(Alarm::AlarmContainer{});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (Peer& peer : peers) {
            peer.want = Records;
        }
        const auto begin = Clock::now();
        if (sender.SendContainer(history) != Alarm::RpcHalyardAbs::Sent) {
            std::fprintf(stderr, "alarm_exchange_bench: the push was not sent\n");
            return 1;
        }
        std::int64_t last = 0;
        for (Peer& peer : peers) {
            while (peer.doneAt == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            last = std::max<std::int64_t>(last, peer.doneAt);
        }
        linked.push_back(std::chrono::duration<double, std::milli>(Clock::duration(last) -
                                                                   begin.time_since_epoch())
                             .count());

        const auto localBegin = Clock::now();
        reference->Assign(history);
        reference->Refresh();
        local.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - localBegin).count());
        reference->Assign(Alarm::AlarmContainer{});
    }
    for (Peer& peer : peers) {
        peer.stop = true;
        peer.gui.join();
    }

    const double linkedMs = Median(linked);
    const double localMs = Median(local);
    std::printf("whole-history push of %zu records to %d peers: %.2f ms (median of %d)\n", Records,
                Peers, linkedMs, Rounds);
    std::printf("the same records applied in one process: %.2f ms\n", localMs);
    aims.RatioAtMost("push", linkedMs, localMs, "ms", 10);
    return aims.Exit();
}
