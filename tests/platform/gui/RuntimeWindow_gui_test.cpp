/*
 * Pushes SDL events into SDL's event queue and checks the messages a runtime window gives for them
 * in a Platform::MessageQueue. The fixture creates a 64 by 48 window bound to its queue, and its
 * push helpers address mouse, key, text and touch events to that window. Nothing is called between
 * a push and the peek that follows, so peeking must be enough to turn events into messages. Other
 * tests read the GL context back, or check capture, frame and enabled state on the window itself.
 * A window must be destroyed before the next is created, which some tests do by resetting the
 * fixture's pointer.
 */
#include <platform/gui/RuntimeWindow.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <support/SdlTouchEvents.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#ifdef HALYARD_HAVE_TERMINATION_REQUEST
#include <services/InstanceTermination.h>
#endif

namespace {

using Platform::Message;
using Platform::PeekMode;
namespace Msg = Platform::Msg;
namespace MouseKey = Platform::MouseKey;
namespace Vk = Platform::Vk;

class RuntimeWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Gui::WindowOptions options;
        options.title = "test";
        // Expected numbers in the tests rest on this size: the pixel at (32, 24) is the middle,
        // and a touch at (1.0, 1.0) lands on (63, 47).
        options.width = 64;
        options.height = 48;
        std::string error;
        window = Platform::Gui::CreateRuntimeWindow(queue, options, error);
        ASSERT_NE(window, nullptr) << error;
        // What the window system says about the new window is not under test.
        Drain();
    }

    // Takes messages out of the queue until none in the range is left. Both limits at zero set no
    // range.
    std::vector<Message> Drain(uint32_t min = 0, uint32_t max = 0)
    {
        std::vector<Message> out;
        Message msg;
        while (queue.Peek(msg, 0, min, max, PeekMode::Remove)) {
            out.push_back(msg);
        }
        return out;
    }
    // Paint and move messages come when the window system likes, so they are dropped to allow
    // exact comparison of the rest. The queue is emptied as well, so a second call gives just what
    // came after the first.
    std::vector<Message> Input()
    {
        std::vector<Message> out;
        for (const Message& m : Drain()) {
            if (m.message != Msg::Paint && m.message != Msg::Move) {
                out.push_back(m);
            }
        }
        return out;
    }

    // Takes the event by value, so a caller may change its copy and push it again. A failed
    // assertion returns from this helper alone; the test goes on.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void PushButton(bool down, uint8_t button, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->Handle();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // An id of 0 stands for the fixture's window, since SDL gives no window that id.
    void PushMotion(int x, int y, Platform::WindowHandle id = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id != 0 ? id : window->Handle();
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    // Pushing an event does not change SDL's own keyboard state, so a modifier has to be given in
    // mod.
    void PushKey(bool down, SDL_Keycode key, uint16_t mod = KMOD_NONE, uint8_t repeat = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window->Handle();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void PushText(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->Handle();
        // SDL's text event has a fixed array, so longer text would be cut, possibly inside a
        // character. The bound leaves the last byte for the terminator.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        Push(e);
    }
    // Here x and y are fractions of the window from 0 to 1, not pixels as in the mouse helpers.
    void PushFinger(uint32_t type, SDL_FingerID finger, float x, float y)
    {
        Push(Halyard::Test::FingerEvent(type, finger, x, y, window->Handle()));
    }

    // Declared before the window, so it is destroyed after it: the window was created with a
    // reference to this queue.
    Platform::MessageQueue queue;
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window;
};

// What a message should hold. The window handle is checked once for the whole list by
// ExpectMessages, and the time is not compared.
struct Expected
{
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

void ExpectMessages(const std::vector<Message>& got, const std::vector<Expected>& want,
                    Platform::WindowHandle window)
{
    // Must be fatal: the loop indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].window, window);
        EXPECT_EQ(got[i].message, want[i].message);
        EXPECT_EQ(got[i].wParam, want[i].wParam);
        EXPECT_EQ(got[i].lParam, want[i].lParam);
    }
}

TEST_F(RuntimeWindow, HasACompatibilityContextWhoseClearReadsBack)
{
    Platform::GLSurfaceAbs* surface = window->Surface();
    ASSERT_NE(surface, nullptr);
    // Has to come before the gl calls, which need a current context; without one glGetString gives
    // null.
    ASSERT_TRUE(surface->MakeCurrent());
    EXPECT_EQ(surface->Width(), 64u);
    EXPECT_EQ(surface->Height(), 48u);

    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    int depth = 0;
    int stencil = 0;
    int doubleBuffer = 0;
    int profile = 0;
    // These ask for what the current context really got, not for what was requested.
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
        // Nothing draws with depth, and with framebuffer objects nothing with a stencil.
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(stencil, 0);
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0) {
        EXPECT_EQ(doubleBuffer, 1) << "the offscreen driver draws into a single pbuffer";
    }
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) << version;
    // Fixed-function entry points exist only in a compatibility context.
    EXPECT_NE(surface->GetProcAddress("glBegin"), nullptr);

    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, because a swap may leave the back buffer's contents undefined.
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may become 127 or 128, and 0.25 * 255 is 63.75; the tolerance of 1
    // allows for the driver's rounding.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 64, 1);
    surface->SetSwapInterval(0);
    surface->SwapBuffers();
}

