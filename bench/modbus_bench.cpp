// DRV.Modbus against a plain libmodbus client, side by side on the same libmodbus server:
//   (a) cyclic reading of 1000 subscribed holding registers in blocks, requests per second as the
//       server counts them;
//   (b) PriorityReadSync of one 125-register tag through the proxy, round trips per second.
// Each figure is printed with its ratio to the plain client doing the same reads in a tight loop.
//
//   modbus_bench [--seconds S] [--rounds N] [--only a|b]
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

#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <datamodel/Data.h>
#include <datamodel/String.h>
#include <manager/Manager.h>

#include <modbus/modbus.h>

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
    double seconds = 0.5;
    int rounds = 7;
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
    for (int round = 0; round < rounds; ++round) {
        if (only != "b") {
            plainCyclic.push_back(PlainCyclic(server.Port(), counter, seconds));
            driverCyclic.push_back(DriverCyclic(server.Port(), counter, seconds));
            cyclicRatio.push_back(driverCyclic.back() / plainCyclic.back());
        }
        if (only != "a") {
            plainSync.push_back(PlainRoundTrips(server.Port(), seconds));
            driverSync.push_back(DriverRoundTrips(server.Port(), seconds));
            syncRatio.push_back(driverSync.back() / plainSync.back());
        }
    }
    if (only != "b") {
        Print("(a) cyclic, 1000 tags in 16 blocks", "req/s", driverCyclic, plainCyclic, cyclicRatio,
              0.9);
    }
    if (only != "a") {
        Print("(b) PriorityReadSync of 125 registers", "rt/s", driverSync, plainSync, syncRatio,
              0.7);
    }
    return 0;
}
