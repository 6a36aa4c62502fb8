/*
 * Checks how output specifications are parsed and what Dynamic::Set makes of them. The two grammar
 * tests read the fields of a specification without opening anything. The fixture tests pass
 * specifications to Set, write through Dynamic::Output and read the resulting file back, often
 * while it is still open, to see when bytes leave the buffer. Two kinds of fault are kept apart:
 * one that leaves a usable output lets Set succeed and is reported as the first line of that
 * output, while one that does not makes Set return false and leaves the previous output in place.
 */
#include <logger/Exception.h>
#include <logger/NetworkSpecification.h>
#include <logger/OutputPolicy.h>
#include <logger/StreamSpecification.h>

#include <support/LogCapture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Halyard::Test::LogCapture;
using kc::Logger::NetworkSpecification;
using kc::Logger::StreamSpecification;
using kc::Logger::OutputPolicy::Dynamic;

// One stream specification with the fields expected from it. The fields are compared even when
// errorText is set, because a faulty text still yields values to open a file with.
struct StreamCase
{
    const char* text;
    const char* fileName;
    const char* mode;
    // -2 stands for a size that is absent, empty or not an integer; other integers, -1 included,
    // are passed through as written.
    int bufferSize;
    const char* errorText;
};

TEST(StreamSpecificationGrammar, FieldsDefaultsAndErrorTexts)
{
    // Fields are name, mode and size, separated by colons. An empty field takes its default, so
    // "log.txt::0" has mode w and size 0. A colon after the size opens a fourth field even if
    // nothing follows, so "log.txt:w:10:" has too many parameters. When the size is bad as well,
    // as in "log.txt:w:abc:x", the parameter count is the error reported.
    const StreamCase cases[] = {
        {"log.txt", "log.txt", "w", -2, ""},
        {"log.txt:a", "log.txt", "a", -2, ""},
        {"log.txt:a:4096", "log.txt", "a", 4096, ""},
        {"log.txt::0", "log.txt", "w", 0, ""},
        {"log.txt:wb:", "log.txt", "wb", -2, ""},
        {"log.txt:w:-1", "log.txt", "w", -1, ""},
        {"/var/log/run.log:a", "/var/log/run.log", "a", -2, ""},
        {"log.txt:w:abc", "log.txt", "w", -2,
         "Stream specification 'log.txt:w:abc' invalid: buffer size 'abc' is invalid integer"},
        {"log.txt:w:10:x", "log.txt", "w", 10,
         "Stream specification 'log.txt:w:10:x' invalid: too many parameters"},
        {"log.txt:w:abc:x", "log.txt", "w", -2,
         "Stream specification 'log.txt:w:abc:x' invalid: too many parameters"},
        {"log.txt:w:10:", "log.txt", "w", 10,
         "Stream specification 'log.txt:w:10:' invalid: too many parameters"},
        // Quotes and escapes keep a colon in the name.
        {"\"run:1.log\":a", "run:1.log", "a", -2, ""},
        {"run\\:2.log", "run:2.log", "w", -2, ""},
        {"a\\\\b\\\"c.log", "a\\b\"c.log", "w", -2, ""},
        {"line\\nbreak", "line\nbreak", "w", -2, ""},
        {"", "", "w", -2, ""},
        {":a", "", "a", -2, ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.text);
        const StreamSpecification specification(c.text);
        EXPECT_EQ(specification.Text(), c.text);
        EXPECT_EQ(specification.FileName(), c.fileName);
        EXPECT_EQ(specification.Mode(), c.mode);
        EXPECT_EQ(specification.BufferSize(), c.bufferSize);
        EXPECT_EQ(specification.ErrorText(), c.errorText);
    }
}

