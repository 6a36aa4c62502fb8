// Two-finger gestures from the runtime window's queue through the input media to the screen
// controls: a pinch posted as the window system's gesture message zooms the image control under
// the fingers, and the media, the distributor and the controls may go in any order.
#include "ControlFixture.h"
#include "support/FakeRunnerServices.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/HalfSecondTicker.h>
#include <controls/ImageControl.h>
#include <controls/TouchGestureDistributor.h>
#include <runner/InputMedia.h>
#include <runner/TouchGestures.h>

#include <app/RuntimeImpl.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <util/TaskQueue.h>

#include <kit/GUI.h>

#include <memory>

using namespace Halyard::Test;
using Controls::ImageControl;
namespace M = Platform::Msg;

namespace {

class TouchGestureInputTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        Controls::HalfSecondTicker::Shared().Clear();
        clock.SetTickMs(80'000);
        graphics.adaptor->imageSizes[7] = {4000, 3000};
        window = Platform::Gui::CreateHeadlessWindow(queue, {"test", 800, 480, true, false});
    }
    void TearDown() override
    {
        media.reset();
        distributor.reset();
        root.RemoveAllObjects();
        TouchGestureMessages::DestroyInstance();
        Tiller::Utility::TaskQueue::Destroy();
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }

    // The image control as a screen builds it: under the root, after the distributor.
    ImageControl* MakeImage(float x, float y, uint8_t flags = ImageControl::InteractiveFlag)
    {
        auto head = Controls::ItemHead::FromRect(x, y, x + 200, y + 100, 0, 0);
        auto* control = new ImageControl(&root, &host, runtime, head, flags);
        Controls::PictureRecord record;
        record.imageId = 7;
        record.flags = 0x04; // no background
        control->Create(record, appearance);
        control->GetPicture()->Draw();
        return control;
    }
    void StartProgram()
    {
        distributor =
            std::make_unique<Controls::TouchGestureDistributor>(TouchGestureMessages::Instance());
        media = std::make_unique<ET::ModelGUI>(services, *window);
    }
    // Two fingers `distance` apart, centred at (x, y), as the window system reports them.
    void Pinch(int x, int y, uintptr_t distance)
    {
        queue.Post(window->Handle(), M::Gesture, distance << 8 | 3, Platform::MakePointParam(x, y));
    }
    void Lift(int x, int y)
    {
        queue.Post(window->Handle(), M::Gesture, 2, Platform::MakePointParam(x, y));
    }
    // Runs the main loop's turns until the queue is empty; the events the kit would get.
    std::vector<int> RunQueued()
    {
        std::vector<int> events;
        Platform::Message next;
        while (queue.Peek(next, 0, 0, 0, Platform::PeekMode::NoRemove) &&
               next.message != M::Timer) {
            if (auto event = media->GetEvent(0))
                events.push_back(int(event->GetType()));
        }
        return events;
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    RuntimeImpl runtime{false, false, false, false};
    Controls::AppearanceSettings appearance;
    CGUI root{0, 0, 800, 480};
    Platform::MessageQueue queue;
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window;
    FakeRunnerServices services;
    std::unique_ptr<Controls::TouchGestureDistributor> distributor;
    std::unique_ptr<ET::InputMediaBase> media;
};

} // namespace

TEST_F(TouchGestureInputTest, APinchOnTheWindowZoomsTheImageUnderTheFingers)
{
    StartProgram();
    ImageControl* image = MakeImage(100, 100);
    ImageControl* other = MakeImage(400, 100);
    const CGUIRect initial = image->GetImageElement()->GetView();

    Pinch(150, 150, 100);
    RunQueued();
    EXPECT_TRUE(image->GetGestureReceiver().IsInGesture());
    EXPECT_FALSE(other->GetGestureReceiver().IsInGesture());
    EXPECT_EQ(initial, image->GetImageElement()->GetView()) << "the first step only sets the base";

    // Fingers twice as far apart: half the view, around the fingers.
    Pinch(150, 150, 200);
    RunQueued();
    const CGUIRect zoomed = image->GetImageElement()->GetView();
    EXPECT_FLOAT_EQ(initial.GetWidth() / 2, zoomed.GetWidth());
    EXPECT_FLOAT_EQ(initial.GetHeight() / 2, zoomed.GetHeight());
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), other->GetImageElement()->GetView());

    // One finger lifts: the gesture ends there and the press is released at its point.
    Lift(160, 150);
    RunQueued();
    EXPECT_FALSE(image->GetGestureReceiver().IsInGesture());
    EXPECT_EQ(zoomed, image->GetImageElement()->GetView());
    EXPECT_FALSE(TouchGestureMessages::Instance().IsActive());

    // A pinch begun beside every control zooms nothing, however far the fingers go.
    Pinch(700, 400, 100);
    Pinch(700, 400, 300);
    RunQueued();
    EXPECT_EQ(zoomed, image->GetImageElement()->GetView());
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), other->GetImageElement()->GetView());
}

