// The communication emulation against the daemon's own read, side by side on the libmodbus test
// server started with --delay 2 (on plain loopback the link's extra round trip and the GUI-thread
// hop would dwarf a read of ~100 µs):
//   (a) a priority read of 100 holding registers through the emulation (web side → link →
//       daemon's GUI thread → DRV.Modbus) against the same read made by the daemon directly:
//       ratio of the median latencies (aim ≤ 1.3);
//   (b) ten web sides reading at once against one alone: ratio of the total throughputs (aim
//       ≥ 0.8; all share one daemon GUI thread and one sequential Modbus link);
//   (c) the daemon's GUI-thread delay from a request's arrival to its start, as a ratio to one
//       task-queue round trip, and the callbacks and marshalled bytes per request.
//
//   commemul_bench [--seconds S] [--rounds N] [--delay MS]   (defaults 1 s, 5 rounds, 2 ms)
#include "Aims.h"
#include "Bags.h"
#include "ServerProcess.h"

#include <support/FakeCommEmul.h>
#include <support/GuiThreadQueue.h>
#include <support/ManagerNumbers.h>
#include <support/ModbusBags.h>

#include <commemul/RequestClient.h>
#include <commemul/RequestService.h>
#include <core/command/Commands.h>
#include <datamodel/Data.h>
#include <h2h/Module.h>
#include <manager/Manager.h>
#include <tags/PlcAccess.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace CommEmulH2H::Rpc;

constexpr std::uint32_t TagId = 1;
constexpr int Registers = 100;
constexpr int Peers = 10;

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts the daemon's callbacks that reach a web side and hands them on.
class CountingCallbacks final : public H2H::ServiceHandlerAbs
{
public:
    explicit CountingCallbacks(std::shared_ptr<detail::CallbackBuffer> buffer)
        : m_Inner(std::move(buffer))
    {}
    void Handle(int connection, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override
    {
        ++count;
        m_Inner.Handle(connection, token, payload, length);
    }
    std::atomic<long> count{0};

private:
    detail::CallbackServiceHandler m_Inner;
};

struct WebSide
{
    WebSide(std::uint16_t port, H2H::ModuleServer& daemon,
            const std::shared_ptr<CommEmulH2H::TagIdsAbs>& tags)
    {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon.AddPeer(credentials.id, credentials.secret);
        link = std::make_unique<H2H::ModuleHWS>(port, credentials, H2H::LinkSettings{});
        link->SetRpcResponseTimeout(5000);
        side = std::make_unique<ClientSide>(link->GetRpcClient(), tags);
        counter = std::make_shared<CountingCallbacks>(side->GetBuffer());
        link->GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::CommEmulation, counter);
        link->GetRpcClient()->Start();
    }
    std::unique_ptr<H2H::ModuleHWS> link;
    std::unique_ptr<ClientSide> side;
    std::shared_ptr<CountingCallbacks> counter;
};

void Fail(const char* what)
{
    std::fprintf(stderr, "commemul_bench: %s\n", what);
    std::exit(1);
}

// Median latency of reads for the time given.
double MedianLatency(const std::function<bool()>& read, double seconds)
{
    std::vector<double> samples;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto start = Clock::now();
        if (!read()) {
            Fail("a read failed");
        }
        samples.push_back(Micros(Clock::now() - start));
    }
    return Median(samples);
}

