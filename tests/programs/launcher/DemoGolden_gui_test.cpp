// The demo's slider and its trend screen as a user sees them, against goldens
// (tests/programs/launcher/golden; HALYARD_REGENERATE_GOLDEN=1 writes them). The program's wall
// clock stands where the test puts it (the preloaded fixed_realtime shim): its graph block
// samples once a second, but a sample in the same second as the one before is dropped, so the
// test decides which samples the trend holds, at which times and with which values, and the
// time labels read the same at every run. The block's worker takes a sample when it gets to it,
// not when the tag's value has come: the test sees each sample on the trend before it moves the
// clock or the value on, or a loaded machine would stamp it with the next time or value.
#include "ScreenGolden.h"
#include "TrendOnDisplay.h"

#include <support/SharedWordFile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;
using Halyard::Test::Screenshot;
using Halyard::Test::ServerClient;

// Where the demo has its items (examples/demo/screens/start.json and trend.json).
constexpr Area PumpButton{320, 40, 240, 90};  // on the start screen
constexpr Area TrendButton{250, 120, 60, 50}; // to the trend screen
constexpr Area LevelSlider{40, 330, 260, 40}; // tag 5, holding register 6, 0 to 100
constexpr Area TrendGraph{20, 20, 600, 280};  // on the trend screen: register 6, 0 to 100
constexpr Area BackButton{230, 320, 180, 70}; // back to the start screen
constexpr Area Window{0, 0, 640, 400};
constexpr uint32_t TrendCurve = 0x2040D0;
constexpr uint32_t ButtonColour = 0x3060A0;
constexpr int LevelRegister = 6;
// 2024-03-05 10:20:00 UTC. In the past: a timed wait that a library takes on the wall clock
// (SDL's) then ends early, never late.
constexpr std::int64_t ClockStart = 1709634000;
// Anti-aliased edges and text may differ by a shade between drivers; a whole item does not.
constexpr int Tolerance = 24;

class DemoGoldenTest : public Halyard::Test::TrendOnDisplay
{
protected:
    DemoGoldenTest() : TrendOnDisplay(HALYARD_DEMO_PROJECT, TrendGraph, TrendCurve) {}

    void SetUp() override
    {
        TrendOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_Clock.IsMapped());
        ASSERT_TRUE(m_Peer.IsConnected());
    }
    void TearDown() override
    {
        if (m_Program)
            EndProgram(*m_Program);
    }

    // The wall clock of the program, in seconds after ClockStart.
    void SetClock(std::int64_t seconds)
    {
        m_Clock.Store(static_cast<std::uint64_t>(ClockStart + seconds) * 1'000'000'000ull);
    }
    void Start()
    {
        m_Program =
            StartAndFindWindow("Info", {std::string("LD_PRELOAD=") + HALYARD_FIXED_REALTIME,
                                        "HALYARD_TEST_REALTIME=" + m_Clock.Path(), "TZ=UTC",
                                        // The shim is loaded before the sanitizer's runtime.
                                        "ASAN_OPTIONS=verify_asan_link_order=0"});
        ASSERT_FALSE(m_Window.empty());
        ASSERT_TRUE(OnScreen(PumpButton)) << "no start screen";
    }
    // The screen whose button (in its released colour) lies in the area is shown.
    bool OnScreen(const Area& button)
    {
        return ShotShows([&](const Screenshot& shot) {
            return Near(PixelIn(shot, button, 4, 4), ButtonColour);
        });
    }
    // The slider's knob is off both ends of its track (a value above its minimum has come): the
    // middle row shows the same track at either end.
    static bool KnobInside(const std::vector<uint32_t>& slider)
    {
        if (slider.size() != std::size_t{LevelSlider.width} * LevelSlider.height)
            return false;
        const std::size_t row = std::size_t{LevelSlider.height / 2} * LevelSlider.width;
        return slider[row + 3] == slider[row + LevelSlider.width - 4];
    }
    // The area's pixels once they meet the condition and have held still over two shots.
    std::optional<std::vector<uint32_t>>
    Settled(const Area& area, const std::function<bool(const std::vector<uint32_t>&)>& wanted)
    {
        std::vector<uint32_t> now;
        const bool settled = Eventually([&] {
            now = Pixels(area);
            if (now.empty() || !wanted(now))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return Pixels(area) == now;
        });
        return settled ? std::optional(now) : std::nullopt;
    }
    // The area against its golden once it has settled like it (a frame drawn half-way does not
    // count); written instead when goldens are regenerated, once it has settled and is ready.
    void ExpectGolden(
        const Area& area, const std::string& name,
        const std::function<bool()>& ready = [] { return true; })
    {
        const std::string path = std::string(HALYARD_LAUNCHER_GOLDEN_DIR) + "/" + name + ".png";
        if (Halyard::Test::RegeneratingGoldens()) {
            const auto pixels =
                Settled(area, [&](const std::vector<uint32_t>&) { return ready(); });
            ASSERT_TRUE(pixels) << name << " did not settle";
            ASSERT_TRUE(Halyard::Test::WriteRgbPng(path, area.width, area.height, *pixels));
            return;
        }
        const auto golden = Halyard::Test::ReadRgbPng(path, area.width, area.height);
        ASSERT_TRUE(golden) << path;
        std::size_t wrong = 0;
        const auto pixels = Settled(area, [&](const std::vector<uint32_t>& now) {
            wrong = Halyard::Test::DifferingPixels(now, *golden, Tolerance);
            return wrong == 0;
        });
        if (!pixels) {
            // Beside the suite, where the temporary folder's cleaning does not take it.
            const std::string drawn = name + "-drawn.png";
            Halyard::Test::WriteRgbPng(drawn, area.width, area.height, Pixels(area));
            ADD_FAILURE() << wrong << " pixels differ from " << path << "; the drawn one is "
                          << std::filesystem::absolute(drawn).string();
        }
    }

    Halyard::Test::SharedWordFile m_Clock{m_Dir.File("realtime")};
    ServerClient m_Peer{m_Server.Port()};
    std::unique_ptr<ProgramRun> m_Program;
};