TEST_F(RuntimeWindow, AStencilBufferIsThereWhenAsked)
{
    // Assigning the new window over the old one would not do: the right side runs first, while the
    // old window still exists, and creation would return null.
    window.reset(); // one window at a time
    Platform::Gui::WindowOptions options;
    options.width = 64;
    options.height = 48;
    options.hidden = true;
    options.stencil = true;
    std::string error;
    window = Platform::Gui::CreateRuntimeWindow(queue, options, error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(window->Surface()->MakeCurrent());
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // The driver may give more bits than were asked for, so this is a lower bound.
    EXPECT_GE(stencil, 8);
}

// Its own process under ctest: the driver reads the extension override at its first context.
TEST(RuntimeWindowWithoutFramebufferObjects, GetsAStencilBufferForThePolygonFill)
{
    // The minus signs take both extensions out of the list Mesa reports. This must be set before
    // the window brings up a context.
    ASSERT_EQ(0, setenv("MESA_EXTENSION_OVERRIDE",
                        "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object", 1));
    // A plain TEST with its own queue, because the fixture would create a window and its context
    // before the override is set.
    Platform::MessageQueue queue;
    Platform::Gui::WindowOptions options;
    options.width = 64;
    options.height = 48;
    // This test does not ask for a stencil buffer, so the one found below is the window's own
    // choice when framebuffer objects are missing.
    options.hidden = true;
    std::string error;
    const auto window = Platform::Gui::CreateRuntimeWindow(queue, options, error);
    // Removed before the next assertion can return, so that later code in this process does not
    // inherit it.
    unsetenv("MESA_EXTENSION_OVERRIDE");
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(window->Surface()->MakeCurrent());
    ASSERT_EQ(SDL_FALSE, SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
        << "run on its own: the driver took its extensions from an earlier context";
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 8);
}

TEST_F(RuntimeWindow, BackBufferAgeIsOneOnlyWhereTheSwapKeepsTheFrame)
{
    Platform::GLSurfaceAbs* surface = window->Surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->MakeCurrent());
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0) {
        // An age of 0 means the back buffer's contents are unknown and the whole frame must be
        // drawn again; 1 means it still holds the frame just swapped.
        EXPECT_EQ(surface->BackBufferAge(), 0u) << "a window's back buffers may take turns";
        return;
    }
    EXPECT_EQ(surface->BackBufferAge(), 1u);
    surface->SetSwapInterval(0);
    // Green changes from 255 to 0 between the frames, so a leftover of the first frame would fail
    // the second round. Blue stays 255 to show that the clear took effect.
    for (const float green : {1.0f, 0.0f}) { // two frames: each survives its own swap
        glClearColor(0.0f, green, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface->SwapBuffers();
        unsigned char pixel[4] = {};
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], green > 0 ? 255 : 0);
        EXPECT_EQ(pixel[2], 255);
    }
}

TEST_F(RuntimeWindow, OnlyOneRuntimeWindowAtATime)
{
    std::string error;
    // The fixture's window still exists here, so creation must fail and give a reason.
    EXPECT_EQ(Platform::Gui::CreateRuntimeWindow(queue, {}, error), nullptr);
    EXPECT_FALSE(error.empty());
    window.reset();
    auto again = Platform::Gui::CreateRuntimeWindow(queue, {"again", 32, 32}, error);
    EXPECT_NE(again, nullptr) << error;
}

