// Two-finger gestures from the runtime window's queue through the input media to the screen
// controls: a pinch posted as the window system's gesture message zooms the image control under
// the fingers, and the media, the distributor and the controls may go in any order.
#include "TouchGestureInputFixture.h"

using namespace Halyard::Test;
using Controls::ImageControl;
namespace M = Platform::Msg;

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

TEST_F(TouchGestureInputTest, WhileTheTouchManagerHoldsThePanelPinchesZoomNothing)
{
    StartProgram();
    ImageControl* image = MakeImage(100, 100);
    services.touchTakesInput = true;
    Pinch(150, 150, 100);
    Pinch(150, 150, 200);
    RunQueued();
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), image->GetImageElement()->GetView());
    EXPECT_EQ(2, services.touchDrops);

    // Released, the next pinch starts afresh: no step held back from before zooms it.
    services.touchTakesInput = false;
    Pinch(150, 150, 200);
    RunQueued();
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), image->GetImageElement()->GetView());
    Pinch(150, 150, 400);
    RunQueued();
    EXPECT_FLOAT_EQ(100, image->GetImageElement()->GetView().GetWidth());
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
// what stays never reaches into it (ASan watches), and a pinch without the distributor or the
// media zooms nothing.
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
                ImageControl* fresh = MakeImage(300, 100);
                Pinch(350, 150, 80);
                Pinch(350, 150, 240);
                if (media)
                    RunQueued();
                // Without a distributor, or without the media that reads the window's queue, no
                // pinch reaches a control: it keeps its whole view and is in no gesture.
                if (!distributor || !media) {
                    EXPECT_EQ(CGUIRect(0, 0, 200, 100), fresh->GetImageElement()->GetView());
                    EXPECT_FALSE(fresh->GetGestureReceiver().IsInGesture());
                }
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
