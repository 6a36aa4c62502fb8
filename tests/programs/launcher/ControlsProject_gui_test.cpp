// The controls of a screen in the halyard program on a virtual display against the libmodbus test
// server, worked as an operator does: a value field with limits, a momentary and a toggle
// button, a slider, a rectangle shown by a coil, a list box, a text with an embedded register and
// a button whose function the panel lacks, which brings up a system message (controls/ holds the
// project and the screen that the build writes with prjgen and mgfgen).
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::Screenshot;
using Halyard::Test::ServerClient;

// Where controls/screens/start.json has its items, and the server's addresses of their tags.
constexpr Area LevelField{40, 40, 200, 50};      // holding register 20, limits 100 and 500
constexpr Area PumpButton{320, 40, 140, 70};     // momentary on coil 10
constexpr Area ValveButton{480, 40, 140, 70};    // toggle on coil 11
constexpr Area SpeedSlider{40, 140, 300, 50};    // holding register 21, 0 to 100, knob 20 wide
constexpr Area LampRect{400, 140, 220, 50};      // shown while coil 12 is set
constexpr Area RecipeList{40, 220, 200, 160};    // index in holding register 22, rows of 30
constexpr Area LevelText{260, 200, 320, 45};     // "Level <%0> mm" of holding register 20
constexpr Area BatchField{260, 250, 200, 50};    // holding register 23, keyboard 65009
constexpr Area UnknownButton{470, 250, 160, 50}; // calls special function 65000
// A point of the system-message banner, a strip across the middle of the window, left of its
// text.
constexpr Area BannerPoint{20, 200, 1, 1};
constexpr int LevelRegister = 20;
constexpr int SpeedRegister = 21;
constexpr int RecipeRegister = 22;
constexpr int BatchRegister = 23;
constexpr int PumpCoil = 10;
constexpr int ValveCoil = 11;
constexpr int LampCoil = 12;
constexpr uint32_t ScreenBackground = 0xE8ECF0;
constexpr uint32_t NormalColour = 0xFFFFFF;
constexpr uint32_t AboveColour = 0xD02020;
constexpr uint32_t BelowColour = 0x2080D0;
constexpr uint32_t ReleasedColour = 0x3060A0;
constexpr uint32_t PressedColour = 0x20C040;
constexpr uint32_t RowHeight = 30;

// Key n of keyboard 65009 (controls/screens/keypad.json: the digits, ".", sign, backspace, OK and
// cancel in rows of four), which opens at the top left of the display.
Area KeypadKey(uint32_t n)
{
    return {2 + (n % 4) * 42, 2 + (n / 4) * 32, 40, 30};
}
constexpr uint32_t OkKey = 13;

class ControlsProjectTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ControlsProjectTest() : ProgramOnDisplay(HALYARD_CONTROLS_PROJECT) {}

    void SetUp() override
    {
        ProgramOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_Peer.IsConnected());
        for (int coil : {PumpCoil, ValveCoil, LampCoil})
            ASSERT_TRUE(m_Peer.WriteCoil(coil, false));
        for (int reg : {SpeedRegister, RecipeRegister, BatchRegister})
            ASSERT_TRUE(m_Peer.Write(reg, 0));
        ASSERT_TRUE(m_Peer.Write(LevelRegister, 300));
        m_Program = StartAndFindWindow();
        ASSERT_FALSE(m_Window.empty());
        // The first frame comes a little after the start-up: the buttons' released look marks it.
        ASSERT_TRUE(ShotShows([&](const Screenshot& shot) {
            return Near(CentreOf(shot, PumpButton), ReleasedColour);
        })) << m_Program->Output();
    }
    void TearDown() override
    {
        if (m_Program)
            EndProgram(*m_Program);
    }

    // The set look's green, lightened while the button is held.
    static bool IsGreen(uint32_t pixel)
    {
        const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        return green > 0xA0 && green > red + 0x30 && green > blue + 0x30;
    }
    // The colour of the field's background beside its text.
    bool FieldShows(uint32_t colour)
    {
        return ShotShows(
            [&](const Screenshot& shot) { return Near(PixelIn(shot, LevelField, 6, 6), colour); });
    }
    bool CoilBecomes(int coil, int value)
    {
        return Eventually([&] { return m_Peer.ReadCoil(coil) == value; });
    }
    bool RegisterBecomes(int reg, int value)
    {
        return Eventually([&] { return m_Peer.Read(reg) == value; });
    }

    ServerClient m_Peer{m_Server.Port()};
    std::unique_ptr<Halyard::Test::ProgramRun> m_Program;
};

