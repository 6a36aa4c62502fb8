// The runtime program's inactivity time-outs: the runner GUI gets a thread whose screen time-out
// reaches the GUI thread.
#include "BareRuntime.h"

#include <startup/ProgramRunnerServices.h>

#include <util/TimeoutThread.h>

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(ProgramTimeoutsTest, TheScreenTimeoutOfTheProgramsThreadPostsToTheGuiThread)
{
    Halyard::Test::BareRuntime bare;
    ProgramRunnerServices services(bare.runtime);
    CGUICommandHandler& commands = CGUICommandHandler::Instance();
    commands.Open();
    while (commands.Execute() != 0) {
    }

    const auto thread = services.CreateTimeoutThread(nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->SetTimeout(1, Tiller::Utility::TimeoutThread::ScreenSaver));
    // Waits for the effect, not for a time: the bound only keeps a fault from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!commands.HasCommands() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(commands.HasCommands());
    thread->Stop();
    // Without a root visualization the time-out finds nothing to change.
    while (commands.Execute() != 0) {
    }
}

} // namespace
