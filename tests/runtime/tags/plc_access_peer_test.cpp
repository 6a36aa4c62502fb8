// A value of the tag model through PlcAccess and the loaded DRV.Modbus plug-in to the libmodbus
// test server on loopback, checked from the server's side with a client of its own.
#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>

#include <tags/CommunicationRecord.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/UpdateObserver.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>
#include <util/TaskQueue.h>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace Tag {
namespace {

using Halyard::Test::HoldingRegister;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

class ManagerRecord final : public CommunicationRecordAbs
{
public:
    int GetManagerNumber(std::uint8_t index) const override
    {
        const auto found = numbers.find(index);
        return found == numbers.end() ? kc::detail::Manager::NoCommunication : found->second;
    }
    std::map<std::uint8_t, int> numbers;
};

class Changes final : public UpdateObserver
{
public:
    void OnUpdate(DataModel::DataAbs*) override { seen.push_back(value->AsUInt16()); }
    Value* value = nullptr;
    std::vector<std::uint16_t> seen;
};

// Communication index 1 of the project on the server; communication 0 failed to be created, so
// its manager number is not its index.
class PlcAccessPeerTest : public ::testing::Test
{
protected:
    PlcAccessPeerTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }
    ~PlcAccessPeerTest() override
    {
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        if (m_Number != kc::detail::Manager::NoCommunication) {
            kc::Manager::Instance().CloseCommunication(m_Number);
        }
        kc::Manager::Destroy();
    }

    // The value, served by communication 1 at holding register 300.
    void Connect(int port, Value& value)
    {
        value.SetCommunicationMask(0x02);
        m_Number = kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        auto record = std::make_shared<ManagerRecord>();
        record->numbers[1] = m_Number;
        access.SetCommunicationRecord(record);
        access.SetNumberOfCommunications(2);
        const kc::CommunicationProxy proxy = access.GetCommunication(1);
        ASSERT_TRUE(proxy);
        ASSERT_TRUE(proxy.RegisterTag(HoldingRegister(300, value.GetData())));
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        ASSERT_TRUE(enable.result->Get());
        EXPECT_EQ(CommunicationIndexFinder(proxy), 1);
    }
    // Holds the implicit write back, so that the explicit one is what reaches the server.
    bool SetAndWrite(NumericValueImpl<uint16_t>& value, uint16_t number)
    {
        access.SwitchValueCommand(&value, true);
        value.Set(number);
        const bool written = access.WriteValue(&value);
        access.SwitchValueCommand(&value, false);
        return written;
    }

    PlcAccess& access = PlcAccess::Instance();

private:
    int m_Number = kc::detail::Manager::NoCommunication;
};

TEST_F(PlcAccessPeerTest, AValueTravelsToTheServerAndBack)
{
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0"});
    ASSERT_TRUE(server->IsReady()) << "the libmodbus test server did not start";
    ServerClient client(server->Port());
    ASSERT_TRUE(client.IsConnected());
    NumericValueImpl<uint16_t> value(0);
    Changes changes;
    changes.value = &value;
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&changes));
    Connect(server->Port(), value);

    EXPECT_TRUE(SetAndWrite(value, 1234));
    EXPECT_EQ(client.Read(300), 1234);
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(changes.seen, std::vector<std::uint16_t>{1234});

    ASSERT_TRUE(client.Write(300, 4321));
    EXPECT_TRUE(access.ReadValue(&value));
    EXPECT_EQ(value.Get(), 4321);
    // The driver's store of the received value reaches the value's observers.
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(changes.seen, (std::vector<std::uint16_t>{1234, 4321}));

    // A server that is gone: the write is reported as failed.
    server.reset();
    EXPECT_FALSE(SetAndWrite(value, 99));
    value.GetObservedData().RemoveObserver(&changes);
}

TEST_F(PlcAccessPeerTest, AServerThatNeverAnswersFailsTheTransfersWithoutHanging)
{
    ServerProcess server({"--port", "0", "--silent"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    NumericValueImpl<uint16_t> value(777);
    Connect(server.Port(), value);
    EXPECT_FALSE(access.ReadValue(&value));
    EXPECT_EQ(value.Get(), 777);
    EXPECT_FALSE(SetAndWrite(value, 5));
}

} // namespace
} // namespace Tag