// The value field shows the register as text, on the background of the state its limits give:
// above the upper limit, between the limits, below the lower one.
TEST_F(ControlsProjectTest, TheValueFieldFollowsTheRegisterInTheColourOfItsLimitState)
{
    const std::vector<uint32_t> normal = SettledText(LevelField, {});
    ASSERT_TRUE(HasText(normal)) << "the value field shows no text";
    EXPECT_TRUE(FieldShows(NormalColour));

    struct Case
    {
        uint16_t value;
        uint32_t colour;
        const char* state;
    };
    for (const Case& c : {Case{600, AboveColour, "above the upper limit"},
                          Case{50, BelowColour, "below the lower limit"},
                          Case{500, NormalColour, "at the upper limit"},
                          Case{501, AboveColour, "just above the upper limit"}}) {
        ASSERT_TRUE(m_Peer.Write(LevelRegister, c.value));
        EXPECT_TRUE(FieldShows(c.colour)) << c.state;
    }
    // Its text changes with the value and comes back with it.
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 300));
    EXPECT_TRUE(FieldShows(NormalColour));
    EXPECT_TRUE(Eventually([&] { return Pixels(LevelField) == normal; }))
        << "the value field did not show the first value again";
}

// The momentary button sets its coil while held; the toggle button flips its own coil at each
// click and leaves the other alone.
TEST_F(ControlsProjectTest, TheButtonsWriteTheirCoils)
{
    ASSERT_TRUE(PressAt(PumpButton));
    EXPECT_TRUE(CoilBecomes(PumpCoil, 1)) << "the press did not set the coil";
    EXPECT_TRUE(ShotShows([&](const Screenshot& shot) {
        return IsGreen(CentreOf(shot, PumpButton));
    })) << "the held button does not show its set look";
    ASSERT_TRUE(Release());
    EXPECT_TRUE(CoilBecomes(PumpCoil, 0)) << "the release did not clear the coil";

    for (int expected : {1, 0, 1}) {
        ASSERT_TRUE(Click(ValveButton));
        EXPECT_TRUE(CoilBecomes(ValveCoil, expected)) << "the toggle did not flip to " << expected;
        EXPECT_EQ(m_Peer.ReadCoil(PumpCoil), 0);
    }
    // The toggle's look follows its coil, also when the server changes it.
    EXPECT_TRUE(ShotShows(
        [&](const Screenshot& shot) { return Near(CentreOf(shot, ValveButton), PressedColour); }));
    ASSERT_TRUE(m_Peer.WriteCoil(ValveCoil, false));
    EXPECT_TRUE(ShotShows(
        [&](const Screenshot& shot) { return Near(CentreOf(shot, ValveButton), ReleasedColour); }));
}

// A drag moves the slider's knob at once but writes its register only at the release.
TEST_F(ControlsProjectTest, TheSliderWritesItsRegisterAtTheRelease)
{
    const std::vector<uint32_t> before = Pixels(SpeedSlider);
    const uint32_t middle = SpeedSlider.height / 2;
    const auto knob = PointIn(SpeedSlider, 10, middle);
    const auto end = PointIn(SpeedSlider, SpeedSlider.width + 20, middle);
    ASSERT_TRUE(Xdotool(
        {"mousemove", knob[0], knob[1], "mousedown", "1", "mousemove", "--sync", end[0], end[1]}));
    EXPECT_TRUE(Eventually([&] { return Pixels(SpeedSlider) != before; }))
        << "the knob did not follow the drag";
    EXPECT_EQ(m_Peer.Read(SpeedRegister), 0) << "the slider wrote while dragged";
    ASSERT_TRUE(Release());
    EXPECT_TRUE(RegisterBecomes(SpeedRegister, 100))
        << "the release wrote " << m_Peer.Read(SpeedRegister);
}

