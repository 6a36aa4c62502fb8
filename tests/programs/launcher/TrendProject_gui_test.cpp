// A trend graph in the halyard program on a virtual display against the libmodbus test server:
// its curve follows a holding register while its graph block samples, its command buttons show
// the graph's times, switch its autoscroll and start or stop the block, a tap opens the graph's
// menu whose row hides the curve, and a restart after a SIGKILL shows the samples of the run
// before (trend/ holds the project and the screen that the build writes with prjgen and mgfgen).
#include "TrendOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::Screenshot;
using Halyard::Test::ServerClient;

// Where trend/screens/start.json has its items, and the server's address of the sampled tag.
constexpr Area GraphArea{20, 20, 600, 240};        // value axis 0 to 100, 30 s span
constexpr Area StartTimeButton{20, 280, 180, 40};  // 3072, "hh:mm:ss"
constexpr Area EndTimeButton{230, 280, 180, 40};   // 3073
constexpr Area RulerTimeButton{440, 280, 180, 40}; // 3074
constexpr Area AutoscrollButton{20, 340, 180, 50}; // 3090
constexpr Area BlockButton{230, 340, 180, 50};     // 3099 on graph block 1
// The graph's menu: 300 x 180 centred on the graph, its curve list from (185, 59), black (the
// graph's menu colour) below the list.
constexpr Area MenuBackground{175, 190, 20, 20};
constexpr Area CurveRow{185, 62, 270, 12};
constexpr int LevelRegister = 30;
constexpr uint32_t CurveColour = 0x2040D0;
constexpr uint32_t OffColour = 0x3060A0;
constexpr uint32_t OnColour = 0x20C040;

class TrendProjectTest : public Halyard::Test::TrendOnDisplay
{
protected:
    TrendProjectTest() : TrendOnDisplay(HALYARD_TREND_PROJECT, GraphArea, CurveColour) {}

    void SetUp() override
    {
        TrendOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_Peer.IsConnected());
    }
    void TearDown() override
    {
        if (m_Program)
            EndProgram(*m_Program);
    }

    // Starts the program and waits for its first frame: the block button's stopped look.
    void Start()
    {
        m_Program = StartAndFindWindow();
        ASSERT_FALSE(m_Window.empty());
        ASSERT_TRUE(ShotShows([&](const Screenshot& shot) {
            return Near(CentreOf(shot, BlockButton), OffColour) ||
                   Near(CentreOf(shot, BlockButton), OnColour);
        })) << m_Program->Output();
    }
    // The register at 80, the program started, its block started by its button and the curve
    // following the register.
    void StartSamplingAt80()
    {
        ASSERT_TRUE(m_Peer.Write(LevelRegister, 80));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(Click(BlockButton));
        ASSERT_TRUE(ButtonShows(BlockButton, OnColour));
        ASSERT_TRUE(CurveShows(70, 90)) << m_Program->Output();
    }
    bool ButtonShows(const Area& area, uint32_t colour)
    {
        return ShotShows([&](const Screenshot& shot) {
            // Beside the text, which the centre may hold.
            return Near(PixelIn(shot, area, 4, 4), colour);
        });
    }
    // The menu's black frame covers the area; the pictures of its buttons lie on part of it.
    bool MenuOpen(const Screenshot& shot) const
    {
        uint32_t black = 0;
        uint32_t all = 0;
        for (uint32_t dy = 0; dy < MenuBackground.height; dy += 5)
            for (uint32_t dx = 0; dx < MenuBackground.width; dx += 5) {
                ++all;
                black += Near(PixelIn(shot, MenuBackground, dx, dy), 0x000000) ? 1 : 0;
            }
        return black * 4 >= all * 3;
    }
    // A tap on the graph opens its menu (after the menu delay); a tap on the curve's row switches
    // the curve; the menu closes by itself once left alone, three seconds after it opened. On a
    // loaded machine the program may see a tap's press and release a long press apart (no menu),
    // or the menu may close before the test has seen it and tapped the row (the tap then lands on
    // the graph): the switch is tried again then, up to three times, until the curve shows as
    // wanted with the menu closed.
    bool SwitchTheCurveFromTheMenu(bool shown)
    {
        const auto menuOpen = [&](const Screenshot& shot) { return MenuOpen(shot); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Click(GraphArea))
                return false;
            if (!ShotShows(menuOpen, std::chrono::seconds(10)))
                continue;
            if (!Click(CurveRow))
                return false;
            const auto wait = std::chrono::seconds(15);
            if (shown ? ClosedMenuAndCurve(70, 90, wait) : ClosedMenuAndNoCurve(wait))
                return true;
        }
        return false;
    }
    // The curve (in the band) once the menu has closed: the menu's row shows the curve's colour.
    bool ClosedMenuAndCurve(double low, double high,
                            std::chrono::milliseconds wait = std::chrono::seconds(30))
    {
        return ShotShows(
            [&](const Screenshot& shot) { return !MenuOpen(shot) && CurveIn(shot, low, high); },
            wait);
    }
    bool ClosedMenuAndNoCurve(std::chrono::milliseconds wait = std::chrono::seconds(30))
    {
        return ShotShows(
            [&](const Screenshot& shot) { return !MenuOpen(shot) && !CurveIn(shot, 0, 100); },
            wait);
    }
    // The area's pixels once they show text and have held still for a moment.
    std::vector<uint32_t> StillText(const Area& area) { return SettledText(area, {}); }
    // True once the area's pixels differ from these: the range moves once the samples fill the
    // span, up to 30 s after the block's start.
    bool Changes(const Area& area, const std::vector<uint32_t>& before)
    {
        return Eventually([&] { return Pixels(area) != before; }, std::chrono::seconds(60));
    }

    ServerClient m_Peer{m_Server.Port()};
    std::unique_ptr<Halyard::Test::ProgramRun> m_Program;
};

