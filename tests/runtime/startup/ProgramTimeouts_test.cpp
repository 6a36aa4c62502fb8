// The runtime program's inactivity time-outs: the runner GUI gets a thread whose screen time-out
// reaches the GUI thread.
#include "BareRuntime.h"

#include <startup/ProgramRunnerServices.h>
#include <startup/ProgramUserServices.h>

#include <services/TimeoutThread.h>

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

// A log-in's logout time reaches the program's thread: it counts it from the next restart and
// posts the automatic logout to the GUI thread; a logout clears it.
TEST(ProgramTimeoutsTest, TheLogoutTimeOfALogInPostsTheAutomaticLogout)
{
    Halyard::Test::BareRuntime bare;
    ProgramRunnerServices services(bare.runtime);
    CGUICommandHandler& commands = CGUICommandHandler::Instance();
    commands.Open();
    while (commands.Execute() != 0) {
    }
    Startup::ProgramUserServices users;
    users.SetLogoutTimeout(1500);
    EXPECT_EQ(Startup::ProgramUserServices::LogoutSeconds(), 2u) << "whole seconds, rounded up";
    users.SetLogoutTimeout(1000);
    EXPECT_EQ(Startup::ProgramUserServices::LogoutSeconds(), 1u);

    const auto thread = services.CreateTimeoutThread(nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->Start());
    // The restart may post at once (the screen time-out's leave); the logout comes a second later.
    const auto restarted = std::chrono::steady_clock::now();
    thread->Restart();
    const auto giveUp = restarted + std::chrono::seconds(10);
    bool postedLater = false;
    while (!postedLater && std::chrono::steady_clock::now() < giveUp) {
        if (commands.HasCommands()) {
            postedLater =
                std::chrono::steady_clock::now() - restarted >= std::chrono::milliseconds(900);
            // Without user management the logout finds nobody to log out.
            while (commands.Execute() != 0) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread->Stop();
    EXPECT_TRUE(postedLater) << "no automatic logout posted";
    users.LogAutoLogout();
    EXPECT_EQ(Startup::ProgramUserServices::LogoutSeconds(), 0u);
}

} // namespace