// Besides unknown escapes, a backslash at the very end is an error, as there is nothing left for
// it to escape.
TEST(StreamSpecificationGrammar, BadEscapesThrowOnFirstRead)
{
    // A drive path with single backslashes has the unknown escapes \l and \r.
    for (const char* text : {"C:\\logs\\run.log", "log.txt\\", "log\\x.txt"}) {
        SCOPED_TRACE(text);
        const StreamSpecification specification(text); // not parsed yet
        // Both getters must throw: a failed parse may not pass for a finished one, or the second
        // call would return an empty error text for a broken specification.
        EXPECT_THROW(specification.FileName(), kc::Logger::Exception);
        EXPECT_THROW(specification.ErrorText(), kc::Logger::Exception);
    }
}

struct NetworkCase
{
    const char* text;
    const char* host;
    uint16_t port;
    // Too many parameters is the one error the table expects, so a flag is enough and the message
    // is put together from text in the loop.
    bool tooMany;
};

TEST(NetworkSpecificationGrammar, HostPortAndErrorText)
{
    // The default 34223 applies when the port is absent or empty; a port without leading digits
    // reads as 0 instead. 99999 becomes 99999 - 65536 = 34463. Colons inside brackets belong to
    // the address, and the brackets themselves are not part of the host. An empty host passes here
    // and is refused later by Set.
    const NetworkCase cases[] = {
        {"127.0.0.1", "127.0.0.1", 34223, false},
        {"127.0.0.1:", "127.0.0.1", 34223, false},
        {"10.0.0.2:4000", "10.0.0.2", 4000, false},
        {"10.0.0.2:99999", "10.0.0.2", 34463, false}, // cut to 16 bits
        {"10.0.0.2:12ab", "10.0.0.2", 12, false},     // read like atoi
        {"10.0.0.2:abc", "10.0.0.2", 0, false},
        {"10.0.0.2:1:2", "10.0.0.2", 1, true},
        {"[::1]", "::1", 34223, false},
        {"[::1]:4000", "::1", 4000, false},
        {"[fe80::1]:4000:x", "fe80::1", 4000, true},
        {"", "", 34223, false},
    };
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NetworkSpecification specification(c.text);
        EXPECT_EQ(specification.Host(), c.host);
        EXPECT_EQ(specification.Port(), c.port);
        if (c.tooMany) {
            EXPECT_EQ(specification.ErrorText(), std::string("Network specification '") + c.text +
                                                     "' invalid: too many parameters");
        } else {
            EXPECT_EQ(specification.ErrorText(), "");
        }
    }
}

// The capture is not opened here, so a test starts without an output; the checks that IsOpen is
// false after a refused Set depend on that.
class OutputSpecification : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return capture.Dir().File(name); }

    static std::string Read(const std::string& path)
    {
        // A file that does not exist also reads as an empty string, so an empty result alone does
        // not prove that the file was created.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static void Write(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the logger opens it.
        std::ofstream(path, std::ios::binary) << text;
    }

    LogCapture capture;
};

TEST_F(OutputSpecification, PlainNameTruncatesAndFlushesEveryLine)
{
    const std::string path = Path("log.txt");
    Write(path, "old content\n");
    ASSERT_TRUE(Dynamic::Set(path));
    EXPECT_TRUE(Dynamic::IsOpen());
    // Read before anything is logged: the truncation happens in Set, not with the first line.
    EXPECT_EQ(Read(path), "");
    Dynamic::Output("one\n");
    EXPECT_EQ(Read(path), "one\n");
}

TEST_F(OutputSpecification, AppendModeKeepsWhatIsThere)
{
    const std::string path = Path("log.txt");
    Write(path, "old\n");
    ASSERT_TRUE(Dynamic::Set(path + ":a"));
    Dynamic::Output("new\n");
    EXPECT_EQ(Read(path), "old\nnew\n");
}