TEST_F(TouchGestureInputTest, ANonInteractiveImageUnderThePinchStaysAsItIs)
{
    StartProgram();
    ImageControl* image = MakeImage(100, 100, 0);
    Pinch(150, 150, 100);
    Pinch(150, 150, 200);
    RunQueued();
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), image->GetImageElement()->GetView());
}

TEST_F(TouchGestureInputTest, GesturesOfAnotherWindowAreNotTaken)
{
    StartProgram();
    ImageControl* image = MakeImage(100, 100);
    const Platform::WindowHandle elsewhere = window->Handle() + 1;
    queue.Post(elsewhere, M::Gesture, 100 << 8 | 3, Platform::MakePointParam(150, 150));
    queue.Post(elsewhere, M::Gesture, 200 << 8 | 3, Platform::MakePointParam(150, 150));
    RunQueued();
    EXPECT_FALSE(image->GetGestureReceiver().IsInGesture());
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), image->GetImageElement()->GetView());
}

// Each order in which the program's parts can go, with a gesture running: whatever goes first,
// what stays never reaches into it (ASan watches).
TEST_F(TouchGestureInputTest, MediaDistributorAndControlsGoInAnyOrder)
{
    enum Part
    {
        Media,
        Distributor,
        Controls
    };
    const std::vector<std::vector<Part>> orders = {
        {Media, Distributor, Controls}, {Media, Controls, Distributor},
        {Distributor, Media, Controls}, {Distributor, Controls, Media},
        {Controls, Media, Distributor}, {Controls, Distributor, Media},
    };
    for (const std::vector<Part>& order : orders) {
        StartProgram();
        MakeImage(100, 100);
        Pinch(150, 150, 100);
        RunQueued();
        // A step still queued when the parts go.
        Pinch(150, 150, 200);
        for (const Part part : order) {
            switch (part) {
            case Media:
                media.reset();
                break;
            case Distributor:
                distributor.reset();
                break;
            case Controls:
                root.RemoveAllObjects();
                break;
            }
            // What is left keeps running its turns and its controls keep coming and going.
            if (media)
                RunQueued();
            if (part != Controls) {
                MakeImage(300, 100);
                Pinch(350, 150, 80);
                if (media)
                    RunQueued();
            }
        }
        root.RemoveAllObjects();
        Platform::Message dropped;
        while (queue.Peek(dropped, 0, 0, 0, Platform::PeekMode::Remove)) {
        }
        TouchGestureMessages::DestroyInstance();
    }
}

TEST_F(TouchGestureInputTest, TheZoomStepMessageWithoutADistributorKeepsItsSteps)
{
    TouchGestureMessages& messages = TouchGestureMessages::Instance();
    TouchGestureHandler handler(queue, window->Handle());
    messages.PushZoom({10, 10, 50, true});
    Platform::Message message;
    message.message = TouchGestureMessages::GestureMessage;
    EXPECT_TRUE(handler.HandleMessage(message));
    TouchGestureMessages::Gesture step;
    EXPECT_TRUE(messages.TakeZoom(step)) << "nothing took it";

    // A distributor that is gone no longer takes them; the one installed since does.
    auto first = std::make_unique<Controls::TouchGestureDistributor>(messages);
    auto second = std::make_unique<Controls::TouchGestureDistributor>(messages);
    first.reset();
    messages.PushZoom({10, 10, 50, true});
    EXPECT_TRUE(handler.HandleMessage(message));
    EXPECT_FALSE(messages.TakeZoom(step)) << "the second distributor took it";
}
