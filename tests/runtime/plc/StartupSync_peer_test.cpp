// The start-up read and the slave syncer over two real Modbus communications: DRV.Modbus on two
// libmodbus test servers, one the master and one the slave of the same two tags.
#include "PlcFixture.h"
#include <support/ModbusPeer.h>

#include <drivers/modbus/plugin/ServerProcess.h>

#include <plc/StartupRead.h>

#include <support/SystemMessageRecorder.h>

#include <services/ShutdownHooks.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/SlaveSyncer.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Bag;
using Halyard::Test::HoldingRegister;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

constexpr std::uint16_t FirstRegister = 300;

// Communication 0 is the master, communication 1 the slave of two tags that both serve.
class StartupSyncPeerTest : public ::testing::Test
{
protected:
    StartupSyncPeerTest()
        : fixture(2), syncer([this](std::uint8_t i) { return fixture.set.GetCommunication(i); })
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        for (std::uint8_t i = 0; i < 2; ++i) {
            systemValues.push_back(Tag::Value::Create(std::uint32_t{0}));
            fixture.runtime.AddSystemValue(112 + i, systemValues.back().Get());
        }
    }
    ~StartupSyncPeerTest() override
    {
        Tiller::Utility::ShutdownHooks::Instance().RunAll();
        for (const int number : m_Numbers) {
            kc::Manager::Instance().CloseCommunication(number);
        }
        for (std::uint8_t i = 0; i < 2; ++i) {
            fixture.set.SetCommunication(i, -1, kc::CommunicationProxy());
        }
        kc::Manager::Destroy();
    }

    // Creates communication i on the port and registers both tags there; with cyclic reading
    // they are subscribed at once, so the communication keeps storing its PLC's values into the
    // objects that both communications share.
    void Connect(std::uint8_t i, int port, bool cyclic = false)
    {
        const int number = kc::Manager::Instance().CreateCommunication(Bag(port, i));
        ASSERT_NE(number, kc::detail::Manager::NoCommunication);
        m_Numbers.push_back(number);
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(number);
        fixture.set.SetCommunication(i, number, proxy);
        for (std::uint16_t k = 0; k < 2; ++k) {
            const std::uint32_t ioMode = cyclic ? (1 | 2 | 4) : (1 | 2);
            ASSERT_TRUE(
                proxy.RegisterTag(HoldingRegister(FirstRegister + k, values[k].GetData(), ioMode)));
        }
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        if (cyclic) {
            ASSERT_TRUE(proxy.Subscribe({values[0].GetData(), values[1].GetData()}, {}, {}));
        }
    }
    // Both tags read at start-up on their master 0 and kept in step on slave 1.
    void Start()
    {
        fixture.rows = {Halyard::Test::MakeRow(1, {0, 0}), Halyard::Test::MakeRow(1, {0, 0})};
        for (std::uint32_t row = 0; row < 2; ++row) {
            Plc::PlanRecord record;
            record.sequence = row;
            record.registration = Halyard::Test::Registration(row, -1, values[row].GetData());
            record.startupFlags = Plc::StartupFlag::Always | Plc::StartupFlag::ReadAtStartup;
            record.firstCommunication = 0;
            plan.Simple().emplace(row, record);
        }
        masks = {0x03, 0x03};
        starter = std::make_unique<Plc::CommunicationsStarter>(
            fixture.Table(), plan, masks,
            Plc::CommunicationsStarter::Options{[](const Plc::CommunicationTable&) {}, &queue,
                                                &syncer});
        starter->Start();
    }
    // The test thread is the GUI thread: it runs the queue for the time or until the condition.
    template <typename Condition> bool RunQueue(std::chrono::milliseconds time, Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::uint32_t Synchronised(std::uint8_t i) const { return systemValues[i]->AsUInt32(); }

    Halyard::Test::PlcFixture fixture;
    Halyard::Test::SystemMessageRecorder messages;
    Tag::NumericValueImpl<std::uint16_t> values[2]{Tag::NumericValueImpl<std::uint16_t>(0),
                                                   Tag::NumericValueImpl<std::uint16_t>(0)};
    std::vector<Tag::Value::OwnedPtr> systemValues;
    Plc::TagRegistrationPlan plan;
    std::vector<std::uint8_t> masks;
    Tiller::Utility::TaskQueue queue;
    kc::Feature::detail::SlaveSyncer syncer;
    std::unique_ptr<Plc::CommunicationsStarter> starter;

private:
    std::vector<int> m_Numbers;
};