TEST_F(RuntimeWindow, MouseEventsBecomeMouseMessagesWithButtonAndKeyFlags)
{
    // The flags tell the state after the event: a press includes its own button and a release
    // leaves it out. So when left is released while right is held, the message carries Right
    // alone.
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    PushMotion(11, 22);
    PushButton(true, SDL_BUTTON_RIGHT, 11, 22);
    PushButton(false, SDL_BUTTON_LEFT, 12, 23);
    PushButton(false, SDL_BUTTON_RIGHT, 12, 23);
    PushKey(true, SDLK_LSHIFT, KMOD_LSHIFT);
    PushButton(true, SDL_BUTTON_MIDDLE, 0, 47);
    PushKey(false, SDLK_LSHIFT, KMOD_NONE);
    PushButton(false, SDL_BUTTON_MIDDLE, 63, 0);
    // Positions outside the window while captured: negative coordinates survive.
    PushMotion(-5, -7);

    const auto at = Platform::MakePointParam;
    // A key release carries both flags beside its repeat count of 1.
    const auto released = Platform::KeyFlag::WasDown | Platform::KeyFlag::Released;
    ExpectMessages(Input(),
                   {{Msg::LButtonDown, MouseKey::Left, at(10, 20)},
                    {Msg::MouseMove, MouseKey::Left, at(11, 22)},
                    {Msg::RButtonDown, MouseKey::Left | MouseKey::Right, at(11, 22)},
                    {Msg::LButtonUp, MouseKey::Right, at(12, 23)},
                    {Msg::RButtonUp, 0, at(12, 23)},
                    {Msg::KeyDown, Vk::Shift, 1},
                    {Msg::MButtonDown, MouseKey::Middle | MouseKey::Shift, at(0, 47)},
                    {Msg::KeyUp, Vk::Shift, 1 | released},
                    {Msg::MButtonUp, 0, at(63, 0)},
                    {Msg::MouseMove, 0, at(-5, -7)}},
                   window->Handle());
    // The comparison above packs both sides with MakePointParam, so it could not notice a lost
    // sign when unpacking. This checks the way back.
    EXPECT_EQ(Platform::PointParamX(at(-5, -7)), -5);
}

TEST_F(RuntimeWindow, WheelsGiveSignedDeltasAtThePointer)
{
    // One event is reused for three pushes, with the unused axis set back to 0 so that each push
    // turns one wheel. A notch counts 120, so x = -2 gives -240.
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window->Handle();
    e.wheel.y = 1;
    e.wheel.mouseX = 5;
    e.wheel.mouseY = 6;
    Push(e);
    e.wheel.y = 0;
    e.wheel.x = -2;
    Push(e);
    e.wheel.x = 0;
    e.wheel.y = 1;
    // SDL sets this when the values are reversed, so y = 1 has to arrive as -120.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(e);

    // The delta sits in the upper half of a 32-bit value. Going through uint16_t first keeps the
    // sign from filling the higher bits of uintptr_t: -240 becomes 0xFF10, and then 0xFF100000.
    const auto delta = [](int d) { return static_cast<uintptr_t>(static_cast<uint16_t>(d)) << 16; };
    const auto at = Platform::MakePointParam(5, 6);
    ExpectMessages(Input(),
                   {{Msg::MouseWheel, delta(120), at},
                    {Msg::MouseHWheel, delta(-240), at},
                    {Msg::MouseWheel, delta(-120), at}},
                   window->Handle());
}

TEST_F(RuntimeWindow, KeysGiveVirtualKeyCodes)
{
    // Letters map to their upper-case code, F12 follows from F1 by counting on 11, and the right
    // control key gives the common Control code.
    const std::vector<std::pair<SDL_Keycode, uintptr_t>> keys = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, Vk::F1},
        {SDLK_F12, Vk::F1 + 11},
        {SDLK_LEFT, Vk::Left},
        {SDLK_DOWN, Vk::Down},
        {SDLK_DELETE, Vk::Delete},
        {SDLK_HOME, Vk::Home},
        {SDLK_PAGEDOWN, Vk::Next},
        {SDLK_KP_0, Vk::Numpad0},
        {SDLK_KP_9, Vk::Numpad0 + 9},
        {SDLK_RCTRL, Vk::Control},
        {SDLK_SPACE, Vk::Space},
        {SDLK_MINUS, Vk::OemMinus},
    };
    for (const auto& [key, vk] : keys) {
        PushKey(true, key);
    }
    std::vector<Expected> want;
    for (const auto& [key, vk] : keys) {
        want.push_back({Msg::KeyDown, vk, 1});
    }
    // The sizes must match too, so none of these presses may add a Char message. Characters of
    // ordinary keys come from text input events instead.
    ExpectMessages(Input(), want, window->Handle());
}

