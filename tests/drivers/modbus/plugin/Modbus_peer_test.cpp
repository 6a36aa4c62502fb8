// The loaded DRV.Modbus plug-in against the libmodbus server on loopback: round trips of every
// data type and memory type, word orders, subscriptions, a server that stops and comes back,
// and servers that misbehave.
#include "Bags.h"
#include "ServerProcess.h"

#include <modbus/contract/Commands.h>
#include <modbus/contract/SpecialTag.h>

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

class ErrorCounter : public kc::Error::ObserverAbs
{
public:
    explicit ErrorCounter(std::string prefix) : m_Prefix(std::move(prefix)) {}
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        if (message && message->GetMessageW().rfind(m_Prefix, 0) == 0) {
            ++m_Count;
        }
    }
    int Count() const { return m_Count.load(); }

private:
    std::string m_Prefix;
    std::atomic<int> m_Count{0};
};

class Communication
{
public:
    Communication(kc::Core::ConnectionProperties bag)
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
        bag.Set("CommunicationID", 0x100301u);
        m_Index = kc::Manager::Instance().CreateCommunication(bag);
        m_Proxy = kc::Manager::Instance().GetCommunication(m_Index);
        if (m_Proxy) {
            m_Proxy.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&state));
        }
    }
    ~Communication()
    {
        m_Proxy = {};
        if (m_Index != kc::detail::Manager::NoCommunication) {
            kc::Manager::Instance().CloseCommunication(m_Index);
        }
    }
    const kc::CommunicationProxy& Proxy() const { return m_Proxy; }
    explicit operator bool() const { return static_cast<bool>(m_Proxy); }

    bool Register(const kc::Core::AddressedTag& tag) const { return m_Proxy.RegisterTag(tag); }
    bool Start() const
    {
        m_Proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        return m_Proxy.Execute(enable) && enable.result->Get();
    }
    bool Write(std::vector<DataModel::DataAbs*> list) const
    {
        return m_Proxy.PriorityWriteSync(list);
    }
    bool Read(std::vector<DataModel::DataAbs*> list) const
    {
        return m_Proxy.PriorityReadSync(list);
    }

    Data<bool> state{false};

private:
    int m_Index = kc::detail::Manager::NoCommunication;
    kc::CommunicationProxy m_Proxy;
};

struct ModbusPeerTest : ::testing::Test
{
    ServerProcess server{{"--port", "0", "--animate"}};

    void SetUp() override { ASSERT_TRUE(server.IsReady()); }
};

std::string LastError()
{
    auto message = kc::Error::Manager::Instance().GetLastErrorMessage();
    return message ? ": " + message->GetMessageW() : std::string();
}

// Writes the value through one object and reads it back through another at the same address.
// The registered data objects must outlive the communication.
std::vector<std::shared_ptr<DataModel::DataAbs>> g_Kept;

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

TEST_F(ModbusPeerTest, EveryDataTypeRoundTripsThroughHoldingRegistersAndCoils)
{
    for (const char* endianness : {"Big", "Little"}) {
        SCOPED_TRACE(endianness);
        auto text = std::make_shared<Data<DataModel::String>>(FixedText(8, "Halyard!"));
        auto back = std::make_shared<Data<DataModel::String>>(FixedText(8));
        g_Kept.push_back(text);
        g_Kept.push_back(back);
        Communication comm(TcpBag(std::string("PLC_") + endianness, server.Port(), endianness));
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

TEST_F(ModbusPeerTest, BitsInsideARegisterKeepTheirNeighbours)
{
    Data<uint16_t> word(0x00F0);
    Data<bool> bit3(true);
    Data<bool> bit4(false);
    Communication comm(TcpBag("PLC", server.Port()));
    ASSERT_TRUE(comm.Start());
    ASSERT_TRUE(comm.Register(Simple('R', 140, &word)));
    ASSERT_TRUE(comm.Register(Simple('R', 140, &bit3, 3)));
    ASSERT_TRUE(comm.Register(Simple('R', 140, &bit4, 4)));
    ASSERT_TRUE(comm.Write({&word}));
    ASSERT_TRUE(comm.Write({&bit3}));
    ASSERT_TRUE(comm.Write({&bit4}));
    bit3.SetValue(false);
    bit4.SetValue(true);
    ASSERT_TRUE(comm.Read({&word, &bit3, &bit4}));
    EXPECT_TRUE(bit3.GetValue());
    EXPECT_FALSE(bit4.GetValue());
    // The bit is counted in the register's transmitted byte order; all other bits stay.
    EXPECT_EQ(__builtin_popcount(word.GetValue() ^ 0x00F0u), 1) << word.GetValue();
}

TEST_F(ModbusPeerTest, WordOrderFollowsEndianness)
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
            TcpBag(std::string("Order") + row.endianness, server.Port(), row.endianness));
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

TEST_F(ModbusPeerTest, InputRegistersAndDiscreteInputsAreRead)
{
    Data<uint16_t> input;
    Data<bool> odd, even(true);
    Communication comm(TcpBag("PLC", server.Port()));
    ASSERT_TRUE(comm.Start());
    ASSERT_TRUE(comm.Register(Simple('W', 5, &input)));
    ASSERT_TRUE(comm.Register(Simple('X', 3, &odd)));
    ASSERT_TRUE(comm.Register(Simple('X', 4, &even)));
    ASSERT_TRUE(comm.Read({&input, &odd, &even}));
    EXPECT_EQ(input.GetValue(), 5);
    EXPECT_TRUE(odd.GetValue());
    EXPECT_FALSE(even.GetValue());
}

TEST_F(ModbusPeerTest, ASubscribedTagFollowsTheServer)
{
    Data<uint16_t> counter;
    Communication comm(TcpBag("PLC", server.Port()));
    ASSERT_TRUE(comm.Register(Simple('W', 1, &counter)));
    ASSERT_TRUE(comm.Start());
    std::atomic<bool> subscribed{false};
    comm.Proxy().Subscribe({&counter}, [&](bool ok) { subscribed = ok; });
    ASSERT_TRUE(Eventually([&] { return subscribed.load(); }));
    ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 1; }));
    const uint16_t seen = counter.GetValue();
    EXPECT_TRUE(Eventually([&] { return counter.GetValue() != seen; }));
}

TEST(ModbusPeerRestartTest, AStoppedServerTurnsTheStateFalseOnceAndValuesReturnAfterARestart)
{
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0"});
    ASSERT_TRUE(server->IsReady());
    const int port = server->Port();
    Data<uint16_t> input;
    Communication comm(TcpBag("Restart", port));
    ASSERT_TRUE(comm.Register(Simple('W', 42, &input)));
    ASSERT_TRUE(comm.Start());
    comm.Proxy().Subscribe({&input}, {});
    ASSERT_TRUE(Eventually([&] { return input.GetValue() == 42 && comm.state.GetValue(); }));

    auto errors = std::make_shared<ErrorCounter>("Restart");
    kc::Error::Manager::Instance().RegisterObserver(errors);
    server.reset();
    EXPECT_TRUE(Eventually([&] { return !comm.state.GetValue(); }));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_LE(errors->Count(), 1);
    EXPECT_FALSE(comm.Read({&input}));
    EXPECT_EQ(input.GetValue(), 42);

    server =
        std::make_unique<ServerProcess>(std::vector<std::string>{"--port", std::to_string(port)});
    ASSERT_TRUE(server->IsReady());
    EXPECT_TRUE(Eventually([&] { return comm.state.GetValue(); }, 30));
    EXPECT_TRUE(comm.Read({&input}));
    kc::Error::Manager::Instance().UnregisterObserver(errors);
}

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
