/*
 * Checks the text archive of a trend graph from both sides: number and time formatting, the exact
 * bytes written, loading of two header layouts into a ring, and the naming of archive files.
 * Samples reach the writer through a pull callback, and loaded ones are read back from a
 * GraphRing, where index 0 is the newest. File tests work in a temporary folder, and times are
 * built from UTC calendar dates.
 */
#include <graphs/GraphArchive.h>
#include <graphs/GraphBuffers.h>

#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Graphs;

// Reads in binary mode, so that the \r\n line ends the writer must produce can be compared
// unchanged.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text can be read back as
    // soon as the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::uint64_t At(int y, int mo, int d, int h, int mi, int s)
{
    // The result is dereferenced unchecked, so callers must pass a real calendar date.
    return *MsFromCivil(CivilTime{y, mo, d, h, mi, s});
}

SampleFeed FeedOf(std::vector<ArchiveSample> samples)
{
    // The read position is held in a shared pointer because the lambda is not mutable and may be
    // copied. Copies advance the same position, so a feed can be consumed once.
    auto index = std::make_shared<std::size_t>(0);
    return [samples = std::move(samples), index](ArchiveSample& out) {
        if (*index >= samples.size()) {
            return false;
        }
        out = samples[(*index)++];
        return true;
    };
}

TEST(ArchiveTextTest, NumbersAndTimes)
{
    // Numbers keep six significant digits and an exponent of at least three digits: 1e-5 becomes
    // 1e-005, while 1e100 already has three.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        {1234567.0, "1.23457e+006"}, {0.5, "0.5"},         {-2.0, "-2"},      {1e-5, "1e-005"},
        {1e100, "1e+100"},           {100000.0, "100000"}, {INFINITY, "inf"}, {3.0e38, "3e+038"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGeneralNumber(c.value), c.text);
    }
    EXPECT_EQ(FormatArchiveTime(At(2026, 12, 19, 11, 9, 36)), "19.12.2026 11:09.36");
    EXPECT_EQ(FormatArchiveTime(0xFFFFFFFFFFFFFFFFull), "??.??.???? ??:??.??");
    EXPECT_EQ(ParseArchiveTime("19.12.2026 11:09.36", false), At(2026, 12, 19, 11, 9, 36));
    // The flag selects the two-digit year of the older layout, so 26 is read as 2026.
    EXPECT_EQ(ParseArchiveTime("19.12.26 11:09.36", true), At(2026, 12, 19, 11, 9, 36));
    EXPECT_FALSE(ParseArchiveTime("19.12.2026 11:09:3x", false));
    EXPECT_FALSE(ParseArchiveTime("32.12.2026 11:09.36", false));
}

TEST(ArchiveWriteTest, WritesTheLayoutByteForByte)
{
    Halyard::Test::TempDir dir;
    std::string path = dir.File("Two.GDB");
    ArchiveHeader header{"Two.GDB", "/data/", 2, {"A", "B"}};
    std::uint64_t t0 = At(2026, 12, 19, 11, 9, 36);
    ASSERT_TRUE(WriteArchive(
        path, header, 3, t0, t0 + 2000,
        FeedOf(
            {{t0, {1.0f, 0.25f}}, {t0 + 1000, {1234567.0f, -3.0f}}, {t0 + 2000, {0.0f, 1e-5f}}})));
    EXPECT_EQ(Bytes(path), "Filename:\t\t\tTwo.GDB\r\n"
                           "Directory:\t\t\t/data/\r\n"
                           "No. of graphblock:\t2\r\n"
                           "Tag count:\t\t\t2\r\n"
                           "Time is based on:\tCoordinated Universal Time (UTC)\r\n"
                           "Starttime:\t\t\t19.12.2026 11:09.36\r\n"
                           "Stoptime:\t\t\t19.12.2026 11:09.38\r\n"
                           "No. of samples:\t\t3\r\n"
                           "#CA9\r\n"
                           "DD.MM.YYYY hh:mm:ss\tA\tB\t\r\n"
                           "19.12.2026 11:09.36\t1\t0.25\t\r\n"
                           "19.12.2026 11:09.37\t1.23457e+006\t-3\t\r\n"
                           "19.12.2026 11:09.38\t0\t1e-005\t\r\n");

    // The capacity of 10 leaves room for all three samples, so nothing is overwritten during the
    // load.
    GraphRing ring(10, {{1, 0, ElementKind::Float}, {2, 0, ElementKind::Int8}}, true, true);
    ASSERT_EQ(LoadArchive(path, 2, {"A", "B"}, ring), ArchiveLoad::Loaded);
    EXPECT_EQ(ring.Count(), 3u);
    EXPECT_EQ(ring.TimeAt(0), t0 + 2000);
    // The text form is lossy: 1234567 was written as 1.23457e+006 and therefore returns as
    // 1234570.
    EXPECT_EQ(ring.ValueAt(0, 1), 1234570.0);
    EXPECT_EQ(ring.ValueAt(1, 1), -3.0);
}

