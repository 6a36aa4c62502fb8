// DRV.Modbus against a plain libmodbus client, side by side on the same libmodbus server:
//   (a) cyclic reading of 1000 subscribed holding registers in blocks, requests per second as the
//       server counts them;
//   (b) PriorityReadSync of one 125-register tag through the proxy, round trips per second;
//   (c) the start-up read of 20,000 tags (70 % simple, 20 % arrays, 10 % structures on adjacent
//       registers of three units): the requests it costs against the plain client's own requests
//       for the same registers (runs of 64), and its time against that client, both on a core
//       apart from the server's (see CoresApart), judged on the round with the median ratio.
// Each figure is printed with its ratio to the plain client doing the same reads in a tight loop.
//
//   modbus_bench [--seconds S] [--rounds N] [--only a|b|c]
//                (defaults: 0.5 s per figure, 7 rounds, both figures; --only for profiling)
//
// MODBUS_BENCH_DRIVER_DIR names another folder to load DRV.Modbus.so from; with LD_LIBRARY_PATH
// pointing at a saved copy of the libraries, an older build runs against the same server.
#include <cstdlib>

namespace {
const char* BenchDriverDir()
{
    const char* chosen = std::getenv("MODBUS_BENCH_DRIVER_DIR");
    return chosen != nullptr ? chosen : MODBUS_BENCH_DEFAULT_DRIVER_DIR;
}
} // namespace
#define HALYARD_TEST_DRIVER_DIR BenchDriverDir()

#include "Aims.h"
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <datamodel/Data.h>
#include <datamodel/String.h>
#include <manager/Manager.h>

#include <modbus/modbus.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Halyard::Test;
using Clock = std::chrono::steady_clock;
using DataModel::Data;
using kc::Core::AddressedTag;

constexpr int CounterRegister = 9999;

