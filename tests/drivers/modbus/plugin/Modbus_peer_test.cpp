// The loaded DRV.Modbus plug-in against the libmodbus and the pymodbus servers on loopback: round
// trips of every data type and memory type, word orders, subscriptions, a server that stops and
// comes back, and servers that misbehave.
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <support/CiCheck.h>

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>

#include <datamodel/Data.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <logger/Logger.h>
#include <logger/OutputPolicy.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace Halyard::Test;
using DataModel::Data;

enum class Peer
{
    LibModbus,
    PyModbus
};

// Every case runs against both server implementations; input register 1 counts up.
class ModbusPeerTest : public ::testing::TestWithParam<Peer>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Peer::PyModbus) {
            if (const std::string missing = ServerProcess::PyModbusMissing(); !missing.empty()) {
                HALYARD_MISSING_PEER("no pymodbus server: " + missing);
            }
        }
        m_Server = Launch({"--port", "0", "--animate"});
        ASSERT_TRUE(m_Server->IsReady());
        server_port = m_Server->Port();
    }

    void StopServer() { m_Server.reset(); }
    // On the same port as before, without animation.
    bool RestartServer()
    {
        m_Server = Launch({"--port", std::to_string(server_port)});
        return m_Server->IsReady();
    }

    int server_port = 0;

private:
    std::unique_ptr<ServerProcess> Launch(std::vector<std::string> arguments) const
    {
        return GetParam() == Peer::PyModbus ? ServerProcess::PyModbus(std::move(arguments))
                                            : std::make_unique<ServerProcess>(std::move(arguments));
    }

    std::unique_ptr<ServerProcess> m_Server;
};

// Writes the value through one object and reads it back through another at the same address.
// The registered data objects must outlive the communication.
std::vector<std::shared_ptr<DataModel::DataAbs>> g_Kept;

// Changes the value here only: no observer is told, so no implicit write goes to the PLC.
template <class T> void ChangeLocally(Data<T>& data, const T& value)
{
    std::lock_guard guard(data.GetLock());
    data.Value() = value;
}

template <class T>
void RoundTrip(const Communication& comm, char area, uint16_t word, T value, uint16_t bit = 0)
{
    auto outObject = std::make_shared<Data<T>>(value);
    auto inObject = std::make_shared<Data<T>>();
    g_Kept.push_back(outObject);
    g_Kept.push_back(inObject);
    Data<T>& out = *outObject;
    Data<T>& in = *inObject;
    ASSERT_TRUE(comm.Register(Simple(area, word, &out, bit)));
    ASSERT_TRUE(comm.Register(Simple(area, word, &in, bit)));
    ASSERT_TRUE(comm.Write({&out})) << area << word << LastError();
    ASSERT_TRUE(comm.Read({&in})) << area << word;
    EXPECT_EQ(in.GetValue(), value) << area << word;
}

TEST_P(ModbusPeerTest, EveryDataTypeRoundTripsThroughHoldingRegistersAndCoils)
{
    for (const char* endianness : {"Big", "Little"}) {
        SCOPED_TRACE(endianness);
        auto text = std::make_shared<Data<DataModel::String>>(FixedText(8, "Halyard!"));
        auto back = std::make_shared<Data<DataModel::String>>(FixedText(8));
        g_Kept.push_back(text);
        g_Kept.push_back(back);
        Communication comm(TcpBag(std::string("PLC_") + endianness, server_port, endianness));
        ASSERT_TRUE(comm);
        ASSERT_TRUE(comm.Start());
        RoundTrip<int16_t>(comm, 'R', 100, -1234);
        RoundTrip<uint16_t>(comm, 'R', 101, 0xBEEF);
        RoundTrip<int>(comm, 'R', 102, -123456789);
        RoundTrip<unsigned int>(comm, 'R', 104, 0xDEADBEEFu);
        RoundTrip<int64_t>(comm, 'R', 106, -1234567890123456789LL);
        RoundTrip<uint64_t>(comm, 'R', 110, 0x0123456789ABCDEFull);
        RoundTrip<float>(comm, 'R', 114, 3.25f);
        RoundTrip<double>(comm, 'R', 116, -2.5e100);
        RoundTrip<bool>(comm, 'R', 120, true, 3);
        RoundTrip<bool>(comm, 'M', 7, true);
        RoundTrip<bool>(comm, 'M', 8, false);

        ASSERT_TRUE(comm.Register(Simple('R', 130, text.get())));
        ASSERT_TRUE(comm.Register(Simple('R', 130, back.get())));
        ASSERT_TRUE(comm.Write({text.get()}));
        ASSERT_TRUE(comm.Read({back.get()}));
        EXPECT_EQ(back->GetValue().GetText(), "Halyard!");
        EXPECT_TRUE(comm.state.GetValue());
    }
}

