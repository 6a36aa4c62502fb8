// Two fingers on the real runtime window under the offscreen driver: the window system's touch
// events become the window's gesture messages, and the main loop's turns zoom the image under
// the fingers.
#include "TouchGestureInputFixture.h"
#include "support/SdlTouchEvents.h"

#include <SDL.h>

using namespace Halyard::Test;
using Controls::ImageControl;

namespace {

class TouchGestureWindowTest : public TouchGestureInputTest
{
protected:
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> MakeWindow() override
    {
        Platform::Gui::WindowOptions options;
        options.title = "test";
        options.width = 800;
        options.height = 480;
        std::string error;
        auto made = Platform::Gui::CreateRuntimeWindow(queue, options, error);
        EXPECT_NE(nullptr, made) << error;
        return made;
    }
    static void Push(SDL_Event event) { ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError(); }
    static void Finger(uint32_t type, SDL_FingerID finger, float x, float y)
    {
        Push(FingerEvent(type, finger, x, y));
    }
    static void Gesture(float x, float y)
    {
        SDL_Event e{};
        e.type = SDL_MULTIGESTURE;
        e.mgesture.touchId = 1;
        e.mgesture.numFingers = 2;
        e.mgesture.x = x;
        e.mgesture.y = y;
        Push(e);
    }
    // The window system's events are read by the queue's waits; the turns run until it is empty.
    void RunWindowTurns()
    {
        Platform::Message next;
        for (int i = 0; i < 50; ++i) {
            if (!queue.Peek(next, 0, 0, 0, Platform::PeekMode::NoRemove))
                break;
            media->GetEvent(0);
        }
    }
};

} // namespace

TEST_F(TouchGestureWindowTest, TwoFingersSpreadingOnTheWindowZoomTheImageUnderThem)
{
    StartProgram();
    // What the window system says about the new window is not under test.
    RunWindowTurns();
    ImageControl* image = MakeImage(300, 190);
    const CGUIRect initial = image->GetImageElement()->GetView();

    // Centre (400, 240) on 800 x 480: the fingers 100 px apart, then 200 px.
    const float cx = 400.0f / 799;
    const float cy = 240.0f / 479;
    Finger(SDL_FINGERDOWN, 1, 350.0f / 799, cy);
    Finger(SDL_FINGERDOWN, 2, 450.0f / 799, cy);
    Gesture(cx, cy);
    RunWindowTurns();
    EXPECT_TRUE(image->GetGestureReceiver().IsInGesture());
    Finger(SDL_FINGERMOTION, 1, 300.0f / 799, cy);
    Finger(SDL_FINGERMOTION, 2, 500.0f / 799, cy);
    Gesture(cx, cy);
    RunWindowTurns();
    const CGUIRect zoomed = image->GetImageElement()->GetView();
    EXPECT_NEAR(initial.GetWidth() / 2, zoomed.GetWidth(), 1.0f);
    EXPECT_NEAR(initial.GetHeight() / 2, zoomed.GetHeight(), 1.0f);

    Finger(SDL_FINGERUP, 2, 500.0f / 799, cy);
    Finger(SDL_FINGERUP, 1, 300.0f / 799, cy);
    RunWindowTurns();
    EXPECT_FALSE(image->GetGestureReceiver().IsInGesture());
    EXPECT_EQ(zoomed, image->GetImageElement()->GetView());
}
