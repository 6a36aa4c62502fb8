/*
 * Runs the nvmtool program as a child process and judges it by its exit code, its printed text and
 * the region file it leaves. Start launches the child with its output sent to files, RunTool waits
 * for it and collects the text, and the fixture's Nvm puts the emulation folder in front of the
 * arguments. Since each command is a new process, a region's content passes from one command to
 * the next through the files in that folder only.
 */
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string ToolPath = std::string(HALYARD_TEST_BIN_DIR) + "/nvmtool";
const char* const Guid = "00112233-4455-6677-8899-aabbccddeeff";

// Returns without waiting, so the caller must reap the child with waitpid. A failed spawn gives
// -1. Standard output goes to the named file and standard error to the same name with .err added.
pid_t Start(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<char*> argv;
    // The array holds bare pointers into ToolPath and args, which both outlive the spawn call; the
    // casts are there because posix_spawn takes non-const char pointers.
    argv.push_back(const_cast<char*>(ToolPath.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string errors = output + ".err";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so anything but 0 means there
    // is no child to wait for.
    if (posix_spawn(&pid, ToolPath.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Gives the child's exit code, or -1 if it could not be started or was ended by a signal. The
// output holds standard output followed by standard error, so a test that compares it with an
// exact text also proves that no error was printed.
int RunTool(const std::vector<std::string>& args, std::string& output,
            const std::string& outputFile)
{
    const pid_t pid = Start(args, outputFile);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    // The files are complete only once the child has ended, so they are read after this wait.
    waitpid(pid, &status, 0);
    std::ifstream in(outputFile);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream err(outputFile + ".err");
    output.append(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NvmtoolTest : public testing::Test
{
protected:
    int Nvm(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{m_Dir.File("nvm")};
        all.insert(all.end(), args.begin(), args.end());
        return RunTool(all, m_Output, m_Dir.File("out.txt"));
    }

    Halyard::Test::TempDir m_Dir;
    std::string m_Output;
};

TEST_F(NvmtoolTest, OpenWriteReadErase)
{
    ASSERT_EQ(Nvm({"open", "eeprom", Guid, "4", "cfg"}), 0);
    EXPECT_EQ(Nvm({"read", "eeprom", Guid, "0", "4"}), 0);
    EXPECT_EQ(m_Output, "ffffffff\n");
    EXPECT_EQ(Nvm({"write", "eeprom", Guid, "1", "a0b1"}), 0);
    EXPECT_EQ(Nvm({"read", "eeprom", Guid, "0", "4"}), 0);
    // Offset 1 received a0 b1; bytes 0 and 3 keep the erased value ff.
    EXPECT_EQ(m_Output, "ffa0b1ff\n");
    // Offset 3 plus 2 bytes ends at 5, in a region of 4.
    EXPECT_EQ(Nvm({"write", "eeprom", Guid, "3", "a0b1"}), 1); // past the end
    EXPECT_EQ(Nvm({"erase", "eeprom", Guid}), 1);              // flash only
    EXPECT_EQ(Nvm({"open", "eeprom", Guid, "5", "cfg"}), 1);   // another size
    EXPECT_EQ(Nvm({"read", "nvram", Guid, "0", "1"}), 1);      // no such region
    // An unknown command exits with 2, a known command that fails with 1.
    EXPECT_EQ(Nvm({"bogus", "nvram", Guid}), 2);
}

// Bad input ends with a message and exit 1, never an abort or a buffer made before the check.
TEST_F(NvmtoolTest, BadInputGivesAMessage)
{
    ASSERT_EQ(Nvm({"open", "flash", Guid, "16", "r"}), 0);
    std::filesystem::create_directory(m_Dir.File("folder"));
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // In the last case offset and length add up to 4294967297, which is 1 in 32 bits, so a check
    // on a wrapped sum would let it through. Each case has five arguments, as the loop below
    // prints args[4].
    const std::vector<Case> cases = {
        {{"write", "flash", Guid, "0", "@" + m_Dir.File("folder")}, "is a directory"},
        {{"write", "flash", Guid, "0", "@" + m_Dir.File("missing.bin")}, "No such file"},
        {{"read", "flash", Guid, "0", "4294967295"}, "beyond the region"},
        {{"read", "flash", Guid, "4294967295", "2"}, "beyond the region"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Nvm(c.args), 1) << c.args[4];
        EXPECT_NE(m_Output.find(c.message), std::string::npos) << m_Output;
        EXPECT_EQ(m_Output.find("usage"), std::string::npos) << m_Output;
    }
    // The refused writes must have left the region erased.
    EXPECT_EQ(Nvm({"read", "flash", Guid, "0", "2"}), 0);
    EXPECT_EQ(m_Output, "ffff\n");
}

// Kills the writer of a 4 MiB region at growing delays; the region is then opened (which
// completes or drops an interrupted write) and must hold the old or the new bytes, never a mix.
// The last writer is left to finish, so the new content must have been seen at least once.
TEST_F(NvmtoolTest, KilledWriterLeavesOldOrNewContent)
{
    constexpr uint32_t size = 4 * 1024 * 1024;
    ASSERT_EQ(Nvm({"open", "flash", Guid, std::to_string(size), "big"}), 0);
    const std::string data = m_Dir.File("data.bin");
    std::ofstream(data, std::ios::binary) << std::string(size, '\xAB');
    const std::string path = m_Dir.File("nvm") + "/Flash/" + Guid + ".dat";
    // The data follows a 24-byte header and the name "big", stored as three 2-byte characters.
    const std::size_t dataStart = 24 + 6;
    bool sawNew = false;
    for (int delayUs : {0, 2000, 5000, 10000, 20000, 40000, -1}) {
        const pid_t pid = Start({m_Dir.File("nvm"), "write", "flash", Guid, "0", "@" + data},
                                m_Dir.File("w.txt"));
        // Must stop the test here: with a pid of -1, the kill below would signal every process
        // this user may signal.
        ASSERT_GT(pid, 0);
        int status = 0;
        // The delay -1 marks the last round, whose writer is not killed.
        if (delayUs >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            kill(pid, SIGKILL);
        }
        waitpid(pid, &status, 0);
        // A writer may also finish before its kill arrives; the signal then has no effect and the
        // round counts as finished.
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // This read opens the region, which settles an interrupted write. It has to come before
        // the file is inspected directly below.
        ASSERT_EQ(Nvm({"read", "flash", Guid, "0", "1"}), 0) << delayUs;

        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        ASSERT_EQ(content.size(), dataStart + size) << delayUs;
        const char first = content[dataStart];
        ASSERT_TRUE(first == '\xFF' || first == '\xAB');
        // All data bytes must equal the first one, so a single byte of the other content fails the
        // round.
        EXPECT_EQ(content.find_first_not_of(first, dataStart), std::string::npos)
            << "mixed content after " << delayUs;
        // The reverse is not required: a killed writer may still leave the new content, when the
        // open completes its write.
        if (finished) {
            EXPECT_EQ(first, '\xAB') << "a write that reported success must have landed";
        }
        sawNew = sawNew || first == '\xAB';
        // Back to 0xFF, so that the next round can again tell old content from new.
        if (first == '\xAB' && delayUs >= 0) {
            ASSERT_EQ(Nvm({"erase", "flash", Guid}), 0);
        }
    }
    EXPECT_TRUE(sawNew) << "no write ever completed: the test proved nothing";
}

} // namespace