TEST_P(ModbusPeerTest, BitsInsideARegisterKeepTheirNeighbours)
{
    Data<uint16_t> word(0x00F0);
    Data<bool> bit3(true);
    Data<bool> bit4(false);
    Communication comm(TcpBag("PLC", server_port));
    ASSERT_TRUE(comm.Start());
    ASSERT_TRUE(comm.Register(Simple('R', 140, &word)));
    ASSERT_TRUE(comm.Register(Simple('R', 140, &bit3, 3)));
    ASSERT_TRUE(comm.Register(Simple('R', 140, &bit4, 4)));
    ASSERT_TRUE(comm.Write({&word}));
    ASSERT_TRUE(comm.Write({&bit3}));
    ASSERT_TRUE(comm.Write({&bit4}));
    ChangeLocally(bit3, false);
    ChangeLocally(bit4, true);
    ASSERT_TRUE(comm.Read({&word, &bit3, &bit4}));
    EXPECT_TRUE(bit3.GetValue());
    EXPECT_FALSE(bit4.GetValue());
    // Bits count from bit 0 of the first transmitted byte, the register's high byte: bit 3 is
    // register bit 11, bit 4 register bit 12; all other bits stay.
    EXPECT_EQ(word.GetValue(), 0x08F0) << std::hex << word.GetValue();
    Data<uint16_t> neighbour(0xFFFF);
    ASSERT_TRUE(comm.Register(Simple('R', 140, &neighbour, 8)));
    ASSERT_TRUE(comm.Read({&neighbour}));
    // Bits 8 to 23 span the low byte of R140 and the high byte of R141 (0), high byte first.
    EXPECT_EQ(neighbour.GetValue(), 0xF000) << std::hex << neighbour.GetValue();
}

// A {bool, uint16} structure with word alignment leaves a gap behind the bool: writing the
// structure keeps the gap's bits as the PLC has them.
TEST_P(ModbusPeerTest, AStructureWriteKeepsTheBitsOfItsAlignmentGaps)
{
    using kc::Core::AddressedTag;
    Data<uint16_t> first(0x00F0), second(0);
    Data<bool> flag(true);
    Data<uint16_t> member(0x1234);
    Communication comm(TcpBag("Gaps", server_port));
    ASSERT_TRUE(comm.Register(Simple('R', 100, &first)));
    ASSERT_TRUE(comm.Register(Simple('R', 101, &second)));
    ASSERT_TRUE(comm.Register(AddressedTag(AddressedTag::Kind::Structure, Address('R', 100),
                                           {Simple('R', 100, &flag), Simple('R', 100, &member)})));
    ASSERT_TRUE(comm.Start());
    ASSERT_TRUE(comm.Write({&first, &second}));
    ASSERT_TRUE(comm.Write({&flag, &member})) << LastError();
    ASSERT_TRUE(comm.Read({&first, &second}));
    EXPECT_EQ(first.GetValue(), 0x01F0) << std::hex << first.GetValue();
    EXPECT_EQ(second.GetValue(), 0x1234) << std::hex << second.GetValue();
}

