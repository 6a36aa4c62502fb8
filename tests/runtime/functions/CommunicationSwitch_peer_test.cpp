// Switching a real communication off and on: DRV.Modbus on the libmodbus test server, whose input
// register 9999 counts the requests it served.
#include "RuntimeFunctionsFixture.h"

#include <support/ModbusPeer.h>

#include <drivers/modbus/plugin/ServerProcess.h>

#include <sf/CommunicationFunctions.h>

#include <tags/InternalValues.h>
#include <tags/NumericValue.h>

#include <core/command/Commands.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using SF::Caller;

namespace {

using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;
using Strings = std::vector<std::string>;

constexpr int RequestCounter = 9999;
constexpr std::uint16_t TagRegister = 600;
constexpr std::uint32_t TagId = 77;

// Communication index 1 is the manager's communication of the number.
class OneCommunication final : public Tag::CommunicationRecordAbs
{
public:
    explicit OneCommunication(int number) : m_Number(number) {}
    // Any index other than 1 is answered with NoCommunication, so nothing but the connection under
    // test can be reached.
    int GetManagerNumber(std::uint8_t index) const override
    {
        return index == 1 ? m_Number : kc::detail::Manager::NoCommunication;
    }

private:
    int m_Number;
};

// Holds one tag behind one Modbus register and the communication that reads it. Connect must have
// run before ReadTag or Switch has a communication to work on.
class CommunicationSwitchPeerTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    CommunicationSwitchPeerTest()
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        Tag::ValueManager::Instance()->AddBucket(TagId, 1);
        Tag::ValueManager::Instance()->SetValue(TagId, Tag::Value::Create<std::uint16_t>(0));
    }
    // The order matters: PlcAccess first loses the record that names the communication, then the
    // communication is closed, then its manager is destroyed. m_Number is still -1 if a test
    // stopped before Connect, and then there is nothing to close.
    ~CommunicationSwitchPeerTest() override
    {
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
        if (m_Number >= 0) {
            kc::Manager::Instance().CloseCommunication(m_Number);
        }
        kc::Manager::Destroy();
    }

    // The assertions in here only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well. The tag is registered and registration finished before the
    // communication is enabled.
    void Connect(int port)
    {
        m_Number = kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(port, 1));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(m_Number);
        ASSERT_TRUE(proxy.RegisterTag(Halyard::Test::HoldingRegister(TagRegister, Data())));
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        // The count is 2 because the communication in use has index 1, after index 0.
        Tag::PlcAccess::Instance().SetNumberOfCommunications(2);
        Tag::PlcAccess::Instance().SetCommunicationRecord(
            std::make_shared<OneCommunication>(m_Number));
        // The active flag of index 1 starts as true, so the first Switch turns the communication
        // off.
        Internal(Tag::InternalId::CommunicationActive + 1).Set(true);
    }

    // The same data object is registered with the driver and passed to ReadTag, so a value read
    // from the register shows up in the tag that the tests look at.
    static DataModel::DataAbs* Data()
    {
        return Tag::ValueManager::Instance()->Find(TagId)->GetData();
    }
    static bool ReadTag() { return Tag::PlcAccess::Instance().PriorityReadSync(1, {Data()}); }

    // Each call toggles communication 1. Mode 0 lasts for this run, while mode 1 is also written
    // to the configuration.
    bool Switch(std::uint16_t id, std::uint8_t mode, Caller caller, std::uint16_t value)
    {
        SF::SpecialFunctions::Completion none;
        return SF::SetCommunicationOff{&m_Runtime, 1, mode}(id, {}, {}, value, caller, none);
    }

    int m_Number = -1;
};

TEST_F(CommunicationSwitchPeerTest, ASwitchedOffCommunicationSendsNothingUntilSwitchedOn)
{
    // Port 0 lets the system pick a free port, which Port() then reports.
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_TRUE(plc.Write(TagRegister, 41));
    ASSERT_NO_FATAL_FAILURE(Connect(server.Port()));
    ASSERT_TRUE(ReadTag());
    EXPECT_EQ(41, Tag::ValueManager::Instance()->Find(TagId)->AsUInt16());
    // Drops the events of connecting, so that the later comparison sees those of the switches
    // only.
    TakeEvents();

    EXPECT_TRUE(Switch(2817, 0, Caller::Screen, 0xFFFF));
    EXPECT_FALSE(Internal(Tag::InternalId::CommunicationActive + 1).AsBool());
    const int before = plc.ReadInput(RequestCounter);
    EXPECT_FALSE(ReadTag());
    // Reading the counter is a request too and adds 1. Had the switched-off tag read reached the
    // server, the difference would be 2.
    EXPECT_EQ(before + 1, plc.ReadInput(RequestCounter)) << "only the counter's own read";

    EXPECT_TRUE(Switch(2817, 0, Caller::Screen, 0xFFFF));
    EXPECT_TRUE(Internal(Tag::InternalId::CommunicationActive + 1).AsBool());
    // A new value in the register proves that the next read really goes to the server, as a stale
    // tag would still show 41.
    ASSERT_TRUE(plc.Write(TagRegister, 42));
    EXPECT_TRUE(ReadTag());
    EXPECT_EQ(42, Tag::ValueManager::Instance()->Find(TagId)->AsUInt16());
    EXPECT_EQ((Strings{"<Communication On/Off on Connection>\t\t 1 (Off)",
                       "<Communication On/Off on Connection>\t\t 1 (On)"}),
              TakeEvents());
    EXPECT_EQ(0u, LoadConfiguration()->GetCommunicationOff()) << "for this run only";

    // For good: the mask holds bit 1 for the next start.
    EXPECT_TRUE(Switch(2843, 1, Caller::Script, 0));
    // The communication was on again, so the persistent call has turned it off at once and not
    // just for the next start.
    EXPECT_FALSE(ReadTag());
    EXPECT_EQ(0x2u, LoadConfiguration()->GetCommunicationOff());
    EXPECT_EQ(Strings{"<Persistent on Connection>\t\t 1 (Off)"}, TakeEvents());
    EXPECT_EQ(Strings{}, m_Messages.Texts());
}

TEST_F(CommunicationSwitchPeerTest, ACommunicationWhosePeerIsGoneStillSwitchesWithinTheBound)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Connect(server.Port()));
    ASSERT_TRUE(ReadTag());
    server.Stop();
    // The failed read makes the driver notice the lost peer before the switching begins.
    EXPECT_FALSE(ReadTag());
    TakeEvents();

    EXPECT_TRUE(Switch(2817, 0, Caller::Screen, 0xFFFF));
    // Switching on succeeds and sets the active flag although no server answers: the result tells
    // that the switch was made, not that the peer can be reached.
    EXPECT_TRUE(Switch(2817, 0, Caller::Screen, 0xFFFF));
    EXPECT_TRUE(Internal(Tag::InternalId::CommunicationActive + 1).AsBool());
    EXPECT_EQ((Strings{"<Communication On/Off on Connection>\t\t 1 (Off)",
                       "<Communication On/Off on Connection>\t\t 1 (On)"}),
              TakeEvents());
    EXPECT_EQ(Strings{}, m_Messages.Texts());
}

} // namespace
