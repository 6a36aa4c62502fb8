// A project whose button runs an alarm history export (function 206) in the halyard program on a
// virtual display. The export holds screen 5, the special functions' busy screen, while it runs;
// the project names a file for screen 5 that is not there, so every export posts the read error
// of that file, which shows that the button acted:
// - each export holds the busy screen and lets it go, so each one reads the file again;
// - after the screen's display time-out the backlight goes down to its lowest level, and the next
//   touch only brings it back and does not act;
// - the system text file of the language words the system messages.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj"
})";

// Function 206: the alarm history into the export file named by project text 30.
constexpr Area ExportButton{20, 20, 200, 60};
constexpr const char* BusyFile = "busy.mgf";

class BusyScreenTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    BusyScreenTest() : ProgramOnDisplay(std::string()) {}

    // The start screen's head takes the extra fields.
    void WriteProject(const std::string& headExtra = "")
    {
        std::string screen = Halyard::Test::StartScreen(
            {Halyard::Test::CommandItem(2, ExportButton, 206, 30, false)});
        const std::string head = R"("name": "Start")";
        screen.replace(screen.find(head), head.size(), head + headExtra);
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {5, BusyFile, 0, 0}},
                    {{"start.mgf", screen}}, {{30, "alarms.txt"}});
    }
    void SetUp() override
    {
        WriteProject();
        if (!HasFatalFailure())
            ProgramOnDisplay::SetUp();
    }
    // Clicks until the log holds the text at least count times.
    bool ClickUntilLogged(const std::string& text, std::size_t count)
    {
        return Eventually([&] {
            Click(ExportButton);
            return Halyard::Test::WaitFor([&] { return CountInLog(text) >= count; },
                                          std::chrono::seconds(3));
        });
    }
    void End(ProgramRun& program)
    {
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForCleanEnd(), 0) << program.Output();
    }
};

TEST_F(BusyScreenTest, EachExportHoldsTheBusyScreenAndReleasesIt)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_EQ(CountInLog(BusyFile), 0u) << "nothing holds the busy screen before an export";
    for (std::size_t run = 1; run <= 2; ++run)
        EXPECT_TRUE(ClickUntilLogged(BusyFile, run))
            << "export " << run << ": " << Halyard::Test::ReadText(Log());
    End(*program);
}

class DisplayTimeoutTest : public BusyScreenTest
{
protected:
    void SetUp() override
    {
        // The start screen's second time-out: 2 minutes of 1 s each.
        WriteProject(R"(, "secondTimeout": 2)");
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(m_Dir.File("backlight/panel"));
        std::ofstream(m_Dir.File("backlight/panel/max_brightness")) << "100\n";
        std::ofstream(m_Dir.File("backlight/panel/brightness")) << "80\n";
        ProgramOnDisplay::SetUp();
    }
    int Brightness() const
    {
        return std::stoi("0" + Halyard::Test::ReadText(m_Dir.File("backlight/panel/brightness")));
    }
};

TEST_F(DisplayTimeoutTest, TheFirstTouchAfterTheTimeOutOnlyWakesTheDisplay)
{
    const std::unique_ptr<ProgramRun> program =
        StartAndFindWindow("Debug", {"HALYARD_TIMEOUT_MINUTE_MS=1000",
                                     "HALYARD_BACKLIGHT_DIR=" + m_Dir.File("backlight")});
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    ASSERT_TRUE(Eventually([&] { return Brightness() <= 1; }))
        << "the display time-out: " << Halyard::Test::ReadText(Log());
    Click(ExportButton);
    // The level reads back rounded up by a percent.
    EXPECT_TRUE(Eventually([&] { return Brightness() >= 80; })) << "woken to its level";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(CountInLog(BusyFile), 0u) << "the waking touch does not act";

    Click(ExportButton);
    EXPECT_TRUE(Eventually([&] { return CountInLog(BusyFile) > 0; }))
        << "the next touch acts: " << Halyard::Test::ReadText(Log());
    End(*program);
}

constexpr const char* SystemText = "Screen file not there: ";

class SystemTextsTest : public BusyScreenTest
{
protected:
    void SetUp() override
    {
        WriteProject();
        if (HasFatalFailure())
            return;
        // The system text file of language 0 words message 2 its own way.
        std::filesystem::create_directories(m_Dir.File("systemtexts"));
        std::ofstream(m_Dir.File("systemtexts/system_00.xml"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
               "<fileversion major=\"2\" minor=\"0\"/>\n<system>\n<s id=\"2\"><![CDATA["
            << SystemText << "%1]]></s>\n</system>\n</language>\n";
        ProgramOnDisplay::SetUp();
    }
};

TEST_F(SystemTextsTest, TheSystemTextFileWordsTheSystemMessages)
{
    const std::unique_ptr<ProgramRun> program =
        StartAndFindWindow("Info", {"HALYARD_SYSTEM_TEXT_DIR=" + m_Dir.File("systemtexts")});
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_TRUE(ClickUntilLogged(SystemText, 1)) << Halyard::Test::ReadText(Log());
    EXPECT_EQ(CountInLog("are missing"), 0u) << "no text is missing";
    End(*program);
}

} // namespace