TEST_F(OutputSpecification, BufferedFileIsWrittenWhenTheBufferFillsOrOnClose)
{
    const std::string path = Path("log.txt");
    ASSERT_TRUE(Dynamic::Set(path + ":a:4096"));
    // These 20 bytes fit in the 4096 byte buffer, so the file stays empty until Close flushes it.
    Dynamic::Output("waits in the buffer\n");
    EXPECT_EQ(Read(path), "");
    Dynamic::Close();
    EXPECT_EQ(Read(path), "waits in the buffer\n");

    // The asked size is the one in use, not the C library's own choice (some KiB): the second
    // line overflows it.
    ASSERT_TRUE(Dynamic::Set(path + ":w:256"));
    // Two lines make 400 bytes against a buffer of 256. The first stays in memory; the second
    // forces a write of at most 256 bytes, and Close brings the rest. How the C library splits the
    // data is left open, hence the range.
    const std::string line(200, 'x');
    Dynamic::Output(line);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    Dynamic::Output(line);
    const auto written = std::filesystem::file_size(path);
    EXPECT_GT(written, 0u);
    EXPECT_LE(written, 256u);
    Dynamic::Close();
    EXPECT_EQ(std::filesystem::file_size(path), 400u);
}

TEST_F(OutputSpecification, HugeBufferSizeIsCapped)
{
    // Two billion bytes would hold every line until Close; the capped buffer passes them on
    // after a MiB.
    const std::string path = Path("log.txt");
    ASSERT_TRUE(Dynamic::Set(path + ":a:2000000000"));
    // With the line end this is 1024 bytes, so 1536 lines make 1.5 MiB: enough to overflow a
    // buffer of 1 MiB once. The bounds ask that a good part has reached the file, but not yet all
    // of it.
    const std::string line(1023, 'x');
    for (int i = 0; i < 1536; ++i) {
        Dynamic::Output(line + "\n");
    }
    const auto written = std::filesystem::file_size(path);
    EXPECT_GE(written, 512u * 1024u);
    EXPECT_LT(written, 1536u * 1024u);
    Dynamic::Close();
    EXPECT_EQ(std::filesystem::file_size(path), 1536u * 1024u);
}

TEST_F(OutputSpecification, ModesThatCannotWriteAreRefused)
{
    const std::string path = Path("log.txt");
    Write(path, "old\n");
    // The refusal names the mode and not the file, because the file exists and could be opened for
    // reading.
    for (const std::string mode : {"r", "rb"}) {
        SCOPED_TRACE(mode);
        const std::string specification = path + ":" + mode;
        std::string error;
        EXPECT_FALSE(Dynamic::Set(specification, &error));
        EXPECT_EQ(error, "Stream specification '" + specification + "' invalid: mode '" + mode +
                             "' cannot write");
        EXPECT_FALSE(Dynamic::IsOpen());
    }
    EXPECT_EQ(Read(path), "old\n");
    // Reading and writing together is a mode that can write.
    ASSERT_TRUE(Dynamic::Set(path + ":r+"));
    Dynamic::Output("new\n");
    // r+ does not truncate and starts writing at offset 0. "new\n" has the same four bytes as
    // "old\n" and so covers it fully; a shorter line would leave the tail of the old text behind.
    EXPECT_EQ(Read(path), "new\n");
}

TEST_F(OutputSpecification, UnbufferedFileWithEmptyModeField)
{
    const std::string path = Path("log.txt");
    Write(path, "old\n");
    // The empty mode field means w, so the old text is gone, and size 0 puts each write straight
    // into the file.
    ASSERT_TRUE(Dynamic::Set(path + "::0"));
    Dynamic::Output("at once\n");
    EXPECT_EQ(Read(path), "at once\n");
}