TEST_F(StartupSyncPeerTest, TheSlaveReceivesTheMastersValues)
{
    ServerProcess master({"--port", "0"});
    ServerProcess slave({"--port", "0"});
    ASSERT_TRUE(master.IsReady() && slave.IsReady()) << "the libmodbus test servers did not start";
    ServerClient masterClient(master.Port());
    ServerClient slaveClient(slave.Port());
    ASSERT_TRUE(masterClient.IsConnected() && slaveClient.IsConnected());
    ASSERT_TRUE(masterClient.Write(FirstRegister, 1234));
    ASSERT_TRUE(masterClient.Write(FirstRegister + 1, 77));
    ASSERT_TRUE(slaveClient.Write(FirstRegister, 0));
    ASSERT_TRUE(slaveClient.Write(FirstRegister + 1, 0));
    Connect(0, master.Port());
    Connect(1, slave.Port());

    Start();
    ASSERT_TRUE(RunQueue(std::chrono::seconds(20),
                         [&] { return Synchronised(0) == 1 && Synchronised(1) == 1; }))
        << Synchronised(0) << Synchronised(1) << " " << values[0].Get() << " "
        << slaveClient.Read(FirstRegister);
    EXPECT_EQ(values[0].Get(), 1234);
    EXPECT_EQ(slaveClient.Read(FirstRegister), 1234);
    EXPECT_EQ(slaveClient.Read(FirstRegister + 1), 77);
    EXPECT_EQ(masterClient.Read(FirstRegister), 1234);
}

// Both communications read the shared tags cyclically, the slave first: the slave's old values
// land in the shared objects, yet the master keeps its own and the slave ends with the master's.
TEST_F(StartupSyncPeerTest, TheMasterKeepsItsValuesWhileTheSlaveReadsCyclically)
{
    ServerProcess master({"--port", "0"});
    ServerProcess slave({"--port", "0"});
    ASSERT_TRUE(master.IsReady() && slave.IsReady()) << "the libmodbus test servers did not start";
    ServerClient masterClient(master.Port());
    ServerClient slaveClient(slave.Port());
    ASSERT_TRUE(masterClient.IsConnected() && slaveClient.IsConnected());
    ASSERT_TRUE(masterClient.Write(FirstRegister, 140) &&
                masterClient.Write(FirstRegister + 1, 141));
    ASSERT_TRUE(slaveClient.Write(FirstRegister, 540) && slaveClient.Write(FirstRegister + 1, 541));
    Connect(1, slave.Port(), true);
    ASSERT_TRUE(RunQueue(std::chrono::seconds(10), [&] { return values[1].Get() == 541; }))
        << "the slave's cyclic read never arrived";
    Connect(0, master.Port(), true);

    Start();
    ASSERT_TRUE(RunQueue(std::chrono::seconds(20),
                         [&] { return Synchronised(0) == 1 && Synchronised(1) == 1; }));
    // Both keep reading for a while; nothing may carry one PLC's value into the other.
    RunQueue(std::chrono::milliseconds(500), [] { return false; });
    EXPECT_EQ(masterClient.Read(FirstRegister), 140);
    EXPECT_EQ(masterClient.Read(FirstRegister + 1), 141);
    EXPECT_EQ(slaveClient.Read(FirstRegister), 140);
    EXPECT_EQ(slaveClient.Read(FirstRegister + 1), 141);
    EXPECT_EQ(values[0].Get(), 140);
    EXPECT_EQ(values[1].Get(), 141);
}

// The master's server never answers: nothing reaches the slave, no communication is marked, and
// the stop hook ends the worker that waits for the answer.
TEST_F(StartupSyncPeerTest, AMasterThatDoesNotAnswerLeavesTheSlaveUntouched)
{
    ServerProcess master({"--port", "0", "--silent"});
    ServerProcess slave({"--port", "0"});
    ASSERT_TRUE(master.IsReady() && slave.IsReady()) << "the libmodbus test servers did not start";
    ServerClient slaveClient(slave.Port());
    ASSERT_TRUE(slaveClient.IsConnected());
    ASSERT_TRUE(slaveClient.Write(FirstRegister, 5));
    ASSERT_TRUE(slaveClient.Write(FirstRegister + 1, 6));
    Connect(0, master.Port());
    Connect(1, slave.Port());

    Start();
    RunQueue(std::chrono::milliseconds(2500), [] { return false; });
    EXPECT_EQ(Synchronised(0), 0u);
    EXPECT_EQ(Synchronised(1), 0u);
    EXPECT_EQ(slaveClient.Read(FirstRegister), 5);
    EXPECT_EQ(slaveClient.Read(FirstRegister + 1), 6);

    const auto before = std::chrono::steady_clock::now();
    Tiller::Utility::ShutdownHooks::Instance().RunAll();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(syncer.GetRunCount(), 0u);
}

} // namespace