TEST_P(ModbusPeerTest, WordOrderFollowsEndianness)
{
    struct Row
    {
        const char* endianness;
        uint16_t first;
        uint16_t second;
    };
    for (const Row& row : {Row{"Big", 0x1234, 0x5678}, Row{"Little", 0x5678, 0x1234}}) {
        SCOPED_TRACE(row.endianness);
        Data<unsigned int> value(0x12345678u);
        Data<uint16_t> first, second;
        Communication comm(
            TcpBag(std::string("Order") + row.endianness, server_port, row.endianness));
        ASSERT_TRUE(comm.Start());
        ASSERT_TRUE(comm.Register(Simple('R', 150, &value)));
        ASSERT_TRUE(comm.Register(Simple('R', 150, &first)));
        ASSERT_TRUE(comm.Register(Simple('R', 151, &second)));
        ASSERT_TRUE(comm.Write({&value}));
        ASSERT_TRUE(comm.Read({&first, &second}));
        EXPECT_EQ(first.GetValue(), row.first);
        EXPECT_EQ(second.GetValue(), row.second);
    }
}

TEST_P(ModbusPeerTest, InputRegistersAndDiscreteInputsAreRead)
{
    Data<uint16_t> input;
    Data<bool> odd, even(true);
    Communication comm(TcpBag("PLC", server_port));
    ASSERT_TRUE(comm.Start());
    ASSERT_TRUE(comm.Register(Simple('W', 5, &input)));
    ASSERT_TRUE(comm.Register(Simple('X', 3, &odd)));
    ASSERT_TRUE(comm.Register(Simple('X', 4, &even)));
    ASSERT_TRUE(comm.Read({&input, &odd, &even}));
    EXPECT_EQ(input.GetValue(), 5);
    EXPECT_TRUE(odd.GetValue());
    EXPECT_FALSE(even.GetValue());
}

TEST_P(ModbusPeerTest, ASubscribedTagFollowsTheServer)
{
    Data<uint16_t> counter;
    Communication comm(TcpBag("PLC", server_port));
    ASSERT_TRUE(comm.Register(Simple('W', 1, &counter)));
    ASSERT_TRUE(comm.Start());
    std::atomic<bool> subscribed{false};
    comm.Proxy().Subscribe({&counter}, [&](bool ok) { subscribed = ok; });
    ASSERT_TRUE(Eventually([&] { return subscribed.load(); }));
    ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 1; }));
    const uint16_t seen = counter.GetValue();
    EXPECT_TRUE(Eventually([&] { return counter.GetValue() != seen; }));
}

