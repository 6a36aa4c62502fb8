// HTML viewers in the halyard program on a virtual display: a page of the project's custom
// folder shows at the viewer's place and a click reaches it (the page turns from red to blue);
// an address outside the project is refused with its message and the viewer stays white.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj"
})";

// The HTML viewer (item type 1023) of project text 90, without a frame.
constexpr Area Page{60, 40, 200, 160};
const std::string Screen = Halyard::Test::StartScreen(
    {R"({"type": 1023, "number": 1, "rect": [60, 40, 260, 200], "body": [{"u32": 90}, {"zeros": 4}]})"});

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t White = 0xFFFFFF;

class HtmlViewerProgramTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    HtmlViewerProgramTest() : ProgramOnDisplay(std::string()) {}

    void Write(const std::string& address)
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}},
                    {{90, address}});
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(SourceDir() + "custom");
        std::ofstream(SourceDir() + "custom/page.html")
            << "<html><body style='margin:0;background:#ff0000' "
               "onclick=\"document.body.style.background='#0000ff'\"></body></html>";
        ProgramOnDisplay::SetUp();
    }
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
    EXPECT_TRUE(Eventually([&] {
        return CountInLog("URL file:///etc/hostname could not be loaded") == 1;
    })) << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(ShotShows(
        [&](const Halyard::Test::Screenshot& shot) { return Near(CentreOf(shot, Page), White); }));
    EndProgram(*program);
}

} // namespace
