// The runtime window's close box on a virtual display while a script holds the GUI thread: the
// script ends at its next instruction and the program ends at once, as it does on SIGTERM.
#include "EndlessScriptProject.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

// Last: Xlib's macros (None, Status, True, ...) would reach into the headers above.
#include <X11/Xlib.h>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int CountedRegister = 20; // tag 0

// What a window manager does when the user clicks a window's close box: it sends the window's
// client WM_DELETE_WINDOW. Xvfb runs no window manager, so the test does it itself.
bool ClickCloseBox(const std::string& display, const std::string& window)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return false;
    const ::Window id = std::stoul(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, id, False, NoEventMask, &event) != 0;
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

// A command item that calls script 1 (CallScript, 181).
constexpr Area ScriptButton{20, 20, 120, 60};

class WindowCloseTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    WindowCloseTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Halyard::Test::EndlessScriptDescription, {{1, "start.mgf", 0, 0}},
                    {{"start.mgf", Halyard::Test::StartScreen(
                                       {Halyard::Test::CommandItem(2, ScriptButton, 181, 1)})}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }
};

TEST_F(WindowCloseTest, TheCloseBoxEndsARunningScriptAndTheProgram)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(CountedRegister, 0));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    // The script runs on the GUI thread from the click on, and does not end by itself.
    ASSERT_TRUE(Eventually([&] {
        Click(ScriptButton);
        return Halyard::Test::WaitFor([&] { return server.Read(CountedRegister) >= 20; },
                                      std::chrono::seconds(2));
    })) << server.Read(CountedRegister)
        << "\n"
        << Halyard::Test::ReadText(Log());

    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ClickCloseBox(m_Display.Name(), m_Window));
    EXPECT_EQ(program->WaitForCleanEnd(std::chrono::seconds(90)), 0) << program->Output();
    // Without the check the close waits for the script's time limit, a minute; the sanitizers'
    // leak check at exit alone takes up to two seconds, so the bound leaves room for a loaded
    // machine.
    const auto took = std::chrono::steady_clock::now() - clicked;
    EXPECT_LT(took, std::chrono::seconds(10))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const std::string log = Halyard::Test::ReadText(Log());
    EXPECT_EQ(log.find("Limit < ?? >"), std::string::npos) << "no script error at a close\n" << log;
}

} // namespace
