/*
 * Runs relaunchwarden as a real process and checks its exit code, its exact error text and whether
 * the program it was told to start left a record. A test builds a command line, mostly with
 * Restarting, lets RunToEnd collect the result and then looks at the OUT file in the fixture's
 * directory. The process ids passed in belong to real processes, either reaped by EndedProcess or
 * still running, so the waiting is tried against the operating system itself.
 */
#include "ProcessHelpers.h"

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Halyard::Test;

const std::string WrongParameters = "Error!: Restart not possible: wrong parameters number!\n";

// The id of a process that has ended and been reaped.
Platform::ProcessId EndedProcess()
{
    // The child has to be waited for: an ended process that nobody has reaped still occupies its
    // id.
    Platform::ProcessId pid = 0;
    EXPECT_EQ(Platform::SpawnProcess(Child, {Child, "exit", "0"}, std::nullopt, "", pid), 0);
    EXPECT_EQ(Platform::WaitForProcess(pid, 20000), Platform::WaitResult::Exited);
    return pid;
}

// GoogleTest builds a new fixture for each test, so an OUT file from one test cannot satisfy or
// spoil another.
class RelaunchWardenTest : public ::testing::Test
{
protected:
    // relaunchwarden arguments that start the test child, which records its arguments in OUT.
    std::vector<std::string> Restarting(const std::string& pid,
                                        const std::vector<std::string>& extra = {}) const
    {
        // After the id come the program's path and then its argument list, starting with argv[0].
        // The child records only what follows OUT, which is why a test can compare the record with
        // extra alone.
        std::vector<std::string> arguments{RelaunchWarden, pid,    Child,
                                           "child-argv0",  "args", Out()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }
    std::string Out() const { return m_Dir.File("out"); }

    TempDir m_Dir;
};

TEST_F(RelaunchWardenTest, StartsTheProgramWithExactlyTheGivenArguments)
{
    // Blanks, shell characters, an empty entry and quotes would be split, expanded or lost if the
    // arguments went through a shell or one joined string.
    const std::vector<std::string> extra = {"with blank", "a;b $(rm -rf /) `id` | & > *", "",
                                            "-debug", "\"q\""};
    const RunResult result =
        RunToEnd(Restarting(std::to_string(EndedProcess()), extra), TestEnvironment());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_TRUE(WaitForFile(Out()));
    EXPECT_EQ(ReadEntries(Out()), extra);
}

TEST_F(RelaunchWardenTest, TooFewArgumentsAreRefused)
{
    // The longest refused list has the id and the program but no argv[0] for it.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {RelaunchWarden}, {RelaunchWarden, "1"}, {RelaunchWarden, "1", Child}}) {
        const RunResult result = RunToEnd(arguments, TestEnvironment());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, WrongParameters);
    }
}

TEST_F(RelaunchWardenTest, AProcessIdThatIsNoNumberIsAParameterError)
{
    // Digits alone are not enough: 0 is refused, and so is 99999999999, which does not fit in 32
    // bits.
    for (const std::string pid : {"12x", "x12", "", " 12", "-5", "+5", "0", "99999999999", "1e3"}) {
        SCOPED_TRACE(pid);
        const RunResult result = RunToEnd(Restarting(pid), TestEnvironment());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, WrongParameters);
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

TEST_F(RelaunchWardenTest, AProcessThatDoesNotEndGivesTheTimeOut)
{
    Platform::ProcessId running = 0;
    // The running process is the same program as the one to be started, so its id still counts as
    // the runtime's and relaunchwarden has to wait.
    ASSERT_EQ(Platform::SpawnProcess(Child, {Child, "wait"}, std::nullopt, "", running), 0);
    const RunResult result = RunToEnd(Restarting(std::to_string(running)),
                                      TestEnvironment({"HALYARD_RELAUNCH_TIMEOUT_MS=200"}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "Error!: Restart not possible: WaitForSingleObject timeout!\n");
    EXPECT_FALSE(std::filesystem::exists(Out()));
    Platform::SignalProcess(running, Platform::StopSignal::Kill);
    Platform::WaitForProcess(running, 20000);
}

TEST_F(RelaunchWardenTest, AnIdGivenToAnotherProgramMeansTheRuntimeHasEnded)
{
    // A running process that is neither relaunchwarden's parent nor the program to start: the
    // runtime's id was given to it after the runtime ended.
    Platform::ProcessId other = 0;
    ASSERT_EQ(Platform::SpawnProcess("/bin/sleep", {"sleep", "600"}, std::nullopt, "", other), 0);
    // The sleeper outlives the 30 second limit, so exit code 0 means that its id was not waited
    // for to the end.
    const RunResult result = RunToEnd(Restarting(std::to_string(other)),
                                      TestEnvironment({"HALYARD_RELAUNCH_TIMEOUT_MS=30000"}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(WaitForFile(Out()));
    Platform::SignalProcess(other, Platform::StopSignal::Kill);
    Platform::WaitForProcess(other, 20000);
}

TEST_F(RelaunchWardenTest, AProgramThatCannotStartIsReported)
{
    // With an id that has already ended the wait succeeds, which leaves the start as the step that
    // fails.
    const std::string pid = std::to_string(EndedProcess());
    const RunResult result = RunToEnd(
        {RelaunchWarden, pid, m_Dir.File("missing-program"), "missing-program"}, TestEnvironment());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "Error!: Restart not possible: error in create process!\n");
}

} // namespace