// A writable value changed by another thread goes to the PLC on its own; read-only values and
// values whose forwarding is switched off stay where they are, and held-back writes go out once
// processing is switched on again.
TEST_P(ModbusPeerTest, AChangedWritableValueIsWrittenToThePlc)
{
    namespace Command = kc::Core::Command;
    auto out = std::make_shared<Data<uint16_t>>();
    auto held = std::make_shared<Data<uint16_t>>();
    auto readOnly = std::make_shared<Data<uint16_t>>();
    Data<uint16_t> outBack, heldBack, readOnlyBack;
    {
        Communication comm(TcpBag("Implicit", server_port));
        ASSERT_TRUE(comm.Register(Simple('R', 300, out.get())));
        ASSERT_TRUE(comm.Register(Simple('R', 301, held.get())));
        ASSERT_TRUE(comm.Register(Simple('R', 302, readOnly.get(), 0, 1)));
        ASSERT_TRUE(comm.Register(Simple('R', 300, &outBack, 0, 1)));
        ASSERT_TRUE(comm.Register(Simple('R', 301, &heldBack, 0, 1)));
        ASSERT_TRUE(comm.Register(Simple('R', 302, &readOnlyBack, 0, 1)));
        ASSERT_TRUE(comm.Start());
        const auto onServer = [&](Data<uint16_t>& back, uint16_t value) {
            return Eventually([&] { return comm.Read({&back}) && back.GetValue() == value; });
        };

        readOnly->SetValue(77);
        out->SetValue(4321);
        EXPECT_TRUE(onServer(outBack, 4321));
        ASSERT_TRUE(comm.Read({&readOnlyBack}));
        EXPECT_EQ(readOnlyBack.GetValue(), 0);

        Command::ChangeImplicitWriteFwdState off;
        off.data = held.get();
        off.state = Command::ChangeImplicitWriteFwdState::Disable;
        ASSERT_TRUE(comm.Proxy().Execute(off));
        held->SetValue(11);
        out->SetValue(4322);
        EXPECT_TRUE(onServer(outBack, 4322));
        ASSERT_TRUE(comm.Read({&heldBack}));
        EXPECT_EQ(heldBack.GetValue(), 0);

        Command::ChangeImplicitWriteFwdState on;
        on.data = held.get();
        ASSERT_TRUE(comm.Proxy().Execute(on));
        ASSERT_TRUE(comm.Proxy().Execute(Command::TurnOffImplicitWrites{}));
        held->SetValue(12);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(comm.Read({&heldBack}));
            EXPECT_EQ(heldBack.GetValue(), 0);
        }
        ASSERT_TRUE(comm.Proxy().Execute(Command::TurnOnImplicitWrites{}));
        EXPECT_TRUE(onServer(heldBack, 12));
    }
    // The communication has gone first: changes reach nobody and nothing breaks.
    out->SetValue(1);
    held.reset();
}

TEST_P(ModbusPeerTest, AStoppedServerTurnsTheStateFalseOnceAndValuesReturnAfterARestart)
{
    Data<uint16_t> input;
    Communication comm(TcpBag("Restart", server_port));
    ASSERT_TRUE(comm.Register(Simple('W', 42, &input)));
    ASSERT_TRUE(comm.Start());
    comm.Proxy().Subscribe({&input}, {});
    ASSERT_TRUE(Eventually([&] { return input.GetValue() == 42 && comm.state.GetValue(); }));

    auto errors = std::make_shared<ErrorCounter>("Restart");
    kc::Error::Manager::Instance().RegisterObserver(errors);
    StopServer();
    EXPECT_TRUE(Eventually([&] { return !comm.state.GetValue(); }));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_LE(errors->Count(), 1);
    EXPECT_FALSE(comm.Read({&input}));
    EXPECT_EQ(input.GetValue(), 42);

    ASSERT_TRUE(RestartServer());
    EXPECT_TRUE(Eventually([&] { return comm.state.GetValue(); }, 30));
    EXPECT_TRUE(comm.Read({&input}));
    EXPECT_EQ(input.GetValue(), 42);
    kc::Error::Manager::Instance().UnregisterObserver(errors);
}

INSTANTIATE_TEST_SUITE_P(Peers, ModbusPeerTest, ::testing::Values(Peer::LibModbus, Peer::PyModbus),
                         [](const auto& info) {
                             return info.param == Peer::PyModbus ? std::string("PyModbus")
                                                                 : std::string("LibModbus");
                         });

struct BadPeerRow
{
    const char* mode;
};

class ModbusBadPeerTest : public ::testing::TestWithParam<BadPeerRow>
{
};

TEST_P(ModbusBadPeerTest, RequestsFailWithoutChangingValues)
{
    ServerProcess server({"--port", "0", GetParam().mode});
    ASSERT_TRUE(server.IsReady());
    Data<uint16_t> value(777);
    Communication comm(TcpBag(std::string("Bad") + GetParam().mode, server.Port()));
    ASSERT_TRUE(comm.Register(Simple('W', 5, &value)));
    ASSERT_TRUE(comm.Start());
    comm.state.SetValue(true);
    EXPECT_FALSE(comm.Read({&value}));
    EXPECT_EQ(value.GetValue(), 777);
    EXPECT_FALSE(comm.state.GetValue());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModbusBadPeerTest,
                         ::testing::Values(BadPeerRow{"--garbage"}, BadPeerRow{"--drop"},
                                           BadPeerRow{"--silent"},
                                           BadPeerRow{"--wrong-transaction"}),
                         [](const auto& info) {
                             return std::string(info.param.mode + 2) == "wrong-transaction"
                                        ? std::string("WrongTransaction")
                                        : std::string(info.param.mode + 2);
                         });

} // namespace

