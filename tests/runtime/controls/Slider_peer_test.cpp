// A slider bound to a holding register of the libmodbus test server through DRV.Modbus: without
// write-while-dragging the register changes only when the knob is released, with it at every
// drag step.
#include "ControlFixture.h"
#include "support/ModbusPeer.h"
#include "support/PlcAccessPeerLink.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/WaitFor.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <controls/Slider.h>

#include <tags/CommunicationRecord.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>

#include <kit/GUI.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Halyard::Test;

namespace {

class SliderPeerTest : public ControlTest
{
protected:
    SliderPeerTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }
    void TearDown() override
    {
        root.RemoveAllObjects();
        link.Close();
        ControlTest::TearDown();
    }
    // The value is served at holding register 300.
    void Connect(int port, Tag::Value& value) { link.Connect(port, value, 300); }
    Controls::Slider* Make(Tag::Value& value, bool everyStep)
    {
        auto head = Controls::ItemHead::FromRect(100, 100, 320, 130, 0, 1);
        head.inputByte = everyStep ? 0x81 : 0x01;
        Controls::SliderSettings settings;
        settings.orientation = Controls::SliderSettings::HorizontalMinLeft;
        settings.minimum = 0;
        settings.maximum = 200;
        return Controls::CreateSlider(
            &root, &host, head,
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(&value), 0),
            settings, appearance);
    }
    void Event(EventType_t type, float x)
    {
        root.HandleEvent(CGUIMouseEvent(type, x, 110, GUIModifier::LeftButton, 0));
    }

    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    // Outlives TearDown, which closes the communication: writes still queued there read it.
    Tag::NumericValueImpl<uint16_t> value{0};
    ScopedRecordingGraphics graphics;
    Controls::AppearanceSettings appearance;
    CGUI root{0, 0, 800, 480};
    PlcAccessPeerLink link;
};

} // namespace

TEST_F(SliderPeerTest, TheRegisterFollowsTheKnobOnReleaseOrAtEveryStep)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    Connect(server.Port(), value);

    for (const bool everyStep : {false, true}) {
        // The release may have written its value twice (click and button-up); the second write
        // can land after this one, so the start is written again until it holds.
        ASSERT_TRUE(WaitFor([&] {
            return client.Write(300, 0) && access.ReadValue(&value) && value.Get() == 0;
        })) << value.Get();
        Controls::Slider* slider = Make(value, everyStep);
        const float knob = slider->GetKnob().GetAbsXPos();
        Event(ET_LBUTTONDOWN, knob + 5);
        Event(ET_MOUSEMOVE_ARMED, knob + 55);
        if (everyStep) {
            EXPECT_TRUE(WaitFor([&] { return client.Read(300) == 50; })) << client.Read(300);
            Event(ET_MOUSEMOVE_ARMED, knob + 85);
            EXPECT_TRUE(WaitFor([&] { return client.Read(300) == 80; })) << client.Read(300);
        } else {
            Event(ET_MOUSEMOVE_ARMED, knob + 85);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(0, client.Read(300));
        }
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, knob + 85, 110, 0, 0));
        EXPECT_TRUE(WaitFor([&] { return client.Read(300) == 80; })) << client.Read(300);
        delete slider;
    }
}
