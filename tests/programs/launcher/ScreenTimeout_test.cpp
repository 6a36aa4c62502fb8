// The screen time-out in the running program: without input, the start screen gives way to its
// time-out screen after its time.
#include "LauncherFixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using Halyard::Test::ProgramRun;

using ScreenTimeoutTest = Halyard::Test::LauncherFixture;

TEST_F(ScreenTimeoutTest, TheStartScreenChangesToItsTimeoutScreenWithoutInput)
{
    // Screen 1, the start screen, changes to screen 2 after one minute, here 300 ms long.
    WriteProject({}, {{1, "start.mgf", 0, 0}, {2, "other.mgf", 0, 0}});
    WriteScreen("start.mgf", 1, 2);
    WriteScreen("other.mgf");
    const std::string log = m_Dir.File("log");
    ProgramRun run = Start({"-project", ProjectDir(), "-debug", "Debug", "-dbglogpath", log}, "",
                           {"HALYARD_TIMEOUT_MINUTE_MS=300"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    EXPECT_NE(ReadText(log).find("Start screen 1 shown"), std::string::npos) << ReadText(log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadText(log).find("Change to screen: 2") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(ReadText(log).find("Change to screen: 2"), std::string::npos)
        << "the time-out did not fire\n"
        << ReadText(log);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.WaitForCleanEnd(), 0) << run.Output();
}

} // namespace