namespace {

// Enabling connects the stations of the registered tags at once: the state tag tells whether the
// PLC is there before the application asks for anything.
TEST(ModbusBackgroundConnectTest, EnablingReportsTheStateWithoutARequest)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady());
    Data<uint16_t> value;
    Communication comm(TcpBag("Reachable", server.Port()));
    ASSERT_TRUE(comm.Register(Simple('R', 1, &value)));
    std::atomic<int> calls{0};
    std::atomic<bool> reported{false};
    kc::Core::Command::SetConnectionStateCallback callback;
    callback.completion = [&](bool connected) {
        reported = connected;
        ++calls;
    };
    comm.Proxy().Execute(callback);
    ASSERT_TRUE(comm.Start());
    EXPECT_TRUE(Eventually([&] { return comm.state.GetValue(); }, 10));
    EXPECT_TRUE(Eventually([&] { return calls.load() == 1; }, 10));
    EXPECT_TRUE(reported.load());
}

// A connection that came up has answered nothing yet: the first answer (also a refusal) tells,
// and a PLC that accepts the connection but stays silent never does.
TEST(ModbusBackgroundConnectTest, AnAnswerSinceTheConnectionCameUpIsKnown)
{
    const auto answered = [](Communication& comm) {
        kc::Core::Command::HasAnswered asked;
        EXPECT_TRUE(comm.Proxy().Execute(asked));
        return asked.answered;
    };
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "answering");
        ServerProcess server(silent ? std::vector<std::string>{"--port", "0", "--silent"}
                                    : std::vector<std::string>{"--port", "0"});
        ASSERT_TRUE(server.IsReady());
        Data<uint16_t> value;
        Communication comm(TcpBag(silent ? "Silent" : "Answering", server.Port()));
        ASSERT_TRUE(comm.Register(Simple('R', 1, &value)));
        ASSERT_TRUE(comm.Start());
        ASSERT_TRUE(Eventually([&] { return comm.state.GetValue(); }, 10));
        EXPECT_FALSE(answered(comm)) << "connected, asked nothing yet";
        EXPECT_EQ(comm.Read({&value}), !silent);
        EXPECT_EQ(answered(comm), !silent);
    }
}

TEST(ModbusBackgroundConnectTest, AnUnreachablePlcTurnsTheStateFalseWithoutARequest)
{
    int port = 0;
    {
        ServerProcess gone({"--port", "0"});
        ASSERT_TRUE(gone.IsReady());
        port = gone.Port();
    }
    Data<uint16_t> value(5);
    Communication comm(TcpBag("Unreachable", port));
    ASSERT_TRUE(comm.Register(Simple('R', 1, &value)));
    comm.state.SetValue(true);
    ASSERT_TRUE(comm.Start());
    EXPECT_TRUE(Eventually([&] { return !comm.state.GetValue(); }, 15));
    EXPECT_EQ(value.GetValue(), 5);
}

} // namespace

