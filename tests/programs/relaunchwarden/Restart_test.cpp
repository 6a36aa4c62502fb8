/*
 * Drives the whole restart with real processes: the subject restarts itself through the restart
 * service, and relaunchwarden brings up the second generation. The test and these processes share
 * only files, so each step is proved by a file in the state folder and by the first process's exit
 * code. RunSubject sees the end of the process it started, while a restarted one is noticed by
 * waiting for its record.
 */
#include "ProcessHelpers.h"

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Halyard::Test;

// A state folder for the subject's records and a project whose custom/ holds touch.
class RestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_Project.Path() / "custom");
        // The subject gets this project as its base directory and names the custom command as a
        // bare "touch".
        fs::copy_file("/usr/bin/touch", m_Project.Path() / "custom" / "touch");
    }

    std::vector<std::string> Environment() const
    {
        // Locks go below m_Locks and not into the session's own runtime directory, so runs do not
        // block each other.
        return TestEnvironment({"XDG_RUNTIME_DIR=" + PrivateLockDirectory(m_Locks)});
    }
    std::string State(const std::string& name) const { return m_State.File(name); }

    // Runs the subject's first generation to its end.
    int RunSubject(const std::string& program, const std::vector<std::string>& arguments)
    {
        Platform::ProcessId pid = 0;
        EXPECT_EQ(Platform::SpawnProcess(program, arguments, Environment(), "", pid), 0);
        Platform::ExitStatus status;
        // A restarted process is no child of this test and is not covered by this wait.
        EXPECT_EQ(Platform::WaitForProcess(pid, 60000, &status), Platform::WaitResult::Exited);
        return status.code;
    }

    TempDir m_State;
    TempDir m_Project;
    TempDir m_Locks;
};

TEST_F(RestartTest, TheRuntimeIsStartedAgainWithItsArgumentsIntact)
{
    // The subject records its whole argv, so the list starts with the program itself and the
    // comparison covers argv[0] too.
    const std::vector<std::string> arguments = {
        Subject,
        "restart",
        m_State.Path().string(),
        m_Project.Path().string() + "/",
        "-project",
        "/srv/my project",
        "a;b $(touch x) `id` | & > *",
        "",
        "-debug",
    };
    EXPECT_EQ(RunSubject(Subject, arguments), 0) << ReadText(State("subject.log"));
    EXPECT_TRUE(fs::exists(State("gui-shutdown")));
    EXPECT_EQ(ReadEntries(State("first.args")), arguments);

    // The record is renamed into place when complete, so it can be read as soon as it exists.
    ASSERT_TRUE(WaitForFile(State("second.args"))) << ReadText(State("subject.log"));
    std::vector<std::string> expected = arguments;
    // The stored custom command ran at the old instance's exit, before the new one got past the
    // restarting mutex.
    expected.push_back("custom-ran");
    EXPECT_EQ(ReadEntries(State("second.args")), expected);
    EXPECT_NE(ReadText(State("subject.log")).find("Custom command: "), std::string::npos);
}

TEST_F(RestartTest, AMissingRelaunchWardenIsLoggedAndNothingRestarts)
{
    // A copy of the subject in a folder of its own has no relaunchwarden beside it.
    TempDir programDir;
    const std::string lonely = programDir.File("relaunch_test_subject");
    fs::copy_file(Subject, lonely);
    const std::vector<std::string> arguments = {lonely, "restart", m_State.Path().string(),
                                                m_Project.Path().string() + "/"};
    EXPECT_EQ(RunSubject(lonely, arguments), 3);
    // The GUI is shut down even though the restart fails.
    EXPECT_TRUE(fs::exists(State("gui-shutdown")));
    EXPECT_NE(ReadText(State("subject.log")).find("Error: relaunchwarden.exe not deployed!"),
              std::string::npos)
        << ReadText(State("subject.log"));
    // The stored custom command belongs to a successful restart and must not run after a failed
    // one.
    EXPECT_FALSE(fs::exists(State("custom-ran")));
    EXPECT_FALSE(fs::exists(State("second.args")));
}

TEST_F(RestartTest, QuitClosesOnlyInstancesOfTheSameProgram)
{
    // Copies under a name of this test alone, so no other test's processes are asked to end; the
    // bystander's name only begins like the program's.
    TempDir programDir;
    // With process id 4711 the two names are quit-subject-4711 and quit-subject-4711x, so a
    // comparison by prefix would wrongly close the bystander.
    const std::string name = "quit-subject-" + std::to_string(Platform::CurrentProcessId());
    const std::string program = programDir.File(name);
    const std::string bystanderProgram = programDir.File(name + "x");
    fs::copy_file(Subject, program);
    fs::copy_file(Subject, bystanderProgram);

    Platform::ProcessId target = 0;
    Platform::ProcessId bystander = 0;
    ASSERT_EQ(Platform::SpawnProcess(program,
                                     {program, "wait-term", m_State.Path().string(), "target"},
                                     Environment(), "", target),
              0);
    ASSERT_EQ(Platform::SpawnProcess(
                  bystanderProgram,
                  {bystanderProgram, "wait-term", m_State.Path().string(), "bystander"},
                  Environment(), "", bystander),
              0);
    // The subject writes its ready file after installing the SIGTERM handling. A request sent
    // earlier would end it by the signal's default action, without a closed file.
    ASSERT_TRUE(WaitForFile(State("target.ready")));
    ASSERT_TRUE(WaitForFile(State("bystander.ready")));

    // The asking process is itself an instance of this program and must still exit normally.
    EXPECT_EQ(RunSubject(program, {program, "quit"}), 0);
    Platform::ExitStatus status;
    ASSERT_EQ(Platform::WaitForProcess(target, 30000, &status), Platform::WaitResult::Exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(fs::exists(State("target.closed")));
    EXPECT_FALSE(fs::exists(State("bystander.closed")));

    // Ending the bystander directly shows that it was alive and able to react all along, so the
    // missing file above means that no request had reached it.
    Platform::SignalProcess(bystander, Platform::StopSignal::Terminate);
    ASSERT_EQ(Platform::WaitForProcess(bystander, 30000, &status), Platform::WaitResult::Exited);
    EXPECT_TRUE(fs::exists(State("bystander.closed")));
}

} // namespace
