// The halyard program's exit codes and messages for what a user can get wrong, without a PLC.
#include "LauncherFixture.h"

#include <ProjectWriter.h>
#include <SampleScreens.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::HalyardProgram;
using Halyard::Test::ProgramRun;

// No communication: the runtime starts without a PLC.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}]
})";

class LauncherTest : public Halyard::Test::LauncherTest
{
protected:
    LauncherTest() : Halyard::Test::LauncherTest(Description) {}
};

TEST_F(LauncherTest, RefusedStartsEndWithTheirExitCodeAndMessage)
{
    WriteProject();
    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        std::string text;
    };
    const std::vector<Case> cases{
        {{"-help"}, 0, "Syntax:"},
        {{"-bogus"}, 4, "Invalid argument: -bogus"},
        {{"-project", m_Dir.File("none") + "/"}, 6, ""},
        {{"-debug", "debug", "-project", ProjectDir()},
         5,
         "Log level 'debug' is invalid. Available levels are Error, Warning, Info, Test, Debug, "
         "Debug1, Debug2, Debug3, Debug4"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Start(c.arguments);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(), c.code) << c.arguments[0] << "\n" << run.Output();
        EXPECT_NE(run.Output().find(c.text), std::string::npos) << run.Output();
    }
}

TEST_F(LauncherTest, ADamagedProjectEndsWithTwo)
{
    WriteProject();
    // The tag-name table's count in the header says far more records than the file holds (a cut
    // file is refused as not found by the file-head check already).
    {
        std::fstream file(ProjectFile(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(516);
        const char count[4] = {'\xff', '\xff', '\xff', '\x00'};
        file.write(count, sizeof count);
    }
    ProgramRun run = Start({"-project", ProjectDir()});
    EXPECT_EQ(run.Wait(), 2) << run.Output();
    EXPECT_NE(run.Output().find("Wrong file structure (tag-name table)"), std::string::npos)
        << run.Output();
}

// Headless, the start-up's system messages reach the output through the boot error log.
TEST_F(LauncherTest, AStartThatCannotReadItsCommunicationFileShowsWhy)
{
    WriteProject();
    std::filesystem::remove(ProjectDir() + "appl/Comm.ini");
    ProgramRun run = Start({"-project", ProjectDir()});
    EXPECT_EQ(run.Wait(), 2) << run.Output();
    const std::string& output = run.Output();
    EXPECT_NE(output.find("Bootup Error Log"), std::string::npos) << output;
    EXPECT_NE(output.find("Communication config error: Cannot open file '" + ProjectDir() +
                          "appl/Comm.ini'"),
              std::string::npos)
        << output;
}

TEST_F(LauncherTest, AWebModeProjectEndsWithThreeUntilTheWebExists)
{
    for (std::uint32_t mode : {1u, 2u}) {
        WriteProject({{"WebMode", mode}});
        ProgramRun run = Start({"-project", ProjectDir()});
        EXPECT_EQ(run.Wait(), 3) << mode << "\n" << run.Output();
        EXPECT_NE(run.Output().find("The web visualisation is not part of this build"),
                  std::string::npos)
            << run.Output();
    }
}

TEST_F(LauncherTest, RunsUntilSignalled)
{
    WriteProject();
    ProgramRun run = StartProject(m_Dir.File("log"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(m_Dir.File("log"))) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// The first screen is the project's lowest screen id; a start screen whose file is missing is
// reported and the runtime runs on without a screen.
TEST_F(LauncherTest, TheStartScreenIsShownAtTheEndOfTheStart)
{
    struct Case
    {
        bool fileWritten;
        std::string line;
    };
    const std::vector<Case> cases{
        {true, "Start screen 3 shown"},
        {false, "The start screen could not be shown"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(ProjectDir());
        // Keyboard ids above 65000 are no start screen.
        WriteProject({}, {{65010, "kb.mgf", 0, 0}, {7, "other.mgf", 0, 0}, {3, "start.mgf", 0, 0}});
        if (c.fileWritten) {
            WriteScreen("start.mgf");
        }
        const std::string log = m_Dir.File("log-" + std::to_string(m_Runs));
        ProgramRun run = StartProject(log);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForStart(log)) << run.Output();
        const std::string text = ReadText(log);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // The screen change comes before the end of the start-up.
        EXPECT_LT(text.find(c.line), text.find("Start-up finished")) << text;
        if (!c.fileWritten) {
            EXPECT_NE(text.find("Can't find or read from file '" + ScreenDir() + "start.mgf'"),
                      std::string::npos)
                << text;
        }
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
    }
}

TEST_F(LauncherTest, QuitClosesTheInstancesOfTheSameProgramFile)
{
    WriteProject();
    // A copy of the program, private to this test: -quit reaches the processes of exactly this
    // file (the original's -quit would end the other tests' programs; a namesake elsewhere is
    // the process suite's case).
    const std::string copy = m_Dir.File("bin/halyard");
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::copy_file(HalyardProgram, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);

    ProgramRun running = StartProject(m_Dir.File("log"), copy);
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(WaitForStart(m_Dir.File("log"))) << running.Output();
    ProgramRun quit = Start({"-quit"}, copy);
    EXPECT_EQ(quit.Wait(), 0) << quit.Output();
    EXPECT_EQ(running.Wait(), 0) << running.Output();
}

// A second instance waits at the start for the first to end (a restart's old process); a signal
// ends it there at once instead of leaving it waiting.
TEST_F(LauncherTest, ASignalEndsAStartThatWaits)
{
    WriteProject();
    ProgramRun first = StartProject(m_Dir.File("first.log"));
    ASSERT_TRUE(WaitForStart(m_Dir.File("first.log"))) << first.Output();
    ProgramRun second = StartProject(m_Dir.File("second.log"));
    // It waits at the very start, before its log shows the end of the start-up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(second.IsRunning()) << second.Wait() << " " << second.Output();
    EXPECT_FALSE(WaitForStartWithin(m_Dir.File("second.log"), std::chrono::seconds(0)));
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(std::chrono::seconds(10)), 128 + SIGTERM) << second.Output();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
}

} // namespace
