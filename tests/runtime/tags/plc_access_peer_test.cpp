// A value of the tag model through PlcAccess and the loaded DRV.Modbus plug-in to the libmodbus
// test server on loopback, checked from the server's side with a client of its own.
#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/PlcAccessPeerLink.h>

#include <tags/CommunicationRecord.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/UpdateObserver.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>
#include <services/TaskQueue.h>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace Tag {
namespace {

using Halyard::Test::HoldingRegister;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

class Changes final : public UpdateObserver
{
public:
    void OnUpdate(DataModel::DataAbs*) override { seen.push_back(value->AsUInt16()); }
    Value* value = nullptr;
    std::vector<std::uint16_t> seen;
};

class PlcAccessPeerTest : public ::testing::Test
{
protected:
    PlcAccessPeerTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }

    // The value, served by communication 1 at holding register 300.
    void Connect(int port, Value& value)
    {
        ASSERT_NO_FATAL_FAILURE(link.Connect(port, value, 300));
        EXPECT_EQ(CommunicationIndexFinder(access.GetCommunication(1)), 1);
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
    Halyard::Test::PlcAccessPeerLink link;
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