// The rectangle is shown exactly while its coil is set.
TEST_F(ControlsProjectTest, TheVisibilityCoilShowsAndHidesTheRectangle)
{
    const auto lampShows = [&](bool lit) {
        return ShotShows([&](const Screenshot& shot) {
            const uint32_t pixel = CentreOf(shot, LampRect);
            return lit ? IsRed(pixel) : Near(pixel, ScreenBackground);
        });
    };
    EXPECT_TRUE(lampShows(false));
    ASSERT_TRUE(m_Peer.WriteCoil(LampCoil, true));
    EXPECT_TRUE(lampShows(true)) << "setting the coil did not show the rectangle";
    ASSERT_TRUE(m_Peer.WriteCoil(LampCoil, false));
    EXPECT_TRUE(lampShows(false)) << "clearing the coil did not hide the rectangle";
}

// A click on a line of the list box writes the line's index.
TEST_F(ControlsProjectTest, TheListBoxWritesTheIndexOfTheClickedLine)
{
    for (uint32_t line : {2u, 1u, 3u}) {
        ASSERT_TRUE(Click(RecipeList, RecipeList.width / 2, line * RowHeight + RowHeight / 2));
        EXPECT_TRUE(RegisterBecomes(RecipeRegister, static_cast<int>(line)))
            << "line " << line << " gave " << m_Peer.Read(RecipeRegister);
    }
}

// A click on the value field opens its keyboard over the screen; the keys typed on it and OK
// write the number to the field's register, and the keyboard goes.
TEST_F(ControlsProjectTest, TheValueFieldsKeyboardWritesTheTypedNumber)
{
    const auto keypadShown = [&](bool shown) {
        return ShotShows([&](const Screenshot& shot) {
            return Near(CentreOf(shot, KeypadKey(0)), ScreenBackground) != shown;
        });
    };
    ASSERT_TRUE(keypadShown(false));
    ASSERT_TRUE(Click(BatchField));
    ASSERT_TRUE(keypadShown(true)) << "no keyboard opened\n" << m_Program->Output();
    for (uint32_t key : {1u, 2u, 3u, OkKey})
        ASSERT_TRUE(Click(KeypadKey(key), 20, 15));
    EXPECT_TRUE(RegisterBecomes(BatchRegister, 123)) << m_Peer.Read(BatchRegister);
    EXPECT_TRUE(keypadShown(false)) << "the keyboard stayed open";
}

// The text shows its project text with the register's value in place, and follows the server
// both ways.
TEST_F(ControlsProjectTest, TheTextWithAnEmbeddedRegisterFollowsTheServer)
{
    const std::vector<uint32_t> first = SettledText(LevelText, {});
    ASSERT_TRUE(HasText(first)) << "the text shows nothing";
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 1234));
    const std::vector<uint32_t> high = SettledText(LevelText, first);
    ASSERT_NE(high, first) << "the text did not follow the register up";
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 7));
    const std::vector<uint32_t> low = SettledText(LevelText, high);
    EXPECT_NE(low, high) << "the text did not follow the register down";
    EXPECT_NE(low, first);
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 300));
    EXPECT_TRUE(Eventually([&] { return Pixels(LevelText) == first; }))
        << "the text did not come back with the register";
}

// A function the panel does not know posts a message; its banner stays for the project's display
// time (prjgen's default, 5 s) and then goes by itself.
TEST_F(ControlsProjectTest, ASystemMessageStaysForTheDisplayTime)
{
    const auto bannerShown = [&](const Screenshot& shot) {
        const uint32_t pixel = PixelIn(shot, BannerPoint, 0, 0);
        return IsRed(pixel) || IsGreen(pixel);
    };
    ASSERT_TRUE(ShotShows([&](const Screenshot& shot) { return !bannerShown(shot); }));
    ASSERT_TRUE(Click(UnknownButton));
    ASSERT_TRUE(ShotShows(bannerShown)) << "no banner after the unknown function\n"
                                        << Halyard::Test::ReadText(m_Dir.File("halyard.log"));
    const auto shown = std::chrono::steady_clock::now();

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto shot = Shoot();
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(bannerShown(*shot)) << "the banner went before its display time";
    ASSERT_TRUE(ShotShows([&](const Screenshot& later) { return !bannerShown(later); }))
        << "the banner did not go";
    // Seen late at most by one shot: a banner of 5 s is seen for more than 4.
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::seconds(4));
}

} // namespace