// Reads per second of all the web sides reading at once.
double Throughput(std::vector<std::unique_ptr<WebSide>>& sides, std::size_t count,
                  const kc::Core::DataList& list, double seconds)
{
    std::atomic<long> reads{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            while (Clock::now() < end) {
                if (!sides[i]->side->GetRequestClient()->PriorityReadSync(0, list)) {
                    failed = true;
                    return;
                }
                ++reads;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    if (failed) {
        Fail("a read of the concurrent web sides failed");
    }
    return reads / std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("commemul_bench", argc, argv);
    double seconds = aims.Quick() ? 0.2 : 1.0;
    int rounds = aims.Quick() ? 1 : 5;
    std::string delay = "2";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        } else if (option == "--rounds") {
            rounds = std::atoi(argv[i + 1]);
        } else if (option == "--delay") {
            delay = argv[i + 1];
        }
    }
    ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
    Halyard::Test::ServerProcess server({"--port", "0", "--delay", delay});
    if (!server.IsReady()) {
        Fail("the libmodbus test server did not start");
    }

    // The daemon: one Modbus communication as its communication 0, with one tag of 100 registers.
    DataModel::Data<DataModel::String> text(Halyard::Test::FixedText(2 * Registers));
    const int number =
        kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(server.Port(), 0));
    const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(number);
    if (!proxy || !proxy.RegisterTag(Halyard::Test::Simple('R', 0, &text))) {
        Fail("the daemon's communication cannot be made");
    }
    proxy.RegistrationFinished();
    kc::Core::Command::EnableCommunication enable;
    if (!proxy.Execute(enable) || !enable.result->Get()) {
        Fail("the daemon's communication cannot be enabled");
    }
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    auto record = std::make_shared<Halyard::Test::ManagerNumbers>();
    record->numbers[0] = number;
    access.SetCommunicationRecord(record);
    access.SetNumberOfCommunications(1);

    auto tags = std::make_shared<Halyard::Test::FakeTagIds>();
    tags->Add(&text, TagId);
    const kc::Core::DataList list{&text};
    {
        Halyard::Test::GuiThreadQueue gui;
        auto daemon = std::make_unique<H2H::ModuleHalyardDaemon>(0, H2H::LinkSettings{});
        DaemonSide daemonSide(daemon->GetRpcClient(), tags, std::make_shared<detail::IO>(), gui,
                              [] { return 1u; });
        daemon->GetRpcClient()->Start();
        std::vector<std::unique_ptr<WebSide>> sides;
        for (int i = 0; i < Peers; ++i) {
            sides.push_back(std::make_unique<WebSide>(daemon->GetPort(), *daemon, tags));
        }
        RequestClient& first = *sides[0]->side->GetRequestClient();

        std::vector<double> ratios, direct, emulated, one, all, scaling, delays, roundTrips;
        long requests = 0;
        long callbacks = 0;
        for (int round = 0; round < rounds; ++round) {
            const double d =
                MedianLatency([&] { return access.PriorityReadSync(0, list); }, seconds);
            gui.TakeDelays();
            const long before = sides[0]->counter->count;
            long made = 0;
            const double e = MedianLatency(
                [&] {
                    ++made;
                    return first.PriorityReadSync(0, list);
                },
                seconds);
            callbacks += sides[0]->counter->count - before;
            requests += made;
            const std::vector<double> waited = gui.TakeDelays();
            delays.push_back(Median(waited));
            // One task-queue round trip: an empty task posted from another thread and seen run.
            std::vector<double> trips;
            for (int i = 0; i < 200; ++i) {
                std::promise<void> ran;
                const auto start = Clock::now();
                gui.Post([&ran] { ran.set_value(); });
                ran.get_future().wait();
                trips.push_back(Micros(Clock::now() - start));
            }
            gui.TakeDelays();
            roundTrips.push_back(Median(trips));
            direct.push_back(d);
            emulated.push_back(e);
            ratios.push_back(e / d);

            const double alone = Throughput(sides, 1, list, seconds);
            const double together = Throughput(sides, Peers, list, seconds);
            one.push_back(alone);
            all.push_back(together);
            scaling.push_back(together / alone);
        }
        std::printf("(a) priority read of %d holding registers, median latency: direct %.0f us, "
                    "emulated %.0f us, ratio %.2f (aim <= 1.3)\n",
                    Registers, Median(direct), Median(emulated), Median(ratios));
        std::printf("(b) throughput: one web side %.0f reads/s, %d at once %.0f reads/s, ratio "
                    "%.2f (aim >= 0.8)\n",
                    Median(one), Peers, Median(all), Median(scaling));
        std::printf("(c) daemon GUI-thread delay from request to start %.1f us, task-queue round "
                    "trip %.1f us, ratio %.2f\n",
                    Median(delays), Median(roundTrips), Median(delays) / Median(roundTrips));
        std::printf("    callbacks per request %.2f; marshalled bytes per read: request %zu, "
                    "reply %zu, callbacks %zu\n",
                    requests > 0 ? static_cast<double>(callbacks) / requests : 0.0,
                    H2H::detail::HeaderSize + DataRequestPayloadSize(1),
                    H2H::detail::HeaderSize + 1,
                    2 * (H2H::detail::HeaderSize + CallbackPayloadSize));
        aims.RatioAtMost("read latency", Median(emulated), Median(direct), "us", 1.3);
        aims.RatioAtLeast("ten sides", Median(all), Median(one), "reads/s", 0.8);
        aims.Shown("gui delay", Median(delays), Median(roundTrips), "us");
    }
    access.SetNumberOfCommunications(0);
    access.SetCommunicationRecord(nullptr);
    kc::Manager::Instance().CloseCommunication(number);
    kc::Manager::Destroy();
    return aims.Exit();
}
