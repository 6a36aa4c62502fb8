// A momentary button whose bit goes to the PLC at once: through the assign-and-sync write, the
// loaded DRV.Modbus plug-in and the libmodbus test server on loopback, read back from the
// server's side with a client of its own.
#include "support/FakeControlServices.h"
#include "support/FakeSubscriptionHost.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>

#include <controls/Button.h>
#include <controls/ItemActions.h>

#include <tags/AssignAndSyncWrite.h>
#include <tags/CommunicationRecord.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>

#include <kit/GUI.h>
#include <kit/GUIEvent.h>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace Halyard::Test {
namespace {

// The tag is registered under this number as an 'M' address and the coil is read back at the same
// number, so the test also needs the driver to map M40 to coil 40 with no offset.
constexpr uint16_t CoilNumber = 40;

// Maps communication index 0 to the manager's number. Every other index answers NoCommunication.
class ManagerRecord final : public Tag::CommunicationRecordAbs
{
public:
    explicit ManagerRecord(int number) : m_Number(number) {}
    int GetManagerNumber(std::uint8_t index) const override
    {
        return index == 0 ? m_Number : kc::detail::Manager::NoCommunication;
    }

private:
    int m_Number;
};

// The server's coil as its own client reads it; -1 when the read fails.
int ReadCoil(int port, int address)
{
    // Each call opens a connection of its own, so it sees what the server holds and not what the
    // driver believes it wrote.
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    if (context == nullptr)
        return -1;
    int result = -1;
    uint8_t bit = 0;
    // modbus_read_bits returns the number of bits read, so only an answer of exactly 1 counts. A
    // failed read stays -1 and cannot pass for a cleared coil.
    if (modbus_connect(context) == 0 && modbus_read_bits(context, address, 1, &bit) == 1)
        result = bit;
    modbus_close(context);
    modbus_free(context);
    return result;
}

class ButtonPeerTest : public ::testing::Test
{
protected:
    ButtonPeerTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }
    // The button goes first, while the value and host it points to still exist. The access
    // singleton outlives the test, so its slot count and record are reset here before the
    // communication is closed and the manager destroyed.
    ~ButtonPeerTest() override
    {
        root.RemoveAllObjects();
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        if (m_Number != kc::detail::Manager::NoCommunication)
            kc::Manager::Instance().CloseCommunication(m_Number);
        kc::Manager::Destroy();
    }

    void Connect(int port)
    {
        value.SetCommunicationMask(0x01);
        // The number is stored before anything is asserted, so the destructor can close the
        // communication even when a later step of Connect fails.
        m_Number = kc::Manager::Instance().CreateCommunication(Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        access.SetCommunicationRecord(std::make_shared<ManagerRecord>(m_Number));
        access.SetNumberOfCommunications(1);
        const kc::CommunicationProxy proxy = access.GetCommunication(0);
        ASSERT_TRUE(proxy);
        // The tag is registered before RegistrationFinished, and the communication is enabled only
        // after that.
        ASSERT_TRUE(proxy.RegisterTag(AddressedAt('M', CoilNumber, value.GetData())));
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        ASSERT_TRUE(enable.result->Get());
    }

    // A momentary button of item type 1001: the bit is set on press and cleared on release.
    Controls::Button* MakeMomentary()
    {
        Controls::ItemHead head = Controls::ItemHead::FromRect(10, 10, 110, 60, 0, 0);
        head.itemType = 1001;
        head.inputByte = 0x80;
        auto* button = new Controls::Button(
            &root, &host, head,
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(&value), 0));
        // The two actions differ only in the bit value they write: true on press, false on
        // release.
        button->SetPressAction(std::make_unique<Controls::BitWriteAction>(&value, true, true, 0));
        button->SetReleaseAction(
            std::make_unique<Controls::BitWriteAction>(&value, true, false, 0));
        // The end of the test relies on this: deleting the held button must still run the release
        // action.
        button->SetReleaseOnHide(true);
        return button;
    }
    void Send(EventType_t type)
    {
        // The point (50, 30) lies inside the button's rectangle, which starts at (10, 10), so both
        // press and release hit it.
        root.HandleEvent(CGUIMouseEvent(type, 50, 30, GUIModifier::LeftButton, 0));
    }

    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    Tag::NumericValueImpl<bool> value{false};
    Tag::AssignAndSyncWriteHalyard writer;
    FakeSubscriptionHost host;
    FakeControlServices services;
    // Declared last, so it is destroyed before the host, writer and value above.
    CGUI root{0, 0, 800, 480};

private:
    int m_Number = kc::detail::Manager::NoCommunication;
};

TEST_F(ButtonPeerTest, MomentaryButtonSetsTheCoilWhileHeld)
{
    // Port 0 leaves the choice of a free port to the system, so the real one is taken from
    // server.Port().
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Connect(server.Port());
    services.syncWrite = &writer;
    services.Install();

    Controls::Button* button = MakeMomentary();
    Send(ET_LBUTTONDOWN);
    // The coil is read straight after the event with no wait, so the write has to be complete when
    // HandleEvent returns.
    EXPECT_EQ(ReadCoil(server.Port(), CoilNumber), 1);
    Send(ET_LBUTTONUP);
    EXPECT_EQ(ReadCoil(server.Port(), CoilNumber), 0);

    // Its screen goes while the button is held: the release still clears the coil.
    Send(ET_LBUTTONDOWN);
    EXPECT_EQ(ReadCoil(server.Port(), CoilNumber), 1);
    delete button;
    EXPECT_EQ(ReadCoil(server.Port(), CoilNumber), 0);
    EXPECT_FALSE(value.Get());
}

} // namespace
} // namespace Halyard::Test
