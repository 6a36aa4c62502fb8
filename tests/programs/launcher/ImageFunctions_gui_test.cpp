// The image functions in the halyard program on a virtual display, with the registry mapping drive
// C (as every project whose data folder is "C:\data" needs): SelectImage (5378) lists a folder
// of the project's custom folder in the list selection dialog, and the picture chosen there
// shows in the image control, whether the folder is named with or without a closing "/";
// LoadImage (5376) shows a picture of the project at once.
#include "ProgramOnDisplay.h"
#include "SolidPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj"
})";

// A command item of the function with the image control's number as its first parameter and the
// project text as its second.
std::string ImageButton(int number, const Area& area, uint16_t function, uint32_t text)
{
    return R"({"type": 2000, "number": )" + std::to_string(number) + R"(, "rect": )" +
           Halyard::Test::RectJson(area) + R"(, "body": [{"u16": )" + std::to_string(function) +
           R"(}, {"u8": 1}, {"u8": 0}, {"u32": 2}, {"u32": )" + std::to_string(text) +
           R"(}, {"u8": 1}, {"u8": 0}, {"zeros": 2},
     {"text": {"fontSize": 12, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]})";
}

// The image control (item 2) fits its picture into its rectangle.
constexpr Area Picture{20, 20, 120, 90};
constexpr Area SelectButton{10, 170, 90, 50};       // SelectImage "<CUSTOM>pics"
constexpr Area SelectSlashButton{115, 170, 90, 50}; // SelectImage "<CUSTOM>pics/"
constexpr Area LoadButton{220, 170, 90, 50};        // LoadImage "pictures/plum.png"
const std::string Screen = Halyard::Test::StartScreen(
    {R"({"type": 8, "number": 2, "rect": [20, 20, 140, 110],
     "body": [{"u8": 0}, {"zeros": 3},
              {"image": {"image": 65535, "byte2": 1, "flags": 0, "tagWord": "4294967295"}}]})",
     ImageButton(3, SelectButton, 5378, 30), ImageButton(4, SelectSlashButton, 5378, 31),
     ImageButton(5, LoadButton, 5376, 32)});

// The list selection dialog fills the display: its list above its OK key (1155).
constexpr Area OkKey{10, 170, 300, 60};
const std::string Dialog =
    R"({"file": "keyboard", "head": {"kind": 13, "rect": [0, 0, 320, 240], "name": "Files"},
  "items": [
    {"type": 2000, "number": 1, "rect": [10, 10, 310, 150], "appearance": 0,
     "body": [{"u16": 1172}, {"u8": 1}, {"u8": 1}, {"u32": 1}, {"u32": 0}, {"u8": 0}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffffff"}}]},
    {"type": 2000, "number": 2, "rect": [10, 170, 310, 230], "appearance": 1,
     "body": [{"u16": 1155}, {"u8": 1}, {"u8": 1}, {"u32": 0}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2}, {"colour": {"colour1": "0xff000000", "colour2": "0xff3060a0",
                                        "flags": 0}}]}
  ]
})";

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t White = 0xFFFFFF;

class ImageFunctionsTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ImageFunctionsTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {65115, "files.mgf", 0, 0}},
                    {{"start.mgf", Screen}, {"en_US/files.mgf", Dialog}},
                    {{30, "<CUSTOM>pics"}, {31, "<CUSTOM>pics/"}, {32, "pictures/plum.png"}});
        if (HasFatalFailure())
            return;
        for (const char* folder : {"custom/pics", "pictures"})
            std::filesystem::create_directories(SourceDir() + folder);
        ASSERT_TRUE(Halyard::Test::WriteSolidPng(SourceDir() + "custom/pics/berry.png", Red));
        ASSERT_TRUE(Halyard::Test::WriteSolidPng(SourceDir() + "pictures/plum.png", Blue));
        ProgramOnDisplay::SetUp();
    }

    bool PictureShows(uint32_t colour)
    {
        return ShotShows([&](const Halyard::Test::Screenshot& shot) {
            return Near(CentreOf(shot, Picture), colour);
        });
    }
    // Opens the dialog with the button until it shows (its list is white where the screen's
    // picture lies) and takes its first entry, the only picture of the folder.
    void ChooseWith(const Area& button)
    {
        EXPECT_TRUE(Eventually([&] {
            Click(button);
            return ShotShows(
                [&](const Halyard::Test::Screenshot& shot) {
                    return Near(PixelIn(shot, {0, 0, 320, 240}, 300, 140), White);
                },
                std::chrono::seconds(3));
        })) << Halyard::Test::ReadText(Log());
        Click(OkKey);
    }
};

TEST_F(ImageFunctionsTest, TheChosenAndTheLoadedPictureShow)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    ChooseWith(SelectButton);
    EXPECT_TRUE(PictureShows(Red)) << "the picture chosen in <CUSTOM>pics\n"
                                   << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(Eventually([&] { return Click(LoadButton) && PictureShows(Blue); }))
        << "the picture that LoadImage names\n"
        << Halyard::Test::ReadText(Log());
    ChooseWith(SelectSlashButton);
    EXPECT_TRUE(PictureShows(Red)) << "the picture chosen in <CUSTOM>pics/\n"
                                   << Halyard::Test::ReadText(Log());
    EXPECT_EQ(CountInLog("Protected or invalid path"), 0u) << Halyard::Test::ReadText(Log());
    EndProgram(*program);
}

} // namespace
