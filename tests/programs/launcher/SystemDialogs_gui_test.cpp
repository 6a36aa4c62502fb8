// The runtime window's dialogs in the halyard program on a virtual display, opened as an
// operator opens them from the controls project's screen: the button with function 165 shows
// the About box over the screen and its OK closes it; the button with function 2820 shows the
// serial-port dialog and its Cancel closes it, writing no mapping file.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using Halyard::Test::Area;

// Where controls/screens/start.json has the two command buttons.
constexpr Area AboutButton{260, 310, 120, 50};
constexpr Area MappingButton{400, 310, 120, 50};
constexpr uint32_t ScreenBackground = 0xE8ECF0;
// On the 640 x 400 display the About box is 420 x 230 at (110, 85) with the sky of its picture
// at its top left and OK at the bottom; the serial-port dialog is 460 x 370 at (90, 15) with its
// dark title bar on top and Cancel right of the middle at the bottom.
constexpr Area Sky{130, 100, 1, 1};
constexpr uint32_t SkyColour = 0x8CB4E0;
constexpr Area AboutOk{280, 275, 80, 30};
constexpr Area TitleBar{540, 25, 1, 1};
constexpr uint32_t TitleColour = 0x203050;
constexpr Area MappingCancel{330, 345, 80, 30};

class SystemDialogsTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    SystemDialogsTest() : ProgramOnDisplay(HALYARD_CONTROLS_PROJECT) {}

    void SetUp() override
    {
        ProgramOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        m_Program = StartAndFindWindow();
        ASSERT_FALSE(m_Window.empty());
    }
    void TearDown() override
    {
        if (m_Program)
            EndProgram(*m_Program);
    }

    // Clicks the area (again, while the program may still be busy) until the spot shows the
    // colour.
    bool ClickUntil(const Area& button, const Area& spot, uint32_t rgb)
    {
        return Eventually([&] {
            PressAt(button);
            Release();
            return Eventually(
                [&] {
                    const auto shot = Shoot();
                    return shot && Near(CentreOf(*shot, spot), rgb);
                },
                std::chrono::seconds(2));
        });
    }

    std::unique_ptr<Halyard::Test::ProgramRun> m_Program;
};

TEST_F(SystemDialogsTest, TheAboutBoxAndTheSerialPortDialogOpenAndCloseOverTheScreen)
{
    ASSERT_TRUE(ShotShows([&](const Halyard::Test::Screenshot& shot) {
        return Near(CentreOf(shot, Sky), ScreenBackground);
    })) << "the screen is not shown";

    EXPECT_TRUE(ClickUntil(AboutButton, Sky, SkyColour))
        << Halyard::Test::ReadText(m_Dir.File("halyard.log"));
    EXPECT_TRUE(ClickUntil(AboutOk, Sky, ScreenBackground));

    EXPECT_TRUE(ClickUntil(MappingButton, TitleBar, TitleColour))
        << Halyard::Test::ReadText(m_Dir.File("halyard.log"));
    EXPECT_TRUE(ClickUntil(MappingCancel, TitleBar, ScreenBackground));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("data") + "/HalyardSerialMapping.ini"))
        << "Cancel writes nothing";
}

TEST_F(SystemDialogsTest, TheWindowComesBackWhereItWasClosed)
{
    ASSERT_TRUE(Xdotool({"windowmove", m_Window, "150", "90"}));
    ASSERT_TRUE(Eventually([&] { return FindWindow() && m_Left == 150 && m_Top == 90; }))
        << m_Left << "," << m_Top;
    EndProgram(*m_Program);
    m_Program = StartAndFindWindow();
    EXPECT_EQ(m_Left, 150u);
    EXPECT_EQ(m_Top, 90u);
}

} // namespace
