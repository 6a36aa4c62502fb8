/*
 * Runs the valfmt command-line tool as a child process and checks its exit code and standard
 * output. RunValfmt sends the output to a temporary file, waits for the tool to end and reads the
 * file back. In the cases here 0 goes with a result, 1 with a line that starts with "refused: ",
 * and 2 with no output at all.
 */
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// The code is the tool's exit status, or -1 when it could not be started or did not exit normally.
struct Outcome
{
    int code;
    std::string output;
};

Outcome RunValfmt(const std::vector<std::string>& args)
{
    Halyard::Test::TempDir dir;
    const std::string output = dir.File("out.txt");
    const std::string tool = std::string(HALYARD_TEST_BIN_DIR) + "/valfmt";
    std::vector<char*> argv;
    // posix_spawn wants char* but leaves the strings alone, hence the const_cast. The pointers
    // borrow from tool and args, which both outlive the call.
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Error output is dropped, so the compared text holds standard output only.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. Without a child there is no pid to wait for.
    if (spawned != 0)
        return {-1, {}};
    int status = 0;
    // The file is complete only once the child has ended, so the wait comes before the read.
    waitpid(pid, &status, 0);
    std::ifstream in(output);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(ValfmtTest, FormatsParsesAndExplainsRefusals)
{
    // With two decimals 1234 reads 12.34, and six digits with leading zeros make it 0012.34; the
    // point is not counted. Parsing goes the other way: 12.3 becomes 1230. The time is 12 * 3600 +
    // 34 * 60 + 56 = 45296. A number too large for int8 is limited to 127 when formatted, not
    // refused.
    const struct
    {
        std::vector<std::string> args;
        int code;
        std::string output;
    } cases[] = {
        {{"--type", "int16", "--decimals", "2", "--digits", "6", "--leading-zeros", "1234"},
         0,
         "0012.34\n"},
        {{"--type", "int16", "--decimals", "2", "--parse", "12.3"}, 0, "1230\n"},
        {{"--type", "uint8", "--kind", "1", "255"}, 0, "FF\n"},
        {{"--type", "int32", "--kind", "8", "--parse", "12:34:56"}, 0, "45296\n"},
        {{"--type", "int16", "--decimals", "2", "--parse", "1.234"},
         1,
         "refused: Too many decimals\n"},
        {{"--type", "int16", "--parse", "abc"}, 1, "refused: No digits\n"},
        {{"--type", "int8", "300"}, 0, "127\n"},
        {{"--type", "int8", "x"}, 1, "refused: Not a number\n"},
        {{"--type", "quad", "1"}, 2, ""},
        {{"--type", "int16"}, 2, ""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunValfmt(c.args);
        EXPECT_EQ(outcome.code, c.code) << c.args.back();
        EXPECT_EQ(outcome.output, c.output) << c.args.back();
    }
}

// Infinities and NaN typed as words, and digits beyond the type, are out of range for float and
// double alike; an entry that is no number stays one.
TEST(ValfmtTest, FloatingPointEntriesRefuseWhatTheTypeCannotHold)
{
    const struct
    {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"inf", "Out of range"},      {"-inf", "Out of range"},  {"+inf", "Out of range"},
        {"nan", "Out of range"},      {"-nan", "Out of range"},  {"infinity", "Out of range"},
        {"INF", "Out of range"},      {"NaN", "Out of range"},   {"1.8e308", "Out of range"},
        {"-1.8e308", "Out of range"}, {"1e400", "Out of range"}, {"1.2.3", "Not a number"},
        {"infx", "Not a number"},     {"12abc", "Not a number"},
    };
    for (const char* type : {"float", "double"}) {
        for (const auto& c : cases) {
            const Outcome outcome = RunValfmt({"--type", type, "--parse", c.text});
            EXPECT_EQ(outcome.code, 1) << type << " " << c.text;
            EXPECT_EQ(outcome.output, std::string("refused: ") + c.refusal + "\n")
                << type << " " << c.text;
        }
    }
    // The largest float is about 3.403e38, so 3.4e38 fits and 3.5e38 does not. For double the
    // limit is about 1.798e308, between the 1.7e308 accepted below and the 1.8e308 refused above.
    EXPECT_EQ(RunValfmt({"--type", "float", "--parse", "3.4e38"}).code, 0);
    EXPECT_EQ(RunValfmt({"--type", "float", "--parse", "3.5e38"}).output,
              "refused: Out of range\n");
    EXPECT_EQ(RunValfmt({"--type", "double", "--parse", "1.7e308"}).code, 0);
}

} // namespace
