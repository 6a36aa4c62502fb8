/*
 * Checks starting, listing, signalling and waiting for processes against a real test child, and
 * the reported memory size against the system's own figure. The cases start the child through the
 * fixture, which remembers each process id and ends the children when the test is over. The
 * child's first argument selects what it does: wait, exit with a given code, or write its open
 * descriptors to a file.
 */
#include <platform/Process.h>

#include "platform/child/TestChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using Halyard::Test::TestChildPath;

// Starts the test child and makes sure it does not outlive the test.
class ChildFixture : public testing::Test
{
protected:
    ~ChildFixture() override
    {
        for (Platform::ProcessId pid : m_Children) {
            // The signal has to come first, because the wait has no limit. SIGKILL cannot be
            // caught or ignored.
            Platform::SignalProcess(pid, Platform::StopSignal::Kill);
            Platform::WaitForProcess(pid, std::nullopt);
        }
    }

    Platform::ProcessId Start(const std::vector<std::string>& arguments)
    {
        // By convention the first argument is the program itself; the test's own arguments follow
        // it.
        std::vector<std::string> argv{TestChildPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Platform::ProcessId pid = 0;
        // An expectation, because ASSERT_EQ returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(Platform::SpawnProcess(TestChildPath(), argv, std::nullopt, "", pid), 0);
        m_Children.push_back(pid);
        return pid;
    }

    Halyard::Test::TempDir m_Dir;

private:
    std::vector<Platform::ProcessId> m_Children;
};

using ProcessList = ChildFixture;
using ProcessWait = ChildFixture;
using ProcessSpawn = ChildFixture;

TEST_F(ProcessList, ShowsAChildWithItsUserAndProgram)
{
    const Platform::ProcessId pid = Start({"wait"});
    std::vector<Platform::ProcessEntry> processes;
    ASSERT_TRUE(Platform::ListProcesses(processes));

    auto child = std::find_if(processes.begin(), processes.end(),
                              [pid](const auto& p) { return p.pid == pid; });
    ASSERT_NE(child, processes.end());
    EXPECT_EQ(child->realUserId, getuid());
    // The listing shows the path with links resolved, so the expected path is resolved too.
    EXPECT_EQ(child->executablePath, std::filesystem::canonical(TestChildPath()).string());
    EXPECT_EQ(child->executableName, "halyard_test_child");
}

TEST_F(ProcessWait, TimesOutWhileRunningThenReportsHowItEnded)
{
    const Platform::ProcessId pid = Start({"wait"});
    EXPECT_EQ(Platform::WaitForProcess(pid, 30), Platform::WaitResult::TimedOut);

    ASSERT_TRUE(Platform::SignalProcess(pid, Platform::StopSignal::Kill));
    Platform::ExitStatus status;
    EXPECT_EQ(Platform::WaitForProcess(pid, 20'000, &status), Platform::WaitResult::Exited);
    EXPECT_EQ(status.signal, SIGKILL);
    // A code of -1 goes with an end by signal; after an ordinary exit it is the signal that is 0.
    EXPECT_EQ(status.code, -1);

    // The child was already collected by the wait before, so there is nothing left to wait for,
    // which is a failure and not a time-out.
    EXPECT_EQ(Platform::WaitForProcess(pid, 0), Platform::WaitResult::Failed);
}

TEST_F(ProcessWait, PassesTheExitCodeBack)
{
    const Platform::ProcessId timed = Start({"exit", "7"});
    const Platform::ProcessId untimed = Start({"exit", "0"});
    Platform::ExitStatus status;
    EXPECT_EQ(Platform::WaitForProcess(timed, 20'000, &status), Platform::WaitResult::Exited);
    EXPECT_EQ(status.code, 7);
    // Without a limit, as opposed to the call above. The status object is used again, so the old
    // code 7 must be overwritten.
    EXPECT_EQ(Platform::WaitForProcess(untimed, std::nullopt, &status),
              Platform::WaitResult::Exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.signal, 0);
}

TEST_F(ProcessSpawn, ChildHearsSigtermThatTheSpawningThreadBlocks)
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    // The set of blocked signals passes through fork and exec. Unless spawning resets it, the
    // child would never act on SIGTERM and the wait below would time out.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const Platform::ProcessId pid = Start({"wait"});
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    ASSERT_TRUE(Platform::SignalProcess(pid, Platform::StopSignal::Terminate));
    Platform::ExitStatus status;
    EXPECT_EQ(Platform::WaitForProcess(pid, 20'000, &status), Platform::WaitResult::Exited);
    EXPECT_EQ(status.signal, SIGTERM);
}

TEST_F(ProcessSpawn, ChildInheritsNoDescriptorBeyondTheStandardOnes)
{
    // Opened without close-on-exec, as a library might leave one.
    const int leaked = open("/dev/null", O_RDONLY);
    // Above the three standard descriptors, so its number in the child's list could not be
    // mistaken for one of them.
    ASSERT_GE(leaked, 3);
    const std::string listing = m_Dir.File("listing");
    const Platform::ProcessId pid = Start({"fds", listing});
    Platform::ExitStatus status;
    // Kept in a variable, so that the descriptor is closed before an assertion can leave the test.
    const Platform::WaitResult result = Platform::WaitForProcess(pid, 20'000, &status);
    close(leaked);
    ASSERT_EQ(result, Platform::WaitResult::Exited);
    ASSERT_EQ(status.code, 0);

    const std::vector<std::string> fds = Halyard::Test::ReadChildEntries(listing);
    // Finding standard input once shows that the list was really written; an empty one would pass
    // the next check for nothing.
    EXPECT_EQ(std::count(fds.begin(), fds.end(), "0"), 1);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), std::to_string(leaked)), 0);
}

TEST(ProcessMemory, ResidentSizeMatchesWhatTheSystemShows)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t rssKiB = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the six characters of the label; stoull passes over the blanks and stops
            // before the unit.
            rssKiB = std::stoull(line.substr(6));
        }
    }
    ASSERT_GT(rssKiB, 0u);

    std::optional<uint64_t> bytes = Platform::ResidentMemoryBytes(Platform::CurrentProcessId());
    ASSERT_TRUE(bytes.has_value());
    // The size changes between the two readings, so a factor of two either way is allowed. A
    // result in KiB or in pages instead of bytes would still be far outside.
    EXPECT_GT(*bytes, rssKiB * 1024 / 2);
    EXPECT_LT(*bytes, rssKiB * 1024 * 2);

    // Id 0 stands for no process that could be measured, so there is no value, as opposed to a
    // size of 0.
    EXPECT_FALSE(Platform::ResidentMemoryBytes(0).has_value());
}

} // namespace