// The child writes with a file-size limit below the new archive's size.
TEST(ArchiveWriteTest, AFailedWriteLeavesTheOldArchiveWhole)
{
    Halyard::Test::TempDir dir;
    std::string path = dir.File("Keep.GDB");
    WriteText(path, "old archive");
    // The size limit applies to a whole process, so it is set in a child and the test process can
    // go on writing files.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored, the write fails with an error that WriteArchive can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Each line takes about 26 bytes, so 2000 samples need some 52,000 bytes, far above the
        // limit of 4096.
        std::vector<ArchiveSample> samples(2000, ArchiveSample{At(2026, 1, 1, 0, 0, 0), {1.5f}});
        bool written = WriteArchive(path, {"Keep.GDB", "/", 1, {"A"}}, samples.size(),
                                    samples.front().time, samples.back().time, FeedOf(samples));
        // _exit skips destructors and exit handlers; otherwise the child could delete the
        // temporary folder or flush test output it inherited from the parent.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes(path), "old archive");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

std::string Archive(int id, const std::string& ninth, const std::string& start,
                    const std::string& titles, const std::vector<std::string>& lines,
                    std::size_t count)
{
    std::string text = "Filename:\t\t\tx\n";
    if (ninth == "#CA9") {
        text += "Directory:\t\t\t/\nNo. of graphblock:\t" + std::to_string(id) +
                "\nTag count:\t\t\t2\nTime is based on:\tUTC\nStarttime:\t\t\t" + start +
                "\nStoptime:\t\t\t" + start + "\n";
    } else {
        text +=
            "Graphblock:\t" + std::to_string(id) + "\nTags:\t2\nx\nStart:\t" + start + "\nx\nx\n";
    }
    text += "No. of samples:\t\t" + std::to_string(count) + "\n" + ninth + "\n" + titles + "\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

TEST(ArchiveLoadTest, BothLayoutsAndTheirRefusals)
{
    Halyard::Test::TempDir dir;
    std::string path = dir.File("In.GDB");
    std::vector<std::string> names = {"Plant.A", "Plant.B"};
    struct Case
    {
        const char* name;
        std::string text;
        ArchiveLoad result;
        const char* message;
        std::uint32_t count;
    } cases[] = {
        {"current",
         Archive(2, "#CA9", "19.12.2026 11:00.00", "T\tPlant.B\t",
                 {"19.12.2026 11:00.00\t5\t", "19.12.2026 11:00.01\t6\t"}, 2),
         ArchiveLoad::Loaded, "", 2},
        {"older",
         Archive(2, "old", "19.12.26 11:00.00", "T\tB\tA\t", {"19.12.26 11:00.00\t5\t1\t"}, 1),
         ArchiveLoad::Loaded, "", 1},
        {"other block", Archive(5, "#CA9", "19.12.2026 11:00.00", "T\tPlant.B\t", {}, 0),
         ArchiveLoad::Refused, "Cannot load file. GraphBlock ID does not match", 0},
        {"no tags", Archive(2, "#CA9", "19.12.2026 11:00.00", "T\tC\t", {}, 0),
         ArchiveLoad::Refused, "Cannot load file: No tags found to import", 0},
        {"empty title", Archive(2, "#CA9", "19.12.2026 11:00.00", "", {}, 0),
         ArchiveLoad::Unreadable, "", 0},
        {"short", "Filename:\tx\n", ArchiveLoad::Unreadable, "", 0},
        {"wraps",
         Archive(2, "#CA9", "19.12.2026 11:00.00", "T\tPlant.A\t",
                 {"19.12.2026 11:00.00\t1\t", "19.12.2026 11:00.01\t2\t",
                  "19.12.2026 11:00.02\t3\t", "19.12.2026 11:00.03\t4\t",
                  "19.12.2026 11:00.04\t5\t"},
                 4000000000u),
         ArchiveLoad::Loaded, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, c.text);
        Halyard::Test::SystemMessageRecorder recorder;
        // A ring of 4 holds at most 3 samples, which is why the five lines of "wraps" leave a
        // count of 3.
        GraphRing ring(4, {{1, 0, ElementKind::Float}, {2, 0, ElementKind::Float}}, true, true);
        EXPECT_EQ(LoadArchive(path, 2, names, ring), c.result);
        EXPECT_EQ(ring.Count(), c.count);
        auto posted = recorder.All();
        // An unreadable file is reported through the result alone; a refused one also posts
        // exactly one message.
        if (*c.message == '\0') {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].text, c.message);
        }
    }
    // The wrapped load keeps the newest C - 1 in order.
    GraphRing ring(4, {{1, 0, ElementKind::Float}, {2, 0, ElementKind::Float}}, true, true);
    // The path still holds the text of the last case, "wraps", with the values 1 to 5, of which 3,
    // 4 and 5 remain.
    ASSERT_EQ(LoadArchive(path, 2, names, ring), ArchiveLoad::Loaded);
    EXPECT_EQ(ring.ValueAt(0, 0), 5.0);
    EXPECT_EQ(ring.ValueAt(0, 2), 3.0);
    EXPECT_EQ(LoadArchive(dir.File("missing.GDB"), 2, names, ring), ArchiveLoad::Unreadable);
    EXPECT_EQ(LoadArchive(dir.Path().string(), 2, names, ring), ArchiveLoad::Unreadable);
}

