// HTML viewers in the halyard program on a virtual display: a page of the project's custom
// folder shows at the viewer's place and a click reaches it (the page turns from red to blue);
// an address outside the project is refused with its message and the viewer stays white; the
// HTML viewer of a help pop-up has its page helper while the help shows and none after.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

// Both projects here use a 320 x 240 display, which the window areas below are worked out for.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj"
})";

// The HTML viewer (item type 1023) of project text 90, without a frame.
constexpr Area Page{60, 40, 200, 160};
// The item's rect holds left, top, right and bottom, while an Area holds x, y, width and height:
// 60, 40, 260, 200 is Page's 60, 40, 200, 160. Change both together, or the test looks and clicks
// beside the viewer. The 90 is the text id under which Write stores the address.
const std::string Screen = Halyard::Test::StartScreen(
    {R"({"type": 1023, "number": 1, "rect": [60, 40, 260, 200], "body": [{"u32": 90}, {"zeros": 4}]})"});

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t White = 0xFFFFFF;

// The help table's entry 0 names help screen 2, whose help control (kind 5) shows a page.
const char* const HelpDescription = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "helpTable": [{"screen": "2", "text0": "60"}]
})";
constexpr Area HelpButton{10, 10, 60, 40};
const std::string HelpOpener = Halyard::Test::StartScreen(
    {R"({"type": 1012, "number": 2, "rect": [10, 10, 70, 50], "body": [{"u32": 0},
         {"text": {"fontSize": 12, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]})"});
// In the pop-up's own coordinates. Centred, the 240 x 160 pop-up starts at (320 - 240) / 2 = 40
// and (240 - 160) / 2 = 40, so the button's 0, 120 becomes 40, 160 in the window.
constexpr Area CloseButton{0, 120, 240, 40};
// The pop-up shows in the middle of the 320 x 240 display.
constexpr Area CloseInWindow{40, 160, 240, 40};
const std::string HelpScreen = R"({"head": {"kind": 34, "rect": [0, 0, 240, 160], "name": "Help"},
  "items": [
    {"type": 1013, "number": 1, "rect": [10, 10, 230, 110],
     "body": [{"help": {"scrollBar": 0, "kind": 5}},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffff00"}}]},
    )" + Halyard::Test::CommandItem(2, CloseButton, 65534, 0) +
                               "\n  ]\n}";

// The page helpers whose parent runs on the project folder.
int HelpersOf(const std::string& projectDir)
{
    int count = 0;
    // Entries of /proc that are no processes, and processes that have ended meanwhile, yield no
    // command line and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string program;
        // The arguments in cmdline are separated by NUL characters, so reading up to the first one
        // gives the program's name alone.
        if (!std::getline(cmdline, program, '\0') ||
            program.find("halyard-htmlview") == std::string::npos)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line, parent;
        // For "PPid:\t1234" the search starts behind the five characters of the label, skips the
        // tab and leaves "1234".
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0)
                parent = line.substr(line.find_first_not_of(" \t", 5));
        std::ifstream parentLine("/proc/" + parent + "/cmdline");
        const std::string arguments{std::istreambuf_iterator<char>(parentLine),
                                    std::istreambuf_iterator<char>()};
        // The parent's arguments tell this test's helpers from those of programs that run on other
        // project folders at the same time.
        if (arguments.find(projectDir) != std::string::npos)
            ++count;
    }
    return count;
}

class HtmlViewerProgramTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    HtmlViewerProgramTest() : ProgramOnDisplay(std::string()) {}

    // Call it first in a test, before the program starts: it writes the project and then runs the
    // base class's set-up.
    void Write(const std::string& address)
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}},
                    {{90, address}});
        // A fatal assertion leaves only the function it stands in, so each caller has to ask
        // before it goes on.
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(SourceDir() + "custom");
        std::ofstream(SourceDir() + "custom/page.html")
            << "<html><body style='margin:0;background:#ff0000' "
               "onclick=\"document.body.style.background='#0000ff'\"></body></html>";
        ProgramOnDisplay::SetUp();
    }
    void WriteHelp()
    {
        WriteSource(HelpDescription, {{1, "start.mgf", 0, 0}, {2, "help.mgf", 0, 0}},
                    {{"start.mgf", HelpOpener}, {"help.mgf", HelpScreen}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }
    // GoogleTest calls this before the test body, when the address is not yet known. The base
    // set-up therefore waits for Write or WriteHelp.
    void SetUp() override {}
};

TEST_F(HtmlViewerProgramTest, AProjectPageShowsAtTheViewersPlaceAndTakesAClick)
{
    Write("<CUSTOM>page.html");
    if (HasFatalFailure())
        return;
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_TRUE(ShotShows([&](const Halyard::Test::Screenshot& shot) {
        return Near(CentreOf(shot, Page), Red);
    })) << Halyard::Test::ReadText(Log());
    ASSERT_TRUE(Click(Page));
    EXPECT_TRUE(ShotShows([&](const Halyard::Test::Screenshot& shot) {
        return Near(CentreOf(shot, Page), Blue);
    })) << Halyard::Test::ReadText(Log());
    EndProgram(*program);
    // Counted after the program's end, so that messages from its shutdown are included.
    EXPECT_EQ(0u, CountInLog("could not be loaded"));
    EXPECT_EQ(0u, CountInLog("Cannot create oleObject"));
}

TEST_F(HtmlViewerProgramTest, AnAddressOutsideTheProjectIsRefused)
{
    Write("file:///etc/hostname");
    if (HasFatalFailure())
        return;
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    // The message is awaited first, because a white viewer alone could also mean that the address
    // has not been handled yet.
    EXPECT_TRUE(Eventually([&] {
        return CountInLog("URL file:///etc/hostname could not be loaded") == 1;
    })) << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(ShotShows(
        [&](const Halyard::Test::Screenshot& shot) { return Near(CentreOf(shot, Page), White); }));
    EndProgram(*program);
}

TEST_F(HtmlViewerProgramTest, AHelpPopUpsPageHasItsHelperWhileItShows)
{
    WriteHelp();
    if (HasFatalFailure())
        return;
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    // With none at the start, the one counted later comes from opening the help.
    EXPECT_EQ(0, HelpersOf(ProjectDir()));
    // A click may come too early to have an effect, so it is repeated whenever ten seconds bring
    // no helper.
    EXPECT_TRUE(Eventually([&] {
        Click(HelpButton);
        return Eventually([&] { return HelpersOf(ProjectDir()) == 1; }, std::chrono::seconds(10));
    })) << Halyard::Test::ReadText(Log());
    // Checked while the program still runs: the helper has to go with the pop-up, not with the
    // program.
    EXPECT_TRUE(Eventually([&] {
        Click(CloseInWindow);
        return Eventually([&] { return HelpersOf(ProjectDir()) == 0; }, std::chrono::seconds(10));
    })) << Halyard::Test::ReadText(Log());
    EndProgram(*program);
    EXPECT_EQ(0u, CountInLog("Cannot create oleObject"));
}

} // namespace
