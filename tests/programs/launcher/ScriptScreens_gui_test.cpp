// Scripts that open screens by number in the halyard program on a virtual display: one slides a
// dialog screen in and a button on that dialog runs the script that closes it; another opens a
// pop-up screen, which the alignment code of scripts' pop-ups centres.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

// Script 1 slides dialog screen 3 in from the left; script 2 closes it; script 3 opens pop-up
// screen 2 (at 150, 100, fixed).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "scripts": {
    "main": [
      {"code": ["intern.end"]},
      {"code": ["standard.dialog 3 0 0 0", "intern.end"]},
      {"code": ["standard.closedialog", "intern.end"]},
      {"code": ["standard.popup 2 0 150 0 100 1 0 0", "intern.end"]}
    ]
  }
})";

constexpr Area DialogButton{200, 20, 100, 40};
constexpr Area PopupButton{200, 180, 100, 40};
// On the dialog screen, relative to it.
constexpr Area CloseButton{20, 100, 100, 40};

std::string Filled(uint32_t width, uint32_t height, const char* colour)
{
    return R"({"type": 3, "number": 1, "rect": [0, 0, )" + std::to_string(width) + ", " +
           std::to_string(height) + R"(], "body": [{"u16": 1}, {"zeros": 2}, {"u32": ")" + colour +
           R"("}, {"u32": ")" + colour + R"("}, {"u8": 0}, {"zeros": 3}]})";
}

const std::string DialogScreen =
    R"({"head": {"kind": 34, "rect": [0, 0, 140, 240], "name": "Dialog"}, "items": [)" +
    Filled(140, 240, "0xffd02020") + ",\n" + Halyard::Test::CommandItem(2, CloseButton, 181, 2) +
    "]}";
const std::string PopupScreen =
    R"({"head": {"kind": 34, "rect": [0, 0, 100, 60], "name": "Popup"}, "items": [)" +
    Filled(100, 60, "0xff00c000") + "]}";

constexpr uint32_t Red = 0xD02020;
constexpr uint32_t Green = 0x00C000;

class ScriptScreensTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ScriptScreensTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(
            Description, {{1, "start.mgf", 0, 0}, {2, "popup.mgf", 0, 0}, {3, "dialog.mgf", 0, 0}},
            {{"start.mgf",
              Halyard::Test::StartScreen({Halyard::Test::CommandItem(2, DialogButton, 181, 1),
                                          Halyard::Test::CommandItem(3, PopupButton, 181, 3)})},
             {"popup.mgf", PopupScreen},
             {"dialog.mgf", DialogScreen}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }

    // The window area in the colour, once it holds still; empty when none shows.
    std::optional<Area> Find(uint32_t rgb)
    {
        const auto shot = Shoot();
        if (!shot)
            return std::nullopt;
        uint32_t left = 320, top = 240, right = 0, bottom = 0;
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x)
                if (Near(PixelIn(*shot, {0, 0, 320, 240}, x, y), rgb)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        if (right < left)
            return std::nullopt;
        return Area{left, top, right - left + 1, bottom - top + 1};
    }
    // Clicks the button until the colour's area has the size.
    std::optional<Area> ClickUntilShown(const Area& button, uint32_t rgb, uint32_t width,
                                        uint32_t height)
    {
        std::optional<Area> found;
        EXPECT_TRUE(Eventually([&] {
            Click(button);
            return Halyard::Test::WaitFor(
                [&] {
                    found = Find(rgb);
                    return found && found->width == width && found->height == height;
                },
                std::chrono::seconds(5));
        })) << Halyard::Test::ReadText(Log());
        return found;
    }
};

TEST_F(ScriptScreensTest, ScriptsOpenAndCloseADialogScreenAndOpenAPopupByNumber)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_FALSE(Find(Red).has_value());

    const std::optional<Area> dialog = ClickUntilShown(DialogButton, Red, 140, 240);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->x, 0u) << "slid in from the left edge";
    const Area close{dialog->x + CloseButton.x, dialog->y + CloseButton.y, CloseButton.width,
                     CloseButton.height};
    EXPECT_TRUE(Eventually([&] {
        Click(close);
        return Halyard::Test::WaitFor([&] { return !Find(Red).has_value(); },
                                      std::chrono::seconds(5));
    })) << "the dialog's own button closes it through its script";

    const std::optional<Area> popup = ClickUntilShown(PopupButton, Green, 100, 60);
    ASSERT_TRUE(popup.has_value());
    // By the alignment code 5, the centre of the display; the script's place is where an operator
    // who may move it finds it first.
    EXPECT_EQ(popup->x, 110u);
    EXPECT_EQ(popup->y, 90u);
    EndProgram(*program);
}

} // namespace