// A stream on a folder opens, but its reads fail: the readers say so instead of throwing.
TEST(ArchiveLoadTest, AFolderIsNoArchive)
{
    Halyard::Test::TempDir dir;
    std::ifstream in(dir.Path(), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    ArchiveInfo info;
    EXPECT_FALSE(ReadArchiveHeader(in, info));
    std::string line;
    EXPECT_FALSE(ReadArchiveLine(in, line));
}

TEST(ArchiveLoadTest, DaylightShiftAndDamagedValues)
{
    Halyard::Test::TempDir dir;
    std::string path = dir.File("In.GDB");
    WriteText(path, Archive(2, "#CA9", "19.12.2026 11:00.00", "T\tA\t",
                            {"19.12.2026 10:00.30\tnan\t", "01.01.1700 00:00.00\t1e300\t",
                             "garbage\t-1e300\t"},
                            3));
    GraphRing ring(8, {{1, 0, ElementKind::Int16}}, true, true);
    ASSERT_EQ(LoadArchive(path, 2, {"A"}, ring), ArchiveLoad::Loaded);
    ASSERT_EQ(ring.Count(), 3u);
    // 10:00.30 lies before the start time of 11:00.00, so the sample is moved forward by one hour
    // to 11:00.30.
    EXPECT_EQ(ring.TimeAt(2), At(2026, 12, 19, 11, 0, 30));
    EXPECT_GE(ring.TimeAt(1), At(2026, 12, 19, 11, 0, 0)); // far back: shifted in one step
    EXPECT_EQ(ring.TimeAt(0), ring.TimeAt(1));             // no time: the previous one
    // An Int16 slot cannot hold NaN, so 0 is stored.
    EXPECT_EQ(ring.ValueAt(0, 2), 0.0);
    // A line beyond the length limit makes the file unreadable, so input without line ends cannot
    // grow the buffer without bound.
    std::string endless(MaxArchiveLine + 10, 'x');
    WriteText(path, endless);
    EXPECT_EQ(LoadArchive(path, 2, {"A"}, ring), ArchiveLoad::Unreadable);
}

TEST(ArchiveNameTest, TemplatesAndNumbering)
{
    // Names use local time although the archive text uses UTC. Berlin is one hour ahead in
    // December, so 23:30 on the 18th becomes 00:30 on the 19th.
    Halyard::Test::ScopedTimeZone zone("Europe/Berlin");
    std::uint64_t first = At(2026, 12, 18, 23, 30, 0); // 19 December in Berlin
    std::uint64_t last = At(2026, 12, 19, 1, 2, 3);
    std::uint16_t number = 0;
    // The number is read and updated by each call: with two files it runs 1, 2 and then 1 again.
    EXPECT_EQ(MakeArchiveFileName("Trend_@start_date@", first, last, 2, number),
              "Trend_19-12-2026_1.GDB");
    EXPECT_EQ(MakeArchiveFileName("Trend_@start_date@", first, last, 2, number),
              "Trend_19-12-2026_2.GDB");
    EXPECT_EQ(MakeArchiveFileName("Trend_@start_date@", first, last, 2, number),
              "Trend_19-12-2026_1.GDB");
    EXPECT_EQ(number, 1);
    // A single file needs no suffix, and the counter falls back to 0.
    EXPECT_EQ(MakeArchiveFileName("x", first, last, 1, number), "x.GDB");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(ExpandNameTemplate("@stop_datetime@-@start_time@", first, last),
              "19-12-2026_02-02-03-00-30-00");
    // The @ that ends an unknown placeholder can still open the next one, so @start_date@ is
    // expanded here.
    EXPECT_EQ(ExpandNameTemplate("a@unknown@start_date@b", first, last), "a@unknown19-12-2026b");
    EXPECT_EQ(ExpandNameTemplate("a@b", first, last), "a@b");
}

TEST(ArchiveNameTest, OnlyPlainNamesPass)
{
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "x..y"}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    }
    // The length is given explicitly because a plain literal would end at the NUL character and
    // pass as "a".
    EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
    EXPECT_TRUE(IsPlainFileName("Trend_1.GDB"));
}

} // namespace
