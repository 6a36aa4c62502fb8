#include <util/Process.h>

#include "platform/child/TestChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace Process = Tiller::Utility::Process;
using Halyard::Test::ReadChildEntries;
using Halyard::Test::TestChildPath;

// Reaps every child a test started, killing those still running.
class ChildProcesses : public testing::Test
{
protected:
    ~ChildProcesses() override
    {
        for (int pid : m_Started) {
            Process::Terminate(pid);
            Process::Wait(pid, Process::Infinite);
        }
    }

    int Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::optional<std::vector<std::string>>& environment = std::nullopt,
              const std::string& workingDirectory = "")
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Process::ProcessInformation information;
        EXPECT_TRUE(Process::Create(program, argv, environment, workingDirectory, information));
        m_Started.push_back(information.processId);
        return information.processId;
    }

    // Ends a child and returns its exit code; gone from the list so the destructor skips it.
    int Finish(int pid)
    {
        int code = -1;
        EXPECT_TRUE(Process::Wait(pid, 20'000, &code));
        m_Started.erase(std::remove(m_Started.begin(), m_Started.end(), pid), m_Started.end());
        return code;
    }

    Halyard::Test::TempDir m_Dir;

private:
    std::vector<int> m_Started;
};

using ProcessCreate = ChildProcesses;

TEST_F(ProcessCreate, ArgumentsArriveLiterally)
{
    const std::string work = m_Dir.File("work");
    fs::create_directory(work);
    const std::string out = m_Dir.File("args");
    const std::string marker = m_Dir.File("marker");
    const std::vector<std::string> arguments{"a b",
                                             "$(touch " + marker + ")",
                                             ";",
                                             "*",
                                             "'",
                                             "\"",
                                             "",
                                             "`touch x`",
                                             "| cat",
                                             "&&",
                                             ">redirected",
                                             "back\\slash"};
    std::vector<std::string> childArguments{"args", out};
    childArguments.insert(childArguments.end(), arguments.begin(), arguments.end());

    EXPECT_EQ(Finish(Start(TestChildPath(), childArguments, std::nullopt, work)), 0);
    EXPECT_EQ(ReadChildEntries(out), arguments);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(ProcessCreate, GivenEnvironmentReplacesOurs)
{
    setenv("HALYARD_PROCESS_TEST_INHERITED", "1", 1);
    const std::string replaced = m_Dir.File("replaced");
    const std::vector<std::string> environment{"HALYARD_ONE=1", "SPACED=a b"};
    EXPECT_EQ(Finish(Start(TestChildPath(), {"env", replaced}, environment)), 0);
    EXPECT_EQ(ReadChildEntries(replaced), environment);

    const std::string inherited = m_Dir.File("inherited");
    EXPECT_EQ(Finish(Start(TestChildPath(), {"env", inherited})), 0);
    const std::vector<std::string> entries = ReadChildEntries(inherited);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "HALYARD_PROCESS_TEST_INHERITED=1"),
              entries.end());
    unsetenv("HALYARD_PROCESS_TEST_INHERITED");
}

TEST_F(ProcessCreate, RunsInTheGivenWorkingDirectory)
{
    const std::string out = m_Dir.File("cwd");
    EXPECT_EQ(Finish(Start(TestChildPath(), {"cwd", out}, std::nullopt, m_Dir.Path().string())), 0);
    std::ifstream in(out);
    std::string cwd;
    std::getline(in, cwd);
    EXPECT_EQ(cwd, fs::canonical(m_Dir.Path()).string());
}

TEST_F(ProcessCreate, FailsWhenTheProgramCannotStart)
{
    Process::ProcessInformation information;
    information.processId = 12345;
    EXPECT_FALSE(Process::Create("", {}, std::nullopt, "", information));
    EXPECT_FALSE(Process::Create(m_Dir.File("missing"), {}, std::nullopt, "", information));
    EXPECT_FALSE(
        Process::Create(TestChildPath(), {}, std::nullopt, m_Dir.File("no-such-dir"), information));
    // A file that exists but is no program.
    std::ofstream(m_Dir.File("text")) << "#!/bin/sh\n";
    EXPECT_FALSE(Process::Create(m_Dir.File("text"), {}, std::nullopt, "", information));
    EXPECT_EQ(information.processId, 12345);
}

TEST_F(ProcessCreate, WaitTimesOutThenGivesTheExitCode)
{
    const int waiting = Start(TestChildPath(), {"wait"});
    EXPECT_FALSE(Process::Wait(waiting, 20));
    EXPECT_TRUE(Process::Terminate(waiting));
    EXPECT_EQ(Finish(waiting), 128 + SIGKILL);
    EXPECT_EQ(Finish(Start(TestChildPath(), {"exit", "3"})), 3);
    EXPECT_FALSE(Process::Terminate(waiting));
}

// Copies of the child under names that differ from a query in case or by a suffix.
struct NameCase
{
    const char* name;
    const char* query; // "%" stands for a token unique to this test run
    unsigned message;
    bool terminate;
    bool caseSensitive;
    bool result;
    std::set<std::string> hit;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.name;
}

