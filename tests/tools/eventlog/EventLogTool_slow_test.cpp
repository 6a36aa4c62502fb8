// A day of more than a thousand log files: every later start of that day continues the set.
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::TempDir;

// Starts the event log tool as a child process several times on one project folder and checks that
// file numbers keep rising once they have passed 999. RunTool collects the exit code and both
// output streams of a run. ListedNumbers takes the file numbers from the listing on standard
// output, and ReadText with Narrow turns the log files into plain text to search. The test carries
// the highest number from run to run, so the order of the runs matters.
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode and stream-buffer iterators keep the bytes as they are, which the UTF-16 files need.
// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun RunTool(const TempDir& dir, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), EVENTLOG_TOOL);
    const std::string outFile = dir.File("stdout");
    const std::string errFile = dir.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // These point into the strings of arguments, which must not change before the spawn.
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ToolRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child did not start: exitCode stays -1 and both texts stay empty.
    if (rc != 0) {
        return run;
    }
    int status = 0;
    // A signal can interrupt the wait; it is then taken up again, or status would be read before
    // the child has ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

// The file numbers the tool lists, in its (name) order.
std::vector<int> ListedNumbers(const std::string& listing)
{
    std::vector<int> numbers;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // EVENTLOG_YYYY-MM-DD_<n>.CSV<tab>...
        const std::size_t end = line.find(".CSV\t");
        // For EVENTLOG_2024-01-31_1003.CSV the last underscore is at 19 and the dot at 24, so four
        // characters from 20 on give 1003. The underscore of the prefix is at 8; asking for more
        // than 9 drops a name without a number after the date.
        const std::size_t start = line.rfind('_', end);
        if (line.rfind("EVENTLOG_", 0) == 0 && end != std::string::npos && start > 9) {
            numbers.push_back(std::stoi(line.substr(start + 1, end - start - 1)));
        }
    }
    return numbers;
}

// The ASCII text of a UTF-16LE log file.
std::string Narrow(const std::string& bytes)
{
    std::string text;
    // Starts at 2 to step over the byte order mark and takes the low byte of each pair; an odd
    // byte at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text += bytes[i];
    }
    return text;
}

TEST(EventLogTool, StartsOfADayPastItsThousandthFileContinueTheSet)
{
    TempDir dir;
    const std::string project = dir.File("P");
    const ToolRun first = RunTool(dir, {project, "write", "1003", "--lines", "1", "--files", "5"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<int> before = ListedNumbers(first.out);
    ASSERT_EQ(before.size(), 5u) << first.out;
    ASSERT_GT(before.front(), 999) << first.out;

    // Two more starts the same day: each takes its entries and keeps five files, the newest of
    // which follow the numbers already there.
    int newest = *std::max_element(before.begin(), before.end());
    for (int start = 0; start < 2; ++start) {
        const ToolRun next = RunTool(dir, {project, "write", "3", "--lines", "1", "--files", "5"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(next.err.find("message "), std::string::npos) << next.err;
        // The tool accepts two entries more than the three asked for. At one line a file, the five
        // entries fill the five files that are kept.
        EXPECT_NE(next.err.find("5 entries accepted"), std::string::npos) << next.err;
        const std::vector<int> numbers = ListedNumbers(next.out);
        ASSERT_EQ(numbers.size(), 5u) << next.out;
        const int now = *std::max_element(numbers.begin(), numbers.end());
        EXPECT_GT(now, newest) << next.out;
        // With five files, a lowest number of now - 4 means that there is no gap: 1006 to 1010,
        // for example.
        EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), now - 4) << next.out;
        // The five files hold this start's five entries: none was lost.
        std::string texts;
        // The date in the path is cut from the first listed name, characters 9 to 18, so it is the
        // one the tool used. The texts are joined because it does not matter which file holds
        // which entry.
        for (const int number : numbers) {
            texts += Narrow(ReadText(project + "/data/logs/EVENTLOG_" + next.out.substr(9, 10) +
                                     "_" + std::to_string(number) + ".CSV"));
        }
        for (const char* entry : {"entry 0", "entry 1", "entry 2"}) {
            EXPECT_NE(texts.find(entry), std::string::npos) << entry << " in " << texts;
        }
        // The second round has to go beyond the first one's files, not just beyond the opening
        // run's.
        newest = now;
    }
}

} // namespace
