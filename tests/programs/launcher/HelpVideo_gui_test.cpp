// The help screen's video in the halyard program on a virtual display: a help button opens the
// pop-up whose help control shows the help table entry's video, which plays in it.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;

// Help entry 0 names the help screen 2 and the project's video 0, the demo's clip (a ball that
// moves over black).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "texts": {"videos": [{"id": "0", "text": "demo.avi"}]},
  "helpTable": [
    {"screen": "2", "text0": "60", "video": "0"}
  ]
})";

constexpr Area HelpButtonArea{10, 10, 60, 40};
// The help screen, green: its help control of the video kind.
constexpr Area HelpControl{10, 10, 220, 140};
const std::string HelpScreen = R"({"head": {"kind": 34, "rect": [0, 0, 240, 160], "name": "Help"},
  "items": [
    {"type": 3, "number": 3, "rect": [0, 0, 240, 160],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff00c000"}, {"u32": "0xff00c000"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 1013, "number": 1, "rect": [10, 10, 230, 150],
     "body": [{"help": {"scrollBar": 0, "kind": 4}},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffff00"}}]}
  ]
})";

constexpr uint32_t Green = 0x00C000;

class HelpVideoTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    HelpVideoTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        const std::string help = R"({"type": 1012, "number": 2, "rect": [10, 10, 70, 50],
          "body": [{"u32": 0}, {"text": {"fontSize": 12, "textColour": "0xffffffff",
                                         "colour2": "0xff3060a0"}}]})";
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {2, "help.mgf", 0, 0}},
                    {{"start.mgf", Halyard::Test::StartScreen({help})}, {"help.mgf", HelpScreen}});
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(SourceDir() + "appl/vid");
        std::filesystem::copy_file(HALYARD_DEMO_PROJECT "/appl/vid/demo.avi",
                                   SourceDir() + "appl/vid/demo.avi");
        ProgramOnDisplay::SetUp();
    }

    // Where the help pop-up lies in the window; empty when none shows.
    std::optional<Area> FindHelp()
    {
        const auto shot = Shoot();
        if (!shot)
            return std::nullopt;
        uint32_t left = 320, top = 240, right = 0, bottom = 0;
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x)
                if (Near(PixelIn(*shot, {0, 0, 320, 240}, x, y), Green)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        if (right < left || bottom - top < 60)
            return std::nullopt;
        return Area{left, top, right - left + 1, bottom - top + 1};
    }
};

TEST_F(HelpVideoTest, TheHelpVideoPlaysInTheHelpControl)
{
    const std::unique_ptr<Halyard::Test::ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    std::optional<Area> help;
    ASSERT_TRUE(Eventually([&] {
        Click(HelpButtonArea);
        return Eventually([&] { return (help = FindHelp()).has_value(); },
                          std::chrono::seconds(10));
    })) << Halyard::Test::ReadText(Log());
    const Area video{help->x + HelpControl.x + 4, help->y + HelpControl.y + 4,
                     HelpControl.width - 8, HelpControl.height - 8};
    // The picture moves: two looks at the control differ, and neither is the help screen's
    // green.
    std::vector<uint32_t> first;
    EXPECT_TRUE(Eventually([&] {
        first = Pixels(video);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return !first.empty() && Pixels(video) != first;
    })) << Halyard::Test::ReadText(Log());
    for (const uint32_t pixel : first)
        ASSERT_FALSE(Near(pixel, Green));
    EXPECT_EQ(CountInLog("help is not part of this build"), 0u);
    EndProgram(*program);
}

} // namespace