class TerminateByName : public ChildProcesses, public testing::WithParamInterface<NameCase>
{
protected:
    static std::string Expand(const std::string& pattern, const std::string& token)
    {
        std::string text = pattern;
        text.replace(text.find('%'), 1, token);
        return text;
    }
};

TEST_P(TerminateByName, MatchesWholeExecutableNamesOnly)
{
    const std::string token = "hx" + std::to_string(getpid());
    const std::vector<std::string> names{"%.app", "%.APP", "%.app.bak", "%.ap"};
    std::map<std::string, int> children;
    for (const std::string& pattern : names) {
        const std::string copy = m_Dir.File(Expand(pattern, token));
        fs::copy_file(TestChildPath(), copy);
        fs::permissions(copy, fs::perms::owner_all);
        children[pattern] = Start(copy, {"wait"});
    }

    const NameCase& c = GetParam();
    EXPECT_EQ(
        Process::TerminateByName(Expand(c.query, token), c.message, c.terminate, c.caseSensitive),
        c.result);

    // Finish each child with the other signal: how it ended shows whether it was hit. A fatal
    // signal fixes the exit status when it is sent, so this does not race the first one.
    const int hitSignal = c.terminate ? SIGKILL : SIGTERM;
    const int otherSignal = c.terminate ? SIGTERM : SIGKILL;
    for (const auto& [pattern, pid] : children) {
        kill(pid, otherSignal);
        const bool expectedHit = c.hit.count(pattern) > 0;
        EXPECT_EQ(Finish(pid), 128 + (expectedHit ? hitSignal : otherSignal)) << pattern;
    }
}

// "-quit": only processes of the very same program file are asked, not a namesake elsewhere.
TEST_F(ChildProcesses, CloseInstancesOfMatchesTheResolvedProgramPath)
{
    fs::create_directories(m_Dir.File("a"));
    fs::create_directories(m_Dir.File("b"));
    const std::string same = m_Dir.File("a/halyard");
    const std::string namesake = m_Dir.File("b/halyard");
    for (const std::string& copy : {same, namesake}) {
        fs::copy_file(TestChildPath(), copy);
        fs::permissions(copy, fs::perms::owner_all);
    }
    const int first = Start(same, {"wait"});
    const int second = Start(same, {"wait"});
    const int other = Start(namesake, {"wait"});
    // Through a link the program file is still the same.
    fs::create_symlink(same, m_Dir.File("link"));
    const int linked = Start(m_Dir.File("link"), {"wait"});
    // Process::Create returns once the child runs its program (posix_spawn waits for the exec).
    EXPECT_EQ(Process::CloseInstancesOf(fs::canonical(same).string()), 3u);
    EXPECT_EQ(Process::CloseInstancesOf(""), 0u);
    kill(other, SIGKILL);
    for (int pid : {first, second, linked}) {
        kill(pid, SIGKILL);
        EXPECT_EQ(Finish(pid), 128 + SIGTERM) << pid;
    }
    EXPECT_EQ(Finish(other), 128 + SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminateByName,
    testing::Values(
        NameCase{
            "IgnoringCase", "%.app", Process::CloseMessage, false, false, true, {"%.app", "%.APP"}},
        NameCase{"CaseSensitive", "%.app", Process::CloseMessage, false, true, true, {"%.app"}},
        NameCase{"LongerQueryIsNoPrefixMatch",
                 "%.app.bak",
                 Process::CloseMessage,
                 false,
                 false,
                 true,
                 {"%.app.bak"}},
        NameCase{
            "ShorterQueryIsNoPrefixMatch", "%.a", Process::CloseMessage, false, false, true, {}},
        NameCase{"Terminate", "%.APP", 0, true, false, true, {"%.app", "%.APP"}},
        NameCase{"OtherMessagesAreNotSent", "%.app", 0x0012, false, false, false, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProcessCreate, SendMessageToProcessesClosesMatchingOnes)
{
    const std::string copy = m_Dir.File("hx" + std::to_string(getpid()) + "-send");
    fs::copy_file(TestChildPath(), copy);
    fs::permissions(copy, fs::perms::owner_all);
    const int pid = Start(copy, {"wait"});
    EXPECT_TRUE(Process::SendMessageToProcesses(fs::path(copy).filename().string(),
                                                Process::CloseMessage, true));
    EXPECT_EQ(Finish(pid), 128 + SIGTERM);
}

TEST_F(ProcessCreate, MemoryUsageOfLiveAndEndedProcesses)
{
    EXPECT_GT(Process::GetOwnMemoryUsage(), 0u);
    const int pid = Start(TestChildPath(), {"wait"});
    EXPECT_GT(Process::GetMemoryUsage(pid), 0u);
    Process::Terminate(pid);
    Finish(pid);
    EXPECT_EQ(Process::GetMemoryUsage(pid), 0u);
}

} // namespace
