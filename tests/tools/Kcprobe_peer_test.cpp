// kcprobe as a user runs it: a Comm.ini for the libmodbus server on loopback, the real plug-in,
// one line per value and a non-zero exit with the driver's message on errors.
#include "ServerProcess.h"

#include <support/ClosedPort.h>
#include <support/TempDir.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ServerProcess;
using Halyard::Test::TempDir;

// Runs the kcprobe program as a child process against a live Modbus server and checks its exit
// code, standard output and standard error. The fixture starts a server and writes a Comm.ini that
// points at its port; a test may write the ini again before it calls Run. Run sends both streams
// into files of the temporary folder, waits for the child with a time limit and reads the files
// back into an Outcome. An exit code of -1 stands for a child that could not be started, was ended
// by a signal or ran too long.
struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KcprobeTest : public ::testing::Test
{
protected:
    // The port is known once the server is ready, so the ini comes second. When the assertion
    // fails, gtest does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsReady());
        WriteIni("127.0.0.1", m_Server.Port());
    }

    void WriteIni(const std::string& host, int port)
    {
        // The stream is a temporary: it closes at the end of the statement, so the file is
        // complete before kcprobe starts. A second call replaces the first ini.
        std::ofstream(m_Dir.File("Comm.ini"))
            << "[Communication0]\nType=16\nGroup=3\nModel=1\nDescription=Probe\n"
               "String1="
            << host << "\nParameter1=0\nParameter2=" << port
            << "\nParameter4=1\nTwistedOrder=0\nEndianness=Big\n"
               "Alignment=Word\n";
    }

    // Runs kcprobe on communication 0 with the arguments and waits for it.
    Outcome Run(std::vector<std::string> arguments)
    {
        // The fixed options go before the caller's words: {"read", "1:W5:uint16"} becomes seven
        // arguments, the program's path first as argv[0].
        arguments.insert(arguments.begin(),
                         {KCPROBE_PATH, "--comm-ini", m_Dir.File("Comm.ini"), "--comm", "0"});
        const std::string out = m_Dir.File("out.txt");
        const std::string err = m_Dir.File("err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC matters when a test calls Run twice: both runs use the same two files, and the
        // second must not show the first one's text.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The pointers lead into the strings of arguments, which must stay unchanged until the
        // spawn; the null pointer ends the list.
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        Outcome outcome;
        pid_t pid = -1;
        // posix_spawn returns an error number, 0 for success; after a failure exitCode keeps its
        // -1.
        if (posix_spawn(&pid, KCPROBE_PATH, &actions, nullptr, argv.data(), environ) == 0) {
            outcome.exitCode = WaitBounded(pid);
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read after the child has ended, when its output is complete.
        outcome.out = ReadFile(out);
        outcome.err = ReadFile(err);
        return outcome;
    }

    // The exit code, or -1 for a signal; a kcprobe that hangs is killed rather than left behind.
    static int WaitBounded(pid_t pid)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        // With WNOHANG waitpid answers 0 as long as the child runs, which lets the loop look at
        // the time limit between polls.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // Unlike FAIL, ADD_FAILURE does not return from the function, so it can stand in
                // one that returns a value.
                ADD_FAILURE() << "kcprobe did not end within 60 s";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Counts the places where what begins. The search goes on one character after each match, so
    // overlapping matches count too: "aa" is found twice in "aaa".
    static int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

    ServerProcess m_Server{{"--port", "0", "--animate"}};
    TempDir m_Dir;
};

// The int32, the float and the eight characters take registers 100-101, 102-103 and 104-107, so no
// write touches another's value. Bit 3 of R110 reads back as 2048, which is bit 11: in this
// big-endian set-up the bit number counts within the high byte, 8 + 3. W5 and X3 are not written
// here; their values come from the server.
TEST_F(KcprobeTest, WrittenValuesAreReadBackOneLineEach)
{
    const Outcome written =
        Run({"write", "1:R100:int32=-123456", "1:R102:float=2.5", "1:R104:string:8=Halyard!",
             "1:M7:bool=true", "1:R110.3:bool=true"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const Outcome read = Run({"read", "1:R100:int32", "1:R102:float", "1:R104:string:8",
                              "1:M7:bool", "1:R110:uint16", "1:W5:uint16", "1:X3:bool"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "1:R100:int32 = -123456\n"
                        "1:R102:float = 2.5\n"
                        "1:R104:string:8 = \"Halyard!\"\n"
                        "1:M7:bool = true\n"
                        "1:R110:uint16 = 2048\n"
                        "1:W5:uint16 = 5\n"
                        "1:X3:bool = true\n");
}

TEST_F(KcprobeTest, WatchPrintsEachChangeUntilTheTimeIsUp)
{
    const Outcome watched = Run({"watch", "1:W1:uint16", "--seconds", "1"});
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    // rfind with position 0 can match at the start alone, so this asks that the output begins with
    // the line. One second holds about ten steps of the register; asking for three leaves room for
    // a slow machine.
    EXPECT_EQ(watched.out.rfind("communication up\n", 0), 0u) << watched.out;
    // Input register 1 counts up every 100 ms.
    EXPECT_GE(Count(watched.out, "1:W1:uint16 = "), 3) << watched.out;
}

// A tag the PLC refuses shows its error, never a value; the other tag goes on.
TEST_F(KcprobeTest, WatchShowsNoValueUntilATagsFirstAnswer)
{
    const Outcome watched = Run({"watch", "1:W60000:uint16", "1:W5:uint16", "--seconds", "1"});
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_NE(watched.out.find("1:W60000:uint16: no value yet ("), std::string::npos)
        << watched.out;
    EXPECT_EQ(watched.out.find("1:W60000:uint16 = "), std::string::npos) << watched.out;
    // The reason in the brackets must be a specific one, not the general "request failed".
    EXPECT_EQ(watched.out.find("no value yet (request failed)"), std::string::npos) << watched.out;
    EXPECT_NE(watched.out.find("1:W5:uint16 = 5\n"), std::string::npos) << watched.out;
}

TEST_F(KcprobeTest, AHostNameReachesTheAddressItResolvesTo)
{
    // The tag addresses come from the communication's creator, which takes the remote byte from
    // the resolved name, not from the name's text.
    WriteIni("localhost", m_Server.Port());
    const Outcome read = Run({"read", "1:W5:uint16"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "1:W5:uint16 = 5\n");
}

TEST_F(KcprobeTest, WatchingAPlcThatIsDownFailsWithTheDriversMessage)
{
    // Replaces the ini from SetUp with one whose port has no listener; the fixture's own server
    // runs on unused.
    WriteIni("127.0.0.1", Halyard::Test::ClosedPort());
    const Outcome watched = Run({"watch", "1:W1:uint16", "--seconds", "1"});
    EXPECT_EQ(watched.exitCode, 1);
    // Never answered: no value is shown, only that there is none and why.
    EXPECT_EQ(watched.out.rfind("1:W1:uint16: no value yet (", 0), 0u) << watched.out;
    EXPECT_EQ(watched.out.find(" = "), std::string::npos) << watched.out;
    EXPECT_EQ(watched.err.rfind("kcprobe: ", 0), 0u) << watched.err;
    // The prefix and the line end make 10 characters, so a longer text proves that there is a
    // message between them.
    EXPECT_GT(watched.err.size(), std::string("kcprobe: \n").size()) << watched.err;
    EXPECT_EQ(watched.err.find("request failed"), std::string::npos) << watched.err;
}

TEST_F(KcprobeTest, BenchReportsTheRequestsItMade)
{
    const Outcome bench = Run({"bench", "1:R0:uint16", "1:R1:uint16", "--requests", "50"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    // Two tags are given, yet the total is the 50 asked for. The time and the rate differ from run
    // to run, so the fixed words around them are compared.
    EXPECT_EQ(bench.out.rfind("50 requests in ", 0), 0u) << bench.out;
    EXPECT_NE(bench.out.find(" requests/s\n"), std::string::npos) << bench.out;
}

TEST_F(KcprobeTest, ErrorsExitNonZeroWithTheDriversMessage)
{
    // Input registers cannot be written: the driver names the memory type.
    const Outcome refused = Run({"write", "1:W5:uint16=3"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("InputRegister"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;

    // A tag that cannot be parsed ends with code 2, unlike the 1 of a PLC that does not answer.
    const Outcome bad = Run({"read", "1:Q5:uint16"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad tag 1:Q5:uint16"), std::string::npos) << bad.err;
}

} // namespace