TEST_F(RuntimeWindow, EditingKeysAlsoGiveTheirCharacterAndRepeatsAreMarked)
{
    PushKey(true, SDLK_BACKSPACE);
    // The last argument marks a repeat, which sets WasDown on the key message and also on the
    // character that follows it.
    PushKey(true, SDLK_RETURN, KMOD_NONE, 1);
    PushKey(false, SDLK_RETURN);
    // A key without a virtual key code gives no message at all, so nothing stands for it in the
    // list below.
    PushKey(true, SDLK_UNKNOWN);
    PushKey(true, SDLK_ESCAPE);

    const auto wasDown = Platform::KeyFlag::WasDown;
    ExpectMessages(Input(),
                   {{Msg::KeyDown, Vk::Back, 1},
                    {Msg::Char, 0x08, 1},
                    {Msg::KeyDown, Vk::Return, 1 | wasDown},
                    {Msg::Char, 0x0D, 1 | wasDown},
                    {Msg::KeyUp, Vk::Return, 1 | wasDown | Platform::KeyFlag::Released},
                    {Msg::KeyDown, Vk::Escape, 1},
                    {Msg::Char, 0x1B, 1}},
                   window->Handle());
}

TEST_F(RuntimeWindow, TextInputGivesUtf16CodeUnits)
{
    // Characters of one, two, three and four bytes. The last, U+1F600, does not fit one UTF-16
    // unit: less 0x10000 it is 0xF600, which splits into 0xD83D and 0xDE00, sent as two messages.
    PushText("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The first byte announces a second one, but the bracket cannot continue it. The broken start
    // becomes U+FFFD and the bracket is kept.
    PushText("\xC3(");

    std::vector<uintptr_t> units;
    for (const Message& m : Input()) {
        EXPECT_EQ(m.message, Msg::Char);
        units.push_back(m.wParam);
    }
    EXPECT_EQ(units, (std::vector<uintptr_t>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD, '('}));
}

TEST_F(RuntimeWindow, TouchContactsArriveOnlyOnceTouchMessagesAreEnabled)
{
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    EXPECT_TRUE(Input().empty());

    window->EnableTouchMessages();
    PushFinger(SDL_FINGERUP, 1, 0.5f, 0.5f); // the contact from before lifts
    PushFinger(SDL_FINGERDOWN, 1, 0.0f, 0.0f);
    // 1.0 * 64 would be 64, one past the last column, so the position is held at (63, 47).
    PushFinger(SDL_FINGERDOWN, 2, 1.0f, 1.0f);
    PushFinger(SDL_FINGERMOTION, 2, 0.5f, 0.25f);
    PushFinger(SDL_FINGERUP, 2, 0.5f, 0.25f);
    PushFinger(SDL_FINGERUP, 1, 0.0f, 0.0f);

    const auto at = Platform::MakePointParam;
    // Touch messages carry the finger's id and place but not what it did: the move and the lift of
    // finger 2 look the same. The first entry is the lift of a contact whose press was never
    // reported.
    ExpectMessages(Input(),
                   {{Msg::Touch, 1, at(32, 24)},
                    {Msg::Touch, 1, at(0, 0)},
                    {Msg::Touch, 2, at(63, 47)},
                    {Msg::Touch, 2, at(32, 12)},
                    {Msg::Touch, 2, at(32, 12)},
                    {Msg::Touch, 1, at(0, 0)}},
                   window->Handle());
}

TEST_F(RuntimeWindow, TwoFingersGiveZoomStepsWithTheirDistanceAndAnEnd)
{
    PushFinger(SDL_FINGERDOWN, 1, 0.0f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 2, 1.0f, 0.5f);
    SDL_Event e{};
    // The event names no window and its change of distance is not set here, so the distance
    // expected below has to come from the two finger positions.
    e.type = SDL_MULTIGESTURE;
    e.mgesture.touchId = 1;
    e.mgesture.numFingers = 2;
    e.mgesture.x = 0.5f;
    e.mgesture.y = 0.5f;
    Push(e);
    PushFinger(SDL_FINGERUP, 2, 1.0f, 0.5f);
    PushFinger(SDL_FINGERUP, 1, 0.0f, 0.5f);

    const auto at = Platform::MakePointParam;
    // Without touch messages only the gesture arrives, and no address travels with it.
    ExpectMessages(Input(),
                   {{Msg::Gesture, 63 << 8 | 3, at(32, 24)}, {Msg::Gesture, 2, at(63, 24)}},
                   window->Handle());
}