// A plain libmodbus connection to the server.
class Plain
{
public:
    explicit Plain(int port) : m_Context(modbus_new_tcp("127.0.0.1", port))
    {
        if (m_Context == nullptr || modbus_connect(m_Context) != 0) {
            std::fprintf(stderr, "plain client: %s\n", modbus_strerror(errno));
            std::exit(1);
        }
    }
    ~Plain()
    {
        modbus_close(m_Context);
        modbus_free(m_Context);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    bool Read(int address, int count)
    {
        return modbus_read_registers(m_Context, address, count, m_Buffer) == count;
    }
    // The requests served so far, this read included.
    long Served()
    {
        uint16_t value = 0;
        if (modbus_read_input_registers(m_Context, CounterRegister, 1, &value) != 1) {
            return -1;
        }
        return value;
    }

private:
    modbus_t* m_Context;
    uint16_t m_Buffer[125];
};

// The server's 16-bit request counter between two readings of it, without the second reading.
long Between(long first, long second)
{
    return ((second - first - 1) % 65536 + 65536) % 65536;
}

// The 1000 tags of (a): 1000 registers as arrays of 125 scattered over 5000 registers; the
// driver reads each array in blocks of at most 64 registers.
struct Block
{
    int address;
    int count;
};
const std::vector<int> ArrayStarts{0, 625, 1250, 1875, 2500, 3125, 3750, 4375};
constexpr int ArrayLength = 125;
constexpr int BlockLimit = 64;

std::vector<Block> BlocksOfTheArrays()
{
    std::vector<Block> blocks;
    for (const int start : ArrayStarts) {
        for (int offset = 0; offset < ArrayLength; offset += BlockLimit) {
            blocks.push_back({start + offset, std::min(BlockLimit, ArrayLength - offset)});
        }
    }
    return blocks;
}

// The server's counter is 16 bits wide: a window must stay below 65536 requests.
double DriverCyclic(int port, Plain& counter, double seconds)
{
    std::vector<std::unique_ptr<Data<uint16_t>>> values;
    Communication comm(TcpBag("BenchCyclic", port));
    for (const int start : ArrayStarts) {
        std::vector<AddressedTag> elements;
        for (int i = 0; i < ArrayLength; ++i) {
            values.push_back(std::make_unique<Data<uint16_t>>());
            elements.push_back(Simple('R', static_cast<uint16_t>(start), values.back().get()));
        }
        comm.Register(AddressedTag(AddressedTag::Kind::Array,
                                   Address('R', static_cast<uint16_t>(start)), elements));
    }
    if (!comm.Start()) {
        std::fprintf(stderr, "driver: cannot enable%s\n", LastError().c_str());
        std::exit(1);
    }
    kc::Core::DataList list;
    for (const auto& value : values) {
        list.push_back(value.get());
    }
    comm.Proxy().Subscribe(list, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long first = counter.Served();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long second = counter.Served();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    comm.Proxy().UnSubscribeAll();
    return Between(first, second) / elapsed;
}

double PlainCyclic(int port, Plain& counter, double seconds)
{
    Plain client(port);
    const auto blocks = BlocksOfTheArrays();
    const long first = counter.Served();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (const Block& block : blocks) {
            client.Read(block.address, block.count);
        }
    }
    const long second = counter.Served();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return Between(first, second) / elapsed;
}

// (b): one tag of 125 registers (a text of 250 bytes), one request per round trip.
double DriverRoundTrips(int port, double seconds)
{
    Data<DataModel::String> text(FixedText(250));
    Communication comm(TcpBag("BenchSync", port));
    comm.Register(Simple('R', 0, &text));
    if (!comm.Start()) {
        std::fprintf(stderr, "driver: cannot enable%s\n", LastError().c_str());
        std::exit(1);
    }
    const kc::Core::DataList list{&text};
    long count = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (!comm.Proxy().PriorityReadSync(list)) {
            std::fprintf(stderr, "driver: read failed%s\n", LastError().c_str());
            std::exit(1);
        }
        ++count;
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

double PlainRoundTrips(int port, double seconds)
{
    Plain client(port);
    long count = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (!client.Read(0, 125)) {
            std::fprintf(stderr, "plain client: read failed\n");
            std::exit(1);
        }
        ++count;
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// (c): ten tags in a row take 13 registers: seven simple, two arrays of two elements, one
// structure of two words. The server's registers are 10,000 per unit id, the same for every unit;
// the driver sees three devices of adjacent registers.
constexpr int StartupTags = 20000;
constexpr int UnitRegisters = 10000;

struct StartupLayout
{
    std::vector<std::unique_ptr<Data<uint16_t>>> values;
    kc::Core::DataList list;
    int registrations = 0;
    // The registers each unit uses, from 0 on.
    std::vector<int> unitRegisters;
};

kc::Core::TagAddressBag UnitAddress(uint16_t word, uint8_t unit)
{
    return Address('R', word, 0, unit);
}

void RegisterStartupTags(Communication& comm, StartupLayout& layout)
{
    int unit = 1;
    int word = 0;
    auto next = [&](int registers) {
        if (word + registers > UnitRegisters) {
            layout.unitRegisters.push_back(word);
            ++unit;
            word = 0;
        }
        const auto at = static_cast<uint16_t>(word);
        word += registers;
        return at;
    };
    auto value = [&] {
        layout.values.push_back(std::make_unique<Data<uint16_t>>());
        layout.list.push_back(layout.values.back().get());
        return layout.values.back().get();
    };
    for (int tag = 0; tag < StartupTags; ++tag) {
        const int kind = tag % 10;
        if (kind < 7) {
            const uint16_t at = next(1);
            comm.Register(
                AddressedTag(UnitAddress(at, static_cast<uint8_t>(unit)), value(), 1 | 4, 0));
        } else {
            const uint16_t at = next(2);
            std::vector<AddressedTag> members;
            for (int m = 0; m < 2; ++m) {
                members.emplace_back(
                    UnitAddress(static_cast<uint16_t>(at + m), static_cast<uint8_t>(unit)), value(),
                    1 | 4, 0);
            }
            comm.Register(
                AddressedTag(kind < 9 ? AddressedTag::Kind::Array : AddressedTag::Kind::Structure,
                             UnitAddress(at, static_cast<uint8_t>(unit)), members));
        }
        ++layout.registrations;
    }
    layout.unitRegisters.push_back(word);
}

struct StartupFigures
{
    long requests = 0;
    double seconds = 0;
};

StartupFigures DriverStartupRead(int port, Plain& counter)
{
    StartupLayout layout;
    Communication comm(TcpBag("BenchStartup", port));
    RegisterStartupTags(comm, layout);
    if (!comm.Start()) {
        std::fprintf(stderr, "driver: cannot enable%s\n", LastError().c_str());
        std::exit(1);
    }
    const long first = counter.Served();
    const auto start = Clock::now();
    if (!comm.Proxy().PriorityReadSync(layout.list)) {
        std::fprintf(stderr, "driver: start-up read failed%s\n", LastError().c_str());
        std::exit(1);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const long second = counter.Served();
    return {Between(first, second), elapsed};
}

// The blocks a list read of the layout can make: runs of 64 registers per unit.
StartupFigures PlainStartupRead(int port, Plain& counter)
{
    StartupLayout layout;
    {
        // Only the register counts per unit are wanted; the communication is never started.
        Communication comm(TcpBag("BenchLayout", port));
        RegisterStartupTags(comm, layout);
    }
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    if (context == nullptr || modbus_connect(context) != 0) {
        std::fprintf(stderr, "plain client: %s\n", modbus_strerror(errno));
        std::exit(1);
    }
    uint16_t buffer[125];
    const long first = counter.Served();
    const auto start = Clock::now();
    for (std::size_t unit = 0; unit < layout.unitRegisters.size(); ++unit) {
        modbus_set_slave(context, static_cast<int>(unit + 1));
        for (int at = 0; at < layout.unitRegisters[unit]; at += BlockLimit) {
            const int count = std::min(BlockLimit, layout.unitRegisters[unit] - at);
            if (modbus_read_registers(context, at, count, buffer) != count) {
                std::fprintf(stderr, "plain client: read failed\n");
                std::exit(1);
            }
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const long second = counter.Served();
    modbus_close(context);
    modbus_free(context);
    return {Between(first, second), elapsed};
}

// The start-up reads run with the server on one core and this thread on another, the same two
// for both sides, as a PLC has a processor of its own. Left to itself the scheduler puts a client
// beside the server or apart from it for long stretches, and by that alone a round trip takes
// about 32 or 47 µs here: one side's reads could all fall in the one and the other's in the
// other. The driver's thread, made during the round, takes this thread's core. The affinities
// are given back after the round.
class CoresApart
{
public:
    explicit CoresApart(pid_t server) : m_Server(server)
    {
        CPU_ZERO(&m_Allowed);
        if (sched_getaffinity(0, sizeof m_Allowed, &m_Allowed) != 0) {
            return;
        }
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
            if (CPU_ISSET(cpu, &m_Allowed)) {
                cpus.push_back(cpu);
            }
        }
        if (cpus.size() < 2) {
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpus[0], &one);
        m_Pinned = sched_setaffinity(m_Server, sizeof one, &one) == 0;
        CPU_ZERO(&one);
        CPU_SET(cpus[1], &one);
        m_Pinned = sched_setaffinity(0, sizeof one, &one) == 0 || m_Pinned;
    }
    ~CoresApart()
    {
        if (m_Pinned) {
            sched_setaffinity(m_Server, sizeof m_Allowed, &m_Allowed);
            sched_setaffinity(0, sizeof m_Allowed, &m_Allowed);
        }
    }
    CoresApart(const CoresApart&) = delete;
    CoresApart& operator=(const CoresApart&) = delete;

private:
    pid_t m_Server;
    cpu_set_t m_Allowed;
    bool m_Pinned = false;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Best(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

// The best figure of each side and their ratio, then the median of the rounds' own ratios.
void Print(const char* what, const char* unit, const std::vector<double>& driver,
           const std::vector<double>& plain, const std::vector<double>& ratios, double aim)
{
    std::printf("%-40s driver %7.0f %s  libmodbus %7.0f %s  ratio %.2f, median of rounds %.2f "
                "(aim >= %.1f)\n",
                what, Best(driver), unit, Best(plain), unit, Best(driver) / Best(plain),
                Median(ratios), aim);
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("modbus_bench", argc, argv);
    double seconds = aims.Quick() ? 0.2 : 0.5;
    int rounds = aims.Quick() ? 1 : 7;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        }
    }
    ServerProcess server({"--port", "0"});
    if (!server.IsReady()) {
        std::fprintf(stderr, "cannot start %s\n", MODBUS_SERVER_PATH);
        return 1;
    }
    Plain counter(server.Port());

    // Each round measures both sides one right after the other. The best figure of each side
    // and the median of the rounds' ratios are printed, so that a busy moment of the machine
    // does not decide the result.
    std::vector<double> driverCyclic, plainCyclic, cyclicRatio, driverSync, plainSync, syncRatio;
    std::vector<double> driverStartup, plainStartup, startupRatio;
    long startupRequests = 0;
    long plainStartupRequests = 0;
    for (int round = 0; round < rounds; ++round) {
        if (only.empty() || only == "a") {
            plainCyclic.push_back(PlainCyclic(server.Port(), counter, seconds));
            driverCyclic.push_back(DriverCyclic(server.Port(), counter, seconds));
            cyclicRatio.push_back(driverCyclic.back() / plainCyclic.back());
        }
        if (only.empty() || only == "b") {
            plainSync.push_back(PlainRoundTrips(server.Port(), seconds));
            driverSync.push_back(DriverRoundTrips(server.Port(), seconds));
            syncRatio.push_back(driverSync.back() / plainSync.back());
        }
        if (only.empty() || only == "c") {
            const CoresApart cores(server.Pid());
            const StartupFigures plain = PlainStartupRead(server.Port(), counter);
            const StartupFigures driver = DriverStartupRead(server.Port(), counter);
            startupRequests = driver.requests;
            plainStartupRequests = plain.requests;
            // Reads per second of the whole list, so that higher is better on both sides.
            plainStartup.push_back(1.0 / plain.seconds);
            driverStartup.push_back(1.0 / driver.seconds);
            startupRatio.push_back(plain.seconds / driver.seconds);
        }
    }
    if (only.empty() || only == "a") {
        Print("(a) cyclic, 1000 tags in 16 blocks", "req/s", driverCyclic, plainCyclic, cyclicRatio,
              0.9);
    }
    if (only.empty() || only == "b") {
        Print("(b) PriorityReadSync of 125 registers", "rt/s", driverSync, plainSync, syncRatio,
              0.7);
    }
    if (only.empty() || only == "c") {
        // The plain client reads every unit's registers in runs of 64, as the 1024-bit rule allows:
        // the fewest requests that serve the tags.
        std::printf("(c) start-up read of %d tags: %ld requests, the plain client's %ld, "
                    "ratio %.3f (aim <= 1.05)\n",
                    StartupTags, startupRequests, plainStartupRequests,
                    plainStartupRequests > 0
                        ? static_cast<double>(startupRequests) / plainStartupRequests
                        : 0.0);
        Print("(c) start-up read, whole lists", "/s", driverStartup, plainStartup, startupRatio,
              0.8);
    }
    // The medians of both sides' rounds are judged, the driver against the plain client.
    if (!cyclicRatio.empty()) {
        aims.RatioAtLeast("cyclic", Median(driverCyclic), Median(plainCyclic), "req/s", 0.9);
    }
    if (!syncRatio.empty()) {
        aims.RatioAtLeast("priority read", Median(driverSync), Median(plainSync), "rt/s", 0.7);
    }
    if (!startupRatio.empty()) {
        // Each round's two reads ran one right after the other on the same core: the round with
        // the median of their ratios is judged, as the pair that shows the driver's own cost.
        const std::size_t middle = Halyard::Bench::MedianRound(startupRatio);
        aims.RatioAtLeast("start-up read", driverStartup[middle], plainStartup[middle], "/s", 0.8);
    }
    return aims.Exit();
}