// The block starts from its button; the curve then follows the register, the time buttons show
// the visible range and the ruler, the autoscroll button freezes and releases the range, and the
// block button stops the sampling.
TEST_F(TrendProjectTest, TheCurveFollowsTheRegisterAndTheButtonsWorkTheGraph)
{
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 20));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(ButtonShows(BlockButton, OffColour)) << "the block samples before its start";

    ASSERT_TRUE(Click(BlockButton));
    EXPECT_TRUE(ButtonShows(BlockButton, OnColour)) << "the block button shows no running block";
    EXPECT_TRUE(CurveShows(10, 30)) << "no curve at the register's value 20";
    EXPECT_FALSE(CurveIn(*Shoot(), 70, 90));

    ASSERT_TRUE(m_Peer.Write(LevelRegister, 80));
    EXPECT_TRUE(CurveShows(70, 90)) << "the curve did not follow the register to 80";

    // Each time button shows a time; the end time moves on with the newest sample.
    for (const Area& button : {StartTimeButton, RulerTimeButton})
        EXPECT_TRUE(HasText(StillText(button)));
    const std::vector<uint32_t> end = StillText(EndTimeButton);
    ASSERT_TRUE(HasText(end)) << "the end time button shows no time";
    EXPECT_TRUE(Changes(EndTimeButton, end)) << "the end time does not follow the samples";

    // Autoscroll is on from the start; off, the range stays while the block samples on.
    EXPECT_TRUE(ButtonShows(AutoscrollButton, OnColour));
    ASSERT_TRUE(Click(AutoscrollButton));
    EXPECT_TRUE(ButtonShows(AutoscrollButton, OffColour));
    const std::vector<uint32_t> frozen = StillText(EndTimeButton);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Pixels(EndTimeButton), frozen) << "the range moved with autoscroll off";
    ASSERT_TRUE(Click(AutoscrollButton));
    EXPECT_TRUE(ButtonShows(AutoscrollButton, OnColour));
    EXPECT_TRUE(Changes(EndTimeButton, frozen)) << "autoscroll on again does not follow";

    // Stopped, the curve keeps its samples and takes no new ones.
    ASSERT_TRUE(Click(BlockButton));
    EXPECT_TRUE(ButtonShows(BlockButton, OffColour)) << "the block button shows a running block";
    const std::vector<uint32_t> stopped = StillText(EndTimeButton);
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 96));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Pixels(EndTimeButton), stopped) << "a stopped block still takes samples";
    const auto shot = Shoot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(CurveIn(*shot, 70, 90));
    EXPECT_FALSE(CurveIn(*shot, 92, 99)) << "a stopped block sampled the new value";
}

// Continuous saving with resume: after a SIGKILL the restarted program shows the samples that
// the killed one took, though the register holds another value by then.
TEST_F(TrendProjectTest, ARestartAfterSigkillShowsTheSamplesOfTheRunBefore)
{
    ASSERT_NO_FATAL_FAILURE(StartSamplingAt80());
    // A few samples more, so that some of them lie in the file for certain.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    m_Program->Signal(SIGKILL);
    ASSERT_EQ(m_Program->Wait(), 128 + SIGKILL);
    m_Program.reset();

    ASSERT_TRUE(m_Peer.Write(LevelRegister, 20));
    std::filesystem::remove(m_Dir.File("halyard.log"));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(CurveShows(70, 90)) << "the samples of the killed run are gone";
}

// The menu's row hides the curve while the block samples on, and a second tap on it brings the
// curve back with its samples.
TEST_F(TrendProjectTest, AMenuRowHidesTheCurveAndBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(StartSamplingAt80());

    ASSERT_TRUE(SwitchTheCurveFromTheMenu(false)) << "the menu's row did not hide the curve";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto later = Shoot();
    ASSERT_TRUE(later);
    EXPECT_FALSE(CurveIn(*later, 0, 100)) << "new samples showed the hidden curve again";

    EXPECT_TRUE(SwitchTheCurveFromTheMenu(true)) << "the row did not bring the curve back";
}

// The curves hidden from the menu are stored when it closes: after a SIGKILL the restarted
// program shows the graph with the curve still hidden, and the menu's row brings it back with the
// samples of the run before.
TEST_F(TrendProjectTest, ACurveHiddenFromTheMenuStaysHiddenAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartSamplingAt80());
    ASSERT_TRUE(SwitchTheCurveFromTheMenu(false)) << "the menu's row did not hide the curve";
    // Beyond the stored state's periodic save.
    std::this_thread::sleep_for(std::chrono::seconds(11));
    m_Program->Signal(SIGKILL);
    ASSERT_EQ(m_Program->Wait(), 128 + SIGKILL);
    m_Program.reset();

    std::filesystem::remove(m_Dir.File("halyard.log"));
    ASSERT_NO_FATAL_FAILURE(Start());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto shot = Shoot();
    ASSERT_TRUE(shot);
    EXPECT_FALSE(CurveIn(*shot, 0, 100)) << "the restart showed the hidden curve";
    EXPECT_TRUE(SwitchTheCurveFromTheMenu(true)) << "the row did not bring the curve back";
}

} // namespace
