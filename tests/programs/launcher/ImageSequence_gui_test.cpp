// An image sequence in the halyard program on a virtual display: the project's image "pump" has
// three frames, pump/pump_0.png to pump/pump_2.png (red, green and blue), and an image control
// that shows the image as an animation plays them one after the other, over and over.
#include "ProgramOnDisplay.h"
#include "SolidPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "texts": {"images": [{"id": "0", "text": "pump"}]},
  "imageSequences": [{"image": "0", "values": ["0", "0", "0"]}]
})";

// The image control (item type 8) of image 0 as an animation (image flag bit 0), stretched.
constexpr Area Picture{60, 40, 200, 160};
const std::string Screen =
    Halyard::Test::StartScreen({R"({"type": 8, "number": 2, "rect": [60, 40, 260, 200],
     "body": [{"u8": 0}, {"zeros": 3},
              {"image": {"image": 0, "byte2": 1, "flags": 1, "tagWord": "4294967295"}}]})"});

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Blue = 0x0000FF;

class ImageSequenceTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ImageSequenceTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}});
        if (HasFatalFailure())
            return;
        const std::string frames = SourceDir() + "appl/bmp/pump/";
        std::filesystem::create_directories(frames);
        int frame = 0;
        for (uint32_t colour : {Red, Green, Blue})
            ASSERT_TRUE(Halyard::Test::WriteSolidPng(
                frames + "pump_" + std::to_string(frame++) + ".png", colour));
        ProgramOnDisplay::SetUp();
    }
};

TEST_F(ImageSequenceTest, AnImageSequenceAnimates)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    // The picture's centre shows each frame's colour and goes on past the last (a loaded machine
    // may miss a frame between two screenshots).
    std::vector<uint32_t> seen;
    const auto colourOf = [](uint32_t pixel) -> std::optional<uint32_t> {
        for (uint32_t colour : {Red, Green, Blue})
            if (Near(pixel, colour))
                return colour;
        return std::nullopt;
    };
    EXPECT_TRUE(ShotShows([&](const Halyard::Test::Screenshot& shot) {
        const std::optional<uint32_t> colour = colourOf(CentreOf(shot, Picture));
        if (colour && (seen.empty() || seen.back() != *colour))
            seen.push_back(*colour);
        return std::set<uint32_t>(seen.begin(), seen.end()).size() == 3 && seen.size() > 3;
    })) << "colours seen: "
        << seen.size() << "\n"
        << Halyard::Test::ReadText(Log());
    EndProgram(*program);
    EXPECT_EQ(CountInLog("Animation not found"), 0u);
}

} // namespace
