// The help pop-up in the halyard program on a virtual display: a help button opens the pop-up
// that the project's help table names for its number, and the help control shows that entry's
// text; a number whose entry names no screen opens the current screen's own help screen; a number
// without an entry opens it with the system's message; function 0xFFFE closes the pop-up.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

// Help table: entry 0 names the help screen 2 with help text 60; entry 1, at the start screen's
// number, is the start screen's own help screen with text 61; entry 2 names no screen, its text
// is 62; entry 3 has no text.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "helpTable": [
    {"screen": "2", "text0": "60"},
    {"screen": "2", "text0": "61"},
    {"screen": "65535", "text0": "62"},
    {"screen": "2", "text0": "63"}
  ]
})";

// A help button (item 1012) with its help number, white on blue.
std::string HelpButton(int number, const Area& area, uint32_t help)
{
    return R"({"type": 1012, "number": )" + std::to_string(number) + R"(, "rect": [)" +
           std::to_string(area.x) + ", " + std::to_string(area.y) + ", " +
           std::to_string(area.x + area.width) + ", " + std::to_string(area.y + area.height) +
           R"(], "body": [{"u32": )" + std::to_string(help) +
           R"(}, {"text": {"fontSize": 12, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]})";
}

constexpr Area EntryButton{10, 10, 60, 40};
constexpr Area DefaultButton{80, 10, 60, 40};
constexpr Area MissingButton{150, 10, 60, 40};
constexpr Area EmptyButton{220, 10, 60, 40};
// The help screen, green: its help control (yellow) above a button of function 0xFFFE.
constexpr Area HelpControl{10, 10, 220, 100};
constexpr Area CloseButton{0, 120, 240, 40};
const std::string HelpScreen = R"({"head": {"kind": 34, "rect": [0, 0, 240, 160], "name": "Help"},
  "items": [
    {"type": 3, "number": 3, "rect": [0, 0, 240, 160],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff00c000"}, {"u32": "0xff00c000"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 1013, "number": 1, "rect": [10, 10, 230, 110],
     "body": [{"help": {"scrollBar": 0, "kind": 0}},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffff00"}}]},
    )" + Halyard::Test::CommandItem(2, CloseButton, 65534, 0) +
                               "\n  ]\n}";

constexpr uint32_t Green = 0x00C000;
constexpr uint32_t Yellow = 0xFFFF00;
constexpr const char* NoEntry = "No valid information for help screen found!";

class HelpPopupTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    HelpPopupTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(
            Description, {{1, "start.mgf", 0, 0}, {2, "help.mgf", 0, 0}},
            {{"start.mgf", Halyard::Test::StartScreen(
                               {HelpButton(2, EntryButton, 0), HelpButton(3, DefaultButton, 2),
                                HelpButton(4, MissingButton, 9), HelpButton(5, EmptyButton, 3)})},
             {"help.mgf", HelpScreen}});
        if (HasFatalFailure())
            return;
        AddHelpTexts();
        ProgramOnDisplay::SetUp();
    }

    // The language file's help texts.
    void AddHelpTexts()
    {
        const std::string path = SourceDir() + "appl/lang/texts_00.xml";
        std::string xml = Halyard::Test::ReadText(path);
        const std::size_t end = xml.rfind("</language>");
        ASSERT_NE(end, std::string::npos);
        xml.insert(end, "<help>\n<s id=\"60\"><![CDATA[Open the valve]]></s>\n"
                        "<s id=\"61\"><![CDATA[Start screen help]]></s>\n"
                        "<s id=\"62\"><![CDATA[Pump help]]></s>\n</help>\n");
        std::ofstream(path, std::ios::trunc) << xml;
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
    bool HelpShown()
    {
        return Eventually([&] { return FindHelp().has_value(); }, std::chrono::seconds(10));
    }
    bool HelpGone()
    {
        return Eventually([&] { return !FindHelp().has_value(); }, std::chrono::seconds(10));
    }
    std::size_t Count(const std::string& text) const { return CountInLog(text); }
    // Opens the help of the button and gives the pixels of its help control.
    std::vector<uint32_t> OpenHelpOf(const Area& button, Area& help)
    {
        EXPECT_TRUE(Eventually([&] {
            Click(button);
            return HelpShown();
        })) << Halyard::Test::ReadText(Log());
        const auto found = FindHelp();
        if (!found)
            return {};
        help = *found;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Inside the help control's frame.
        return Pixels({help.x + HelpControl.x + 4, help.y + HelpControl.y + 4,
                       HelpControl.width - 8, HelpControl.height - 8});
    }
    // Function 0xFFFE: the button below the help control.
    void CloseHelp(const Area& help)
    {
        const Area close{help.x + CloseButton.x, help.y + CloseButton.y, CloseButton.width,
                         CloseButton.height};
        EXPECT_TRUE(Eventually([&] {
            Click(close);
            return HelpGone();
        })) << Halyard::Test::ReadText(Log());
    }
};

TEST_F(HelpPopupTest, AHelpButtonShowsItsEntrysTextAndTheCloseFunctionClosesIt)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_FALSE(FindHelp().has_value()) << "no help before a help button";

    struct Case
    {
        const char* what;
        Area button;
        bool text;
        bool message;
    };
    const Case cases[] = {
        {"the entry's own screen and text", EntryButton, true, false},
        {"the current screen's help screen, the entry's text", DefaultButton, true, false},
        // The message's banner stays a while and would lie over the next case's help control.
        {"an entry whose text id has no text", EmptyButton, false, false},
        {"no entry: the current screen's help screen with the message", MissingButton, false, true},
    };
    std::vector<std::vector<uint32_t>> shown;
    for (const Case& c : cases) {
        const std::size_t messages = Count(NoEntry);
        Area help{};
        const std::vector<uint32_t> pixels = OpenHelpOf(c.button, help);
        // The message banner may lie over an invalid help control.
        if (!c.message) {
            EXPECT_EQ(c.text, HasText(pixels)) << c.what;
        }
        EXPECT_EQ(!c.message, std::any_of(pixels.begin(), pixels.end(),
                                          [](uint32_t p) { return Near(p, Yellow); }))
            << c.what << ": a help control with an entry draws";
        EXPECT_EQ(c.message, Count(NoEntry) > messages) << c.what;
        if (c.text)
            shown.push_back(pixels);
        CloseHelp(help);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]) << "each help number shows its own entry's text";
    EndProgram(*program);
}

// The help button is the pop-up's edit target while its help shows; once the pop-up has closed
// it looks as it did before (not in the lighter look of an edited control).
TEST_F(HelpPopupTest, AHelpButtonLooksAsBeforeOnceItsPopUpCloses)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    std::vector<uint32_t> before;
    ASSERT_TRUE(Eventually([&] {
        before = Pixels(EntryButton);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return !before.empty() && Pixels(EntryButton) == before;
    }));
    for (int round = 0; round < 2; ++round) {
        Area help{};
        OpenHelpOf(EntryButton, help);
        CloseHelp(help);
        EXPECT_TRUE(
            Eventually([&] { return Pixels(EntryButton) == before; }, std::chrono::seconds(5)))
            << "round " << round << ": the button kept another look after its help closed";
    }
    EndProgram(*program);
}

} // namespace