TEST_F(RuntimeWindow, DisabledWindowDropsInputButNotItsClose)
{
    // The result tells whether the window was disabled before the call: false here, true when it
    // is enabled again below.
    EXPECT_FALSE(window->EnableWindow(false));
    // Without this the finger would give no message anyway, and its absence would prove nothing
    // about the disabled state.
    window->EnableTouchMessages();
    PushButton(true, SDL_BUTTON_LEFT, 1, 1);
    PushMotion(2, 2);
    PushKey(true, SDLK_a);
    PushText("x");
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window->Handle();
    Push(close);
    ExpectMessages(Input(), {{Msg::Close, 0, 0}}, window->Handle());

    // The press was lost while disabled: the next move carries no button.
    // As the input lock releases a screen change.
    EXPECT_TRUE(window->EnableWindow(true));
    window->SetFocus();
    PushMotion(3, 3);
    ExpectMessages(Input(), {{Msg::MouseMove, 0, Platform::MakePointParam(3, 3)}},
                   window->Handle());
}

TEST_F(RuntimeWindow, InputOfOtherWindowsIsIgnoredAndQuitClosesThisOne)
{
    PushMotion(1, 1, window->Handle() + 1000);
    // A quit event names no window, yet the Close must carry this window's handle.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    ExpectMessages(Input(), {{Msg::Close, 0, 0}}, window->Handle());
}

TEST_F(RuntimeWindow, CaptureIsKeptUntilReleasedOrDisabled)
{
    window->SetCapture();
    EXPECT_TRUE(window->HasCapture());
    window->ReleaseCapture();
    EXPECT_FALSE(window->HasCapture());
    // Taken again so that disabling has a capture to end.
    window->SetCapture();
    window->EnableWindow(false);
    EXPECT_FALSE(window->HasCapture());
}

TEST_F(RuntimeWindow, BlockedGetPicksUpWindowInputWithoutAPost)
{
    std::thread pusher([this] {
        // Gives the main thread time to block in GetFor before the event arrives, which is the
        // case under test.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PushButton(true, SDL_BUTTON_LEFT, 4, 5);
    });
    Message msg;
    // The range keeps paint and other messages from ending the wait early.
    const auto result = queue.GetFor(msg, 10'000, 0, Msg::MouseFirst, Msg::MouseLast);
    // Joined before the assertion, since returning with a joinable thread would terminate the
    // process.
    pusher.join();
    ASSERT_EQ(result, Platform::GetResult::Message);
    EXPECT_EQ(msg.message, Msg::LButtonDown);
    EXPECT_EQ(msg.lParam, Platform::MakePointParam(4, 5));
}

TEST_F(RuntimeWindow, FrameCanBeHiddenAndShownAgain)
{
    EXPECT_TRUE(window->IsFrameVisible());
    window->SetFrameVisible(false);
    EXPECT_FALSE(window->IsFrameVisible());
    EXPECT_FALSE(window->IsFullScreen()) << "a window smaller than the screen stays in place";
    window->SetFrameVisible(true);
    EXPECT_TRUE(window->IsFrameVisible());
    EXPECT_FALSE(window->IsFullScreen());
}

#ifdef HALYARD_HAVE_TERMINATION_REQUEST
TEST_F(RuntimeWindow, TerminationSignalClosesTheWindow)
{
    // Fatal on failure, because SIGTERM without a handler would end the whole test process.
    ASSERT_TRUE(Tiller::Utility::TerminationRequest::Install([this] { window->RequestClose(); }));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    Message msg;
    const auto result = queue.GetFor(msg, 10'000, 0, Msg::Close, Msg::Close);
    // The handler holds this, so it is removed before the assertion can leave the test and destroy
    // the window.
    Tiller::Utility::TerminationRequest::Uninstall();
    ASSERT_EQ(result, Platform::GetResult::Message);
    EXPECT_EQ(msg.window, window->Handle());
}
#endif

} // namespace

// Under X11 the video system opens the session bus and keeps it for the process; the bus library
// frees it only in a shutdown the window never does (it keeps the video system for the process).
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its C name, so it stands outside the unnamed
    // namespace.
    return "leak:libdbus-1.so\n";
}