// The level's slider at 30 (its track and knob in the system colours: the demo gives no images),
// then the trend of the level with its time and value axes: 30 until 10:21:30, 70 from a second
// later until 10:23:00, the newest sample at the graph's right edge.
TEST_F(DemoGoldenTest, TheSliderAndTheTrendScreenLookAsTheirGoldens)
{
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 30));
    SetClock(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The block starts with the level's first value: its first sample is 30 at 10:20:00. The
    // slider shows that the value has come; the trend, that the block has taken it.
    ASSERT_NO_FATAL_FAILURE(
        ExpectGolden(LevelSlider, "demo-slider", [&] { return KnobInside(Pixels(LevelSlider)); }));
    const std::vector<uint32_t> at30 = Pixels(LevelSlider);
    ASSERT_TRUE(Click(TrendButton));
    ASSERT_TRUE(OnScreen(BackButton)) << "no trend screen";
    // One sample draws no line: the clock moves on a second at a time until a second sample
    // draws one. The first is then at most a few seconds after 10:20:00 (it is at 10:20:00 on a
    // machine that is not loaded), well left of what the golden shows.
    bool line = false;
    for (std::int64_t second = 1; second <= 20 && !line; ++second) {
        SetClock(second);
        line = CurveShows(20, 40, std::chrono::seconds(3));
    }
    ASSERT_TRUE(line) << "the block took no samples of 30";
    // From about 10:20:00 to 10:22:00: the sample of 30 at 10:21:30 draws the line on to three
    // quarters of the width.
    SetClock(90);
    ASSERT_TRUE(ShotShows([&](const Screenshot& shot) { return CurveIn(shot, 20, 40, 0.5, 0.7); }))
        << "no sample of 30 at 10:21:30";

    ASSERT_TRUE(Click(BackButton));
    ASSERT_TRUE(OnScreen(PumpButton));
    ASSERT_TRUE(m_Peer.Write(LevelRegister, 70));
    ASSERT_TRUE(Settled(LevelSlider, [&](const std::vector<uint32_t>& now) { return now != at30; }))
        << "the slider did not follow the level to 70";
    SetClock(91);
    ASSERT_TRUE(Click(TrendButton));
    ASSERT_TRUE(OnScreen(BackButton));
    EXPECT_TRUE(CurveShows(60, 80)) << "no sample of 70 a second later";

    // The newest sample moves the range on.
    SetClock(180);
    ExpectGolden(Window, "demo-trend-screen", [&] {
        const auto shot = Shoot();
        return shot && CurveIn(*shot, 60, 80, 0.85, 0.95);
    });
}

} // namespace