TEST_F(OutputSpecification, ErrorTextBecomesTheFirstLine)
{
    const std::string path = Path("log.txt");
    // A bad size does not make Set fail: the file is opened with the default size, and the
    // complaint goes in ahead of the first logged line.
    ASSERT_TRUE(Dynamic::Set(path + ":w:abc"));
    Dynamic::Output("next\n"); // size -2: flushed at once
    EXPECT_EQ(Read(path), "Stream specification '" + path +
                              ":w:abc' invalid: buffer size 'abc' is invalid integer\nnext\n");

    // Nothing is logged this time, so the error line must be written by Set and Close alone. Mode
    // w also clears what the first half of the test left in the file.
    ASSERT_TRUE(Dynamic::Set(path + ":w:10:x"));
    Dynamic::Close();
    EXPECT_EQ(Read(path),
              "Stream specification '" + path + ":w:10:x' invalid: too many parameters\n");
}

TEST_F(OutputSpecification, FailuresKeepThePreviousOutput)
{
    const std::string kept = Path("kept.log");
    ASSERT_TRUE(Dynamic::Set(kept));
    // The cases fail at different stages: while parsing, at the mode check, when the file is
    // opened, or on the network address.
    const std::string bad[] = {
        "C:\\logs\\run.log",       // bad escape
        "",                        // empty name
        Path("missing/dir/x.log"), // cannot be opened
        Path("absent.log") + ":r", // reading a file that is not there
        Path("mode.log") + ":z",   // not a mode
        "tcp://localhost:4000",    // no name lookup
        "tcp://",                  // no host
        "tcp://::1",               // IPv6 needs brackets
        "tcp://[::1",              // unclosed bracket
    };
    for (const std::string& specification : bad) {
        SCOPED_TRACE(specification);
        std::string error;
        EXPECT_FALSE(Dynamic::Set(specification, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(Dynamic::IsOpen());
        // Each specification doubles as a marker line. It has to land in kept.log, which shows
        // that the failed Set left the old output not just open but in use.
        Dynamic::Output(specification + "\n");
    }
    // A mode that is not valid is refused without leaving an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("mode.log")));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>()); // the capture file was never used
    std::string expected;
    for (const std::string& specification : bad) {
        expected += specification + "\n";
    }
    // Compares the whole file, so a lost line, a changed order or a second truncation would show.
    EXPECT_EQ(Read(kept), expected);
}

TEST_F(OutputSpecification, OpenFailureNamesFileAndMode)
{
    std::string error;
    // The directory is missing, so the open itself fails. The message quotes the parsed name and
    // mode rather than the specification as given.
    EXPECT_FALSE(Dynamic::Set(Path("missing/x.log") + ":a", &error));
    EXPECT_EQ(error, "Cannot open stream '" + Path("missing/x.log") + "' with mode a");
    EXPECT_FALSE(Dynamic::IsOpen());
}

TEST_F(OutputSpecification, ConsoleStreams)
{
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(Dynamic::Set("<stdout>"));
    EXPECT_TRUE(Dynamic::IsOpen());
    Dynamic::Output("to stdout\n");
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n");

    ::testing::internal::CaptureStderr();
    // Replaces the stdout output directly, with no Close in between.
    ASSERT_TRUE(Dynamic::Set("<stderr>"));
    Dynamic::Output("to stderr\n");
    std::fflush(stderr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
    Dynamic::Close();
    EXPECT_FALSE(Dynamic::IsOpen());
}

TEST_F(OutputSpecification, NamesAreMatchedExactly)
{
    // Anything that is not exactly one of the console or debugger names is a file name.
    ASSERT_TRUE(Dynamic::Set("<VSDebugOutput>"));
    EXPECT_TRUE(Dynamic::IsOpen());
    Dynamic::Output("to the system log\n");

    const std::filesystem::path previous = std::filesystem::current_path();
    // "<STDERR>" is a relative file name here, so the working directory is moved to keep the file
    // inside the capture's directory.
    std::filesystem::current_path(capture.Dir().Path());
    const bool made = Dynamic::Set("<STDERR>");
    Dynamic::Output("file\n");
    Dynamic::Close();
    // Restored before the result is asserted: a failing ASSERT returns from the test at once and
    // would leave the whole process in the other directory.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(made);
    EXPECT_EQ(Read(Path("<STDERR>")), "file\n");
}

} // namespace
