// The demo project in the halyard program on a virtual display against the libmodbus test
// server: its start screen shows the server's registers and coils, and a click on its momentary
// button sets a coil on the server while the button is held. The window is photographed with xwd
// and clicked with xdotool, as a user would see and use it.
#include "TrendOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;
using Halyard::Test::Screenshot;
using Halyard::Test::ServerClient;
using Halyard::Test::VirtualDisplay;

// Where the demo's start screen has its items (examples/demo/screens/start.json).
constexpr Area SetpointField{40, 200, 200, 50}; // holding register 5
constexpr Area BlinkLamp{320, 200, 240, 50};    // shown while coil 0 is set
constexpr Area PumpButton{320, 40, 240, 90};    // sets coil 10 while held
constexpr Area ScriptButton{40, 374, 260, 24};  // runs the script that writes 500 to register 5
constexpr Area TrendButton{250, 120, 60, 50};   // to the trend screen
constexpr Area TrendGraph{20, 20, 600, 280};    // on the trend screen: register 6, 0 to 100
constexpr Area BackButton{230, 320, 180, 70};   // back to the start screen
constexpr uint32_t TrendCurve = 0x2040D0;
constexpr int SetpointRegister = 5;
constexpr int LevelRegister = 6;
constexpr int BlinkCoil = 0;
constexpr int PumpCoil = 10;

class DemoProjectTest : public Halyard::Test::TrendOnDisplay
{
protected:
    DemoProjectTest() : TrendOnDisplay(HALYARD_DEMO_PROJECT, TrendGraph, TrendCurve) {}

    bool BootLogShown() const
    {
        const auto found = m_Display.Tool(
            {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "HalyardBootErrLog"},
            m_Dir.File("bootlog.out"));
        return found && !found->empty();
    }
    bool LampIsLit()
    {
        const auto shot = Shoot();
        return shot && IsRed(CentreOf(*shot, BlinkLamp));
    }
    bool PressButton() { return PressAt(PumpButton); }
    bool ReleaseButton() { return Release(); }
};

// A clean start on a display: the start screen with the values of the start-up read, and no boot
// error log (a start without messages shows none).
TEST_F(DemoProjectTest, TheDemoStartsCleanOnADisplayWithItsStartScreen)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    EXPECT_FALSE(BootLogShown());
    // The first frame comes a little after the start-up's end (the splash goes on its own
    // thread): the button in its released look marks it.
    std::optional<Screenshot> shot;
    EXPECT_TRUE(Eventually([&] {
        shot = Shoot();
        return shot && Near(CentreOf(*shot, PumpButton), 0x3060A0);
    })) << std::hex
        << (shot ? CentreOf(*shot, PumpButton) : 0);
    ASSERT_TRUE(shot.has_value());
    // Beside it the value field's white background, and the lamp lit by the coil that the
    // start-up read.
    EXPECT_TRUE(Near(CentreOf(*shot, SetpointField), 0xFFFFFF))
        << std::hex << CentreOf(*shot, SetpointField);
    EXPECT_TRUE(IsRed(CentreOf(*shot, BlinkLamp))) << std::hex << CentreOf(*shot, BlinkLamp);
    EndProgram(*program);
}

// Values that change after the start screen is shown, and the operator's press on the button.
TEST_F(DemoProjectTest, TheStartScreenFollowsTheServerAndTheButtonWritesIt)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    ASSERT_TRUE(server.WriteCoil(PumpCoil, false));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());

    // The value field shows the register as text: a new value changes its pixels, the old value
    // brings the same pixels back.
    const std::vector<uint32_t> first = SettledText(SetpointField, {});
    ASSERT_TRUE(HasText(first)) << "the value field shows no text";
    ASSERT_TRUE(server.Write(SetpointRegister, 2222));
    const std::vector<uint32_t> second = SettledText(SetpointField, first);
    EXPECT_TRUE(HasText(second));
    EXPECT_NE(second, first) << "the value field did not follow the register";
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    EXPECT_TRUE(Eventually([&] { return Pixels(SetpointField) == first; }))
        << "the value field did not show the register's first value again";

    // The lamp is shown exactly while its coil is set.
    EXPECT_FALSE(LampIsLit());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    EXPECT_TRUE(Eventually([&] { return LampIsLit(); })) << "the lamp did not light up";
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    EXPECT_TRUE(Eventually([&] { return !LampIsLit(); })) << "the lamp did not go out";

    // The momentary button sets its coil while it is held and clears it on release.
    ASSERT_EQ(server.ReadCoil(PumpCoil), 0);
    ASSERT_TRUE(PressButton());
    EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 1; }))
        << "the press did not set the coil";
    ASSERT_TRUE(ReleaseButton());
    EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 0; }))
        << "the release did not clear the coil";

    EndProgram(*program);
}

// The script button: its click runs a project script that sets the setpoint and writes it.
TEST_F(DemoProjectTest, TheScriptButtonWritesTheSetpoint)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    // Clicked again until the first frame is there to take it.
    EXPECT_TRUE(Eventually([&] {
        Click(ScriptButton);
        return Halyard::Test::WaitFor([&] { return server.Read(SetpointRegister) == 500; },
                                      std::chrono::seconds(2));
    })) << server.Read(SetpointRegister);
    EndProgram(*program);
}

// The start screen's trend button leads to the trend screen, whose graph follows the level
// register as the server changes it; its back button leads to the start screen again.
TEST_F(DemoProjectTest, TheTrendScreenFollowsTheLevelRegister)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(LevelRegister, 20));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    ASSERT_TRUE(ShotShows(
        [&](const Screenshot& shot) { return Near(CentreOf(shot, PumpButton), 0x3060A0); }));

    ASSERT_TRUE(Click(TrendButton));
    EXPECT_TRUE(CurveShows(10, 30)) << "no trend of the level at 20";
    ASSERT_TRUE(server.Write(LevelRegister, 80));
    EXPECT_TRUE(CurveShows(70, 90)) << "the trend did not follow the level to 80";

    ASSERT_TRUE(Click(BackButton));
    EXPECT_TRUE(ShotShows([&](const Screenshot& shot) {
        return Near(CentreOf(shot, PumpButton), 0x3060A0);
    })) << "the back button did not lead to the start screen";
    EndProgram(*program);
}

} // namespace