namespace {

// A PLC that refuses the writes of one register: that value is retried in the background while
// the other tags keep being read.
TEST(ModbusRefusedWriteTest, OtherTagsKeepUpdatingWhileAWriteIsRetried)
{
    ServerProcess server({"--port", "0", "--animate", "--refuse-write", "310"});
    ASSERT_TRUE(server.IsReady());
    auto refused = std::make_shared<Data<uint16_t>>();
    auto accepted = std::make_shared<Data<uint16_t>>();
    Data<uint16_t> counter;
    Data<uint16_t> acceptedBack;
    Communication comm(TcpBag("Refused", server.Port()));
    ASSERT_TRUE(comm.Register(Simple('R', 310, refused.get())));
    ASSERT_TRUE(comm.Register(Simple('R', 311, accepted.get())));
    ASSERT_TRUE(comm.Register(Simple('W', 1, &counter, 0, 1 | 4)));
    ASSERT_TRUE(comm.Register(Simple('R', 311, &acceptedBack, 0, 1)));
    ASSERT_TRUE(comm.Start());
    comm.Proxy().Subscribe({&counter}, {});
    ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 0; }));

    refused->SetValue(1234);
    // Input register 1 counts every 100 ms: several steps, well after the first refusal.
    const uint16_t before = counter.GetValue();
    EXPECT_TRUE(Eventually([&] { return uint16_t(counter.GetValue() - before) >= 10; }))
        << counter.GetValue() - before;
    // Priority requests and other implicit writes are served as well.
    accepted->SetValue(99);
    EXPECT_TRUE(
        Eventually([&] { return comm.Read({&acceptedBack}) && acceptedBack.GetValue() == 99; }));
}

} // namespace

namespace {

// A PLC that refuses a register is there: the refused tag fails alone, the tags beside it in the
// same read get their values, and the communication stays connected while the refused tag is
// read cyclically and a write is refused, so its state never flaps.
TEST(ModbusRefusalTest, ARefusedTagFailsAloneAndTheStateStaysConnected)
{
    ServerProcess server(
        {"--port", "0", "--animate", "--refuse-read", "310", "--refuse-write", "330"});
    ASSERT_TRUE(server.IsReady());

    Data<uint16_t> seeds[2]{Data<uint16_t>(3000), Data<uint16_t>(3200)};
    Data<uint16_t> counter;
    Data<uint16_t> before(7);
    Data<uint16_t> refused(7);
    Data<uint16_t> after(7);
    Data<uint16_t> refusedWrite(1);
    Communication comm(TcpBag("Refusal", server.Port()));
    ASSERT_TRUE(comm.Register(Simple('W', 1, &counter, 0, 1 | 4)));
    ASSERT_TRUE(comm.Register(Simple('R', 300, &before, 0, 1)));
    ASSERT_TRUE(comm.Register(Simple('R', 310, &refused, 0, 1 | 4)));
    ASSERT_TRUE(comm.Register(Simple('R', 320, &after, 0, 1)));
    ASSERT_TRUE(comm.Register(Simple('R', 330, &refusedWrite, 0, 1 | 2)));
    ASSERT_TRUE(comm.Register(Simple('R', 300, &seeds[0], 0, 2)));
    ASSERT_TRUE(comm.Register(Simple('R', 320, &seeds[1], 0, 2)));
    std::atomic<int> lost{0};
    kc::Core::Command::SetConnectionStateCallback callback;
    callback.completion = [&](bool connected) { lost += connected ? 0 : 1; };
    comm.Proxy().Execute(callback);
    ASSERT_TRUE(comm.Start());
    comm.Proxy().Subscribe({&counter, &refused}, {});
    ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 0 && comm.state.GetValue(); }));
    ASSERT_TRUE(comm.Write({&seeds[0], &seeds[1]}));

    EXPECT_FALSE(comm.Read({&before, &refused, &after}));
    EXPECT_EQ(before.GetValue(), 3000);
    EXPECT_EQ(refused.GetValue(), 7);
    EXPECT_EQ(after.GetValue(), 3200);
    EXPECT_FALSE(comm.Write({&refusedWrite}));
    EXPECT_NE(LastError().find("Modbus exception"), std::string::npos) << LastError();

    // Input register 1 counts every 100 ms: the cyclic reads of both tags go on meanwhile.
    const uint16_t start = counter.GetValue();
    EXPECT_TRUE(Eventually([&] { return uint16_t(counter.GetValue() - start) >= 10; }));
    EXPECT_TRUE(comm.state.GetValue());
    EXPECT_EQ(lost.load(), 0) << "the state went down while the PLC answered";
}

} // namespace
