// Closing a communication ends its scheduler thread at once, whatever the PLC does: a port that
// refuses, a server that accepts and never answers, a server killed while values flow, a serial
// slave that never answers. Each case closes while the driver waits (a connect retry, an answer,
// an activation delay), with a read still queued behind it.
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <support/CiCheck.h>
#include <support/ClosedPort.h>

#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <PtyPair.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Halyard::Test;
using DataModel::Data;
using Clock = std::chrono::steady_clock;

// Queues a read of other behind the wait the driver is in, closes the communication and checks
// that the close ended the wait at once and answered the queued read with a failure.
void ExpectClosingEndsTheWaits(std::optional<Communication>& comm, Data<uint16_t>& other)
{
    std::atomic<int> answers{0};
    std::atomic<bool> answer{true};
    comm->Proxy().PriorityReadAsync({&other}, [&](bool ok) {
        answer = ok;
        ++answers;
    });
    const auto start = Clock::now();
    comm.reset();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The waits themselves end within 100 ms; the rest is room for a loaded machine.
    EXPECT_LT(took, 1000) << "closing took " << took << " ms";
    EXPECT_EQ(answers.load(), 1);
    EXPECT_FALSE(answer.load());
}

enum class Plc
{
    Refusing,
    Silent,
    LibModbusKilled,
    PyModbusKilled
};

struct StopRow
{
    const char* name;
    Plc plc;
};

class ModbusStopPeerTest : public ::testing::TestWithParam<StopRow>
{
};

TEST_P(ModbusStopPeerTest, ClosingEndsEveryWaitAndAnswersTheQueuedRead)
{
    const Plc plc = GetParam().plc;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    if (plc == Plc::Refusing) {
        port = ClosedPort();
        ASSERT_NE(port, 0);
    } else if (plc == Plc::PyModbusKilled) {
        if (const std::string missing = ServerProcess::PyModbusMissing(); !missing.empty()) {
            HALYARD_MISSING_PEER("no pymodbus server: " + missing);
        }
        server = ServerProcess::PyModbus({"--port", "0", "--animate"});
    } else {
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--port", "0", plc == Plc::Silent ? "--silent" : "--animate"});
    }
    if (server) {
        ASSERT_TRUE(server->IsReady());
        port = server->Port();
    }

    Data<uint16_t> counter;
    Data<uint16_t> other;
    std::optional<Communication> comm;
    comm.emplace(TcpBag(GetParam().name, port));
    ASSERT_TRUE(comm->Register(Simple('W', 1, &counter)));
    ASSERT_TRUE(comm->Register(Simple('R', 7, &other)));
    ASSERT_TRUE(comm->Start());
    comm->Proxy().Subscribe({&counter}, {});
    if (plc == Plc::LibModbusKilled || plc == Plc::PyModbusKilled) {
        ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 1; }));
        server.reset();
    }
    // Long enough for the scheduler thread to be inside a connect loop or an answer's wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    ExpectClosingEndsTheWaits(comm, other);
}

INSTANTIATE_TEST_SUITE_P(Plcs, ModbusStopPeerTest,
                         ::testing::Values(StopRow{"Refusing", Plc::Refusing},
                                           StopRow{"Silent", Plc::Silent},
                                           StopRow{"LibModbusKilled", Plc::LibModbusKilled},
                                           StopRow{"PyModbusKilled", Plc::PyModbusKilled}),
                         [](const auto& info) { return std::string(info.param.name); });

// An activation delay sleeps on the scheduler thread; closing meanwhile does not sit it out.
TEST(ModbusStopPeerTest, ClosingDuringAnActivationDelayEndsTheDelay)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady());
    Data<uint16_t> value;
    std::optional<Communication> comm;
    comm.emplace(TcpBag("Delayed", server.Port()));
    ASSERT_TRUE(comm->Register(Simple('R', 1, &value)));
    comm->Proxy().RegistrationFinished();
    kc::Core::Command::EnableCommunication enable;
    enable.delaySeconds = 5;
    ASSERT_TRUE(comm->Proxy().Execute(enable));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    comm.reset();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, 1000) << "closing took " << took << " ms";
}

struct SerialStopRow
{
    const char* name;
    uint32_t type;
};

class ModbusSerialStopPeerTest : public ::testing::TestWithParam<SerialStopRow>
{
};

// The slave's end of the line stays open and silent: every request waits its read time-out of
// 10 s for an answer, unless the close ends the wait.
TEST_P(ModbusSerialStopPeerTest, ClosingEndsTheWaitForAnAnswer)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsReady()) << "socat did not make the pty pair";
    const std::string registry = pty.Dir().File("registry.ini");
    std::ofstream(registry) << "[Serial]\nCOM1=" << pty.PortB() << "\n";
    ::setenv("HALYARD_REGISTRY", registry.c_str(), 1);
    PtyEnd slave(pty.PortA());
    ASSERT_TRUE(slave.IsOpen());

    Data<uint16_t> polled;
    Data<uint16_t> other;
    std::optional<Communication> comm;
    comm.emplace(SerialBag(GetParam().name, 10000), GetParam().type);
    ASSERT_TRUE(comm->Register(Simple('W', 1, &polled)));
    ASSERT_TRUE(comm->Register(Simple('R', 7, &other)));
    ASSERT_TRUE(comm->Start());
    comm->Proxy().Subscribe({&polled}, {});
    // The request is out: the driver waits for its answer.
    EXPECT_FALSE(slave.ReadFor(2000, 1).empty());

    ExpectClosingEndsTheWaits(comm, other);
    ::unsetenv("HALYARD_REGISTRY");
}

INSTANTIATE_TEST_SUITE_P(Lines, ModbusSerialStopPeerTest,
                         ::testing::Values(SerialStopRow{"Rtu", RtuType},
                                           SerialStopRow{"Ascii", AsciiType}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
