/*
 * Runs the log server through start, logging and write cycles, then reads the CSV files back to
 * check naming, rotation, encoding, torn ends and failures. The usual path is Start(), which logs
 * the startup entry, then LogTexts() or a call on the server, then Write(), after which Files(),
 * Entries() and FileLines() show what reached the disk. Settings in m_Runtime and files left by an
 * earlier run are put in place before Start(). Expected line counts include the startup entry.
 * Failures show up through Posted(), IsRunning() and the calls recorded in m_Functions.
 */
#include "EventLogFixture.h"

#include <support/FileSizeLimit.h>

#include <platform/Settings.h>
#include <services/PathMapper.h>

namespace EventLogTest {
namespace {

// An entry without its time column. The leading tab closes the user column, which is empty because
// nobody is logged in. Entries from LogText() end in three more tabs, this one does not.
constexpr const char* StartupEntry = "\t<Info>\t<Start Logging at Startup>";

// The four header lines as an earlier run would have left them, for tests that lay down a file
// before Start(). The text is UTF-8; a test that needs a UTF-16 file passes it through
// Utf16File().
std::string Header(const std::string& file)
{
    return "Log File :\t" + file + "\r\nProject :\tp\r\nProgram Version :\tv\r\n" +
           "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text\r\n";
}

class LogFileSetTest : public EventLogFixture
{
protected:
    // The index is appended to the stem, so LogTexts(3, "more") logs more0, more1 and more2. The
    // texts are queued; a test calls Write() before it looks at the files.
    void LogTexts(int count, const std::string& stem = "e")
    {
        for (int i = 0; i < count; ++i) {
            HalyardLogServer::Instance()->LogText(stem + std::to_string(i));
        }
    }

    // Matches the number exactly and the text by substring. One hit is enough, so a message posted
    // twice is not noticed here.
    bool Posted(int number, const std::string& part) const
    {
        for (const auto& message : m_Messages.All()) {
            if (message.number == number && message.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LogFileSetTest, NewFileIsUtf16WithItsHeader)
{
    Start();
    Write();
    bool utf16 = false;
    const std::vector<std::string> lines = FileLines(LogFile("2024-05-03", 0), &utf16);
    EXPECT_TRUE(utf16);
    // Four header lines and the startup entry. ASSERT stops the test here, since the indexes below
    // would otherwise run past the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Log File :\t" + LogFile("2024-05-03", 0));
    EXPECT_EQ(lines[1], "Project :\t" + m_Dir.File("project") + "/demo");
    EXPECT_EQ(lines[2], "Program Version :\t10.4.0 (29090) ");
    EXPECT_EQ(lines[3],
              "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text");
    EXPECT_EQ(lines[4], "2024-05-03 10:00:00\t\t<Info>\t<Start Logging at Startup>");
}

TEST_F(LogFileSetTest, ThreeFilesOf200LinesRotate)
{
    Start();
    // With the startup entry this makes 600 records, exactly three full files of 200.
    LogTexts(599);
    Write();
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"DEMO_2024-05-03_000.CSV", "DEMO_2024-05-03_001.CSV",
                                        "DEMO_2024-05-03_002.CSV"}));
    for (int number = 0; number < 3; ++number) {
        EXPECT_EQ(Entries(LogFile("2024-05-03", number)).size(), 200u) << number;
    }
    // Record 601 finds the third file full. The oldest file, 000, is dropped, and the numbering
    // goes on to 003 instead of reusing the freed number.
    LogTexts(1, "last");
    Write();
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"DEMO_2024-05-03_001.CSV", "DEMO_2024-05-03_002.CSV",
                                        "DEMO_2024-05-03_003.CSV"}));
    EXPECT_EQ(Entries(LogFile("2024-05-03", 3)),
              std::vector<std::string>{"\t<Info>\t<last0>\t\t\t"});
}

TEST_F(LogFileSetTest, SameDayRestartContinuesTheNewestFileWithItsLinesCounted)
{
    m_Runtime.SetUserLoggerRecordsPerFile(15);
    Start();
    LogTexts(10);
    Restart();
    Start();
    Write();
    // Two startup entries and ten texts make 12; the thirteenth line is the one written during
    // Restart(). The count must come from reading the file, because the server that wrote the
    // first lines is gone.
    EXPECT_EQ(HalyardLogServer::Instance()->GetUserLogger()->GetLinesInCurrentFile(), 13u);
    // more0 and more1 fill the file to 15 lines, so more2 opens file 001.
    LogTexts(3, "more");
    Write();
    EXPECT_EQ(Entries(LogFile("2024-05-03", 0)).size(), 15u);
    EXPECT_EQ(Entries(LogFile("2024-05-03", 1)),
              std::vector<std::string>{"\t<Info>\t<more2>\t\t\t"});
    // 15 entries and four header lines. A second header on reopening would give 23.
    EXPECT_EQ(FileLines(LogFile("2024-05-03", 0)).size(), 19u) << "one header";
}

TEST_F(LogFileSetTest, PerDaySettingStartsANewFileAfterMidnight)
{
    for (const bool perDay : {true, false}) {
        SCOPED_TRACE(perDay);
        // The second pass must not find the files of the first, or its start would continue one of
        // them.
        std::filesystem::remove_all(LogDirectory());
        m_Runtime.SetUserLoggerDayRecord(perDay ? 1 : 0);
        SetTime(2024, 5, 3, 23, 59, 30);
        Start();
        LogTexts(1, "late");
        Write();
        // One minute later by the clock but on the next day, with far fewer than 200 lines in the
        // file, so the date is what can cause a new file here.
        SetTime(2024, 5, 4, 0, 0, 30);
        LogTexts(1, "early");
        Write();
        if (perDay) {
            EXPECT_EQ(Entries(LogFile("2024-05-03", 0)),
                      (std::vector<std::string>{StartupEntry, "\t<Info>\t<late0>\t\t\t"}))
                << "the day marker writes no line";
            EXPECT_EQ(Entries(LogFile("2024-05-04", 0)),
                      std::vector<std::string>{"\t<Info>\t<early0>\t\t\t"});
        } else {
            EXPECT_EQ(Files(), std::vector<std::string>{"DEMO_2024-05-03_000.CSV"});
            EXPECT_EQ(Last(Entries(LogFile("2024-05-03", 0))), "\t<Info>\t<early0>\t\t\t");
        }
        Restart();
        // A start on the next day: per day a new file, otherwise the newest one goes on.
        Start();
        Write();
        EXPECT_EQ(Last(Entries(LogFile(perDay ? "2024-05-04" : "2024-05-03", 0))), StartupEntry);
        // The next pass calls Start() again with another setting, so the server of this pass has
        // to go first.
        HalyardLogServer::Destroy();
    }
}

TEST_F(LogFileSetTest, Utf8FileIsContinuedInUtf8)
{
    std::filesystem::create_directories(LogDirectory());
    const std::string name = LogFile("2024-05-03", 0);
    // The byte order mark EF BB BF marks the existing file as UTF-8, whereas a new file is written
    // as UTF-16.
    WriteBytes(name,
               "\xEF\xBB\xBF" + Header(name) + "2024-05-03 09:00:00\t\t<Info>\t<old>\t\t\t\r\n");
    Start();
    LogTexts(1, "\xC3\xA9t\xC3\xA9");
    Write();
    // rfind with position 0 tests whether the file still starts with the mark.
    EXPECT_EQ(ReadBytes(name).rfind("\xEF\xBB\xBF", 0), 0u);
    // The last literal is split before the 0 because a hex escape takes as many hex digits as
    // follow: \xA90 would be read as one escape, not as the byte A9 and the digit 0.
    EXPECT_EQ(Entries(name), (std::vector<std::string>{"\t<Info>\t<old>\t\t\t", StartupEntry,
                                                       "\t<Info>\t<\xC3\xA9t\xC3\xA9"
                                                       "0>\t\t\t"}));
}

TEST_F(LogFileSetTest, HeaderOnlyFileCountsNoLinesAndGetsItsHeaderAgain)
{
    std::filesystem::create_directories(LogDirectory());
    const std::string name = LogFile("2024-05-03", 0);
    WriteBytes(name, Utf16File(Header(name)));
    HalyardLogServer& server = Start();
    Write();
    EXPECT_EQ(server.GetUserLogger()->GetLinesInCurrentFile(), 1u);
    const std::vector<std::string> lines = FileLines(name);
    // The old header (4 lines), a new header (4 lines) and the startup entry.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4].rfind("Log File :\t", 0), 0u);
    // The time column takes 19 characters and its tab one more, so the entry without its time
    // starts at index 20.
    EXPECT_EQ(lines[8].find(StartupEntry), 20u);
}

struct TornCase
{
    const char* name;
    std::string tail; // bytes appended to a whole UTF-16 file
};

// Each case appends its tail to the same whole file, so the expected result is the same for all of
// them.
class TornTailTest : public LogFileSetTest, public testing::WithParamInterface<TornCase>
{
};

TEST_P(TornTailTest, TornLastLineIsCutBackAtOpen)
{
    std::filesystem::create_directories(LogDirectory());
    const std::string name = LogFile("2024-05-03", 0);
    const std::string whole =
        Utf16File(Header(name) + "2024-05-03 09:00:00\t\t<Info>\t<kept>\t\t\t\r\n");
    WriteBytes(name, whole + GetParam().tail);
    HalyardLogServer& server = Start();
    Write();
    // The kept line and the startup entry. The torn tail must not be counted as a line, or the
    // file would rotate too early.
    EXPECT_EQ(server.GetUserLogger()->GetLinesInCurrentFile(), 2u);
    const std::string bytes = ReadBytes(name);
    // The cut may remove the tail but no byte of the whole lines before it.
    EXPECT_EQ(bytes.substr(0, whole.size()), whole);
    EXPECT_EQ(Entries(name), (std::vector<std::string>{"\t<Info>\t<kept>\t\t\t", StartupEntry}));
}

// substr(2) drops the byte order mark that Utf16File() puts in front, since the tail goes into the
// middle of a file. HalfAUnit leaves an odd number of bytes, and CrWithoutLf ends between the two
// characters of a line end. Whole is the control case in which nothing may be cut.
INSTANTIATE_TEST_SUITE_P(
    Tails, TornTailTest,
    testing::Values(TornCase{"Whole", ""},
                    TornCase{"HalfALine", Utf16File("2024-05-03 09:00:01\t\t<In").substr(2)},
                    TornCase{"HalfAUnit", std::string("2", 1)},
                    TornCase{"CrWithoutLf", Utf16File("x\r").substr(2)}),
    [](const testing::TestParamInfo<TornCase>& info) { return info.param.name; });

TEST_F(LogFileSetTest, UntrackedFileOfTheNextNumberIsKept)
{
    m_Runtime.SetUserLoggerRecordsPerFile(2);
    Start();
    Write();
    // Laid down after the server has started, so the server learns of this file only when it wants
    // the number.
    WriteBytes(LogFile("2024-05-03", 1), "someone else's");
    // The startup entry and e0 fill file 000. For e1 the number 001 is taken by a file the server
    // did not make, so it moves on to 002 instead of overwriting it.
    LogTexts(2);
    Write();
    EXPECT_EQ(ReadBytes(LogFile("2024-05-03", 1)), "someone else's");
    EXPECT_EQ(Entries(LogFile("2024-05-03", 2)), std::vector<std::string>{"\t<Info>\t<e1>\t\t\t"});
}

TEST_F(LogFileSetTest, FileCountZeroKeepsOneFile)
{
    m_Runtime.SetUserLoggerFileCount(0);
    m_Runtime.SetUserLoggerRecordsPerFile(2);
    Start();
    // Six records at two per file would need three files; a count of 0 behaves like a count of 1.
    LogTexts(5);
    Write();
    ASSERT_EQ(Files().size(), 1u);
}

TEST_F(LogFileSetTest, FiftiethRecordQueuesAWrite)
{
    HalyardLogServer& server = Start();
    // The startup entry is the 49th record.
    LogTexts(48);
    EXPECT_FALSE(server.GetUserLogger()->IsWriteRequested()) << "49 records queued";
    LogTexts(1, "fiftieth");
    // Write() is left out on purpose: the fiftieth record itself has to request the write.
    server.WaitForWriter();
    EXPECT_EQ(Entries(LogFile("2024-05-03", 0)).size(), 50u);
}

TEST_F(LogFileSetTest, LongTextsAreCutInTheirColumn)
{
    Start();
    HalyardLogServer::Instance()->LogText(std::string(10240, 'k'));
    HalyardLogServer::Instance()->LogUserLogin(std::string(40, 'u'));
    HalyardLogServer::Instance()->LogText("x");
    Write();
    const std::vector<std::string> entries = TodayEntries();
    ASSERT_EQ(entries.size(), 4u);
    // The text column holds 200 bytes: the opening bracket, 196 letters and three bytes of
    // ellipsis. The closing bracket and the trailing tabs are cut away with the rest.
    EXPECT_EQ(entries[1], "\t<Info>\t<" + std::string(196, 'k') + "\xE2\x80\xA6");
    // The user column holds 30 bytes: 27 letters and the ellipsis. The user's name shows in the
    // entry after the login, which is why a further text is logged.
    EXPECT_EQ(entries[3], std::string(27, 'u') + "\xE2\x80\xA6\t<Info>\t<x>\t\t\t");
}

TEST_F(LogFileSetTest, LogDirectoryThatIsAFileStopsLogging)
{
    std::filesystem::create_directories(m_Dir.Path() / "rtdata");
    // A plain file stands where the log directory has to be created. It must stop the logging and
    // keep its content.
    WriteBytes(m_Dir.File("rtdata") + "/logs", "a file");
    HalyardLogServer& server = Start();
    Write();
    EXPECT_TRUE(Posted(11, "logs"));
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
    EXPECT_EQ(ReadBytes(m_Dir.File("rtdata") + "/logs"), "a file");
}

struct MappedCase
{
    const char* name;
    std::string directory;
    std::string lands; // below the test directory; empty: nothing is written
};

class MappedDirectoryTest : public LogFileSetTest, public testing::WithParamInterface<MappedCase>
{
protected:
    void SetUp() override
    {
        Platform::Settings settings;
        settings.SetString("Drives", "D", m_Dir.File("drive-d"));
        // The backslashes are doubled for C++; the key is \\Server\Data, the server and share part
        // of a Windows path.
        settings.SetString("Shares", "\\\\Server\\Data", m_Dir.File("share"));
        settings.SetString("Shares", "\\\\Server\\Gone", m_Dir.File("unmounted"));
        // The mapper is installed for the whole process, so it must be in place before Start() and
        // is taken out again in TearDown().
        Tiller::Utility::PathMapper::Install(
            std::make_shared<Tiller::Utility::PathMapper>(std::move(settings), m_Dir.File("c")));
        // Only the share gets its directory. The one for \\Server\Gone stays absent and plays the
        // unmounted share, while drive-d is created on the way when the log directory is made.
        std::filesystem::create_directories(m_Dir.Path() / "share");
    }
    void TearDown() override { Tiller::Utility::PathMapper::Install(nullptr); }
};

TEST_P(MappedDirectoryTest, WindowsFormsReachTheirMappedDirectories)
{
    // The directory setting holds a text id, not a path, so the path goes into the text table and
    // the id is pointed at it.
    m_Runtime.GetTextTable()->Insert(LogDirectoryText + 1, GetParam().directory);
    m_Runtime.SetUserLoggerDirectoryTextId(LogDirectoryText + 1);
    HalyardLogServer& server = Start();
    Write();
    if (GetParam().lands.empty()) {
        EXPECT_FALSE(server.GetUserLogger()->IsRunning());
        // The message names the mapped directory, not the Windows form from the setting.
        EXPECT_TRUE(Posted(11, "unmounted"));
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "unmounted"))
            << "an absent mount is not replaced by a local directory";
        return;
    }
    EXPECT_EQ(Entries(m_Dir.File(GetParam().lands) + "/DEMO_2024-05-03_000.CSV"),
              std::vector<std::string>{StartupEntry});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MappedDirectoryTest,
    testing::Values(MappedCase{"DriveLetter", "D:\\plant\\Logs", "drive-d/plant/Logs"},
                    MappedCase{"Share", "\\\\Server\\Data\\logs", "share/logs"},
                    MappedCase{"UnmountedShare", "\\\\Server\\Gone\\logs", ""}),
    [](const testing::TestParamInfo<MappedCase>& info) { return info.param.name; });

using Halyard::Test::FileSizeLimit;

TEST_F(LogFileSetTest, WriteThatDoesNotReachTheDiskIsReported)
{
    HalyardLogServer& server = Start();
    Write();
    const uintmax_t size = std::filesystem::file_size(LogFile("2024-05-03", 0));
    {
        // One of these lines has 96 UTF-16 units, or 192 bytes, so 100 bytes of room end inside
        // the first of them. The block lifts the limit before the next write.
        FileSizeLimit limit(size + 100);
        LogTexts(3, std::string(60, 'x'));
        Write();
    }
    EXPECT_TRUE(Posted(11, "DEMO_2024-05-03_000"));
    EXPECT_TRUE(server.GetUserLogger()->IsRunning()) << "the next cycle tries again";
    LogTexts(1, "after");
    Write();
    const std::vector<std::string> entries = TodayEntries();
    EXPECT_EQ(Last(entries), "\t<Info>\t<after0>\t\t\t");
    for (const std::string& entry : entries) {
        EXPECT_EQ(entry.find("<torn>"), std::string::npos) << "no torn line stays";
    }
}

TEST_F(LogFileSetTest, DeviceInPlaceOfTheLogFileIsNotRead)
{
    Start();
    Write();
    const std::string name = LogFile("2024-05-03", 0);
    std::filesystem::remove(name);
    // Reading /dev/zero never reaches an end, so a server that opened it as a log file would hang
    // in the write cycle.
    std::filesystem::create_symlink("/dev/zero", name);
    HalyardLogServer::Instance()->LogText("x");
    Write();
    EXPECT_TRUE(Posted(11, "DEMO_2024-05-03_000"));
    EXPECT_FALSE(HalyardLogServer::Instance()->GetUserLogger()->IsRunning());
}

TEST_F(LogFileSetTest, UnmappedShareIsAPathErrorThatAManualStartRepeats)
{
    m_Runtime.GetTextTable()->Insert(LogDirectoryText + 1, "\\\\nohost\\share\\logs");
    m_Runtime.SetUserLoggerDirectoryTextId(LogDirectoryText + 1);
    HalyardLogServer& server = Start();
    Write();
    EXPECT_TRUE(Posted(22, "Logger: "));
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
    const std::size_t before = m_Messages.All().size();
    EXPECT_FALSE(server.StartLogging(false));
    // No Write() comes in between, so StartLogging() itself has to post the error, exactly once.
    EXPECT_EQ(m_Messages.All().size(), before + 1);
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
}

struct BrokenCase
{
    const char* name;
    // Gets the fixture as a parameter because the cases are built outside any test; it can
    // therefore reach only the fixture's public members.
    std::function<void(LogFileSetTest&)> breakIt;
    int message;
};

class BrokenFileTest : public LogFileSetTest, public testing::WithParamInterface<BrokenCase>
{
};

TEST_P(BrokenFileTest, FailedOpenStopsLoggingAndTellsStartStopLog)
{
    int stops = 0;
    // Registered before Start() so that it is there when the failure happens. It calls
    // StopLogging() on logging that has already stopped, which must not set off a second call.
    m_Functions.Register(EventLog::LogSpecialFunctionsAbs::StartStopLog, [&](int32_t value) {
        EXPECT_EQ(value, 0);
        ++stops;
        HalyardLogServer::Instance()->StopLogging();
    });
    HalyardLogServer& server = Start();
    // The file is first written whole, so that the break hits a log file the server already knows.
    Write();
    GetParam().breakIt(*this);
    server.LogText("lost");
    Write();
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
    // The call is recorded at once, although the function itself still waits in the task queue
    // until Run().
    ASSERT_EQ(m_Functions.Calls().size(), 1u);
    EXPECT_EQ(m_Functions.Calls()[0].id, 4096);
    EXPECT_EQ(m_Functions.Calls()[0].caller, 8);
    EXPECT_EQ(stops, 0) << "the function runs on the GUI thread";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(Posted(GetParam().message, "DEMO_2024-05-03_000"));
}

TEST_F(LogFileSetTest, FullDiskStopsLoggingWithTheFreeSpaceMessageOnly)
{
    // The set asks for far more free space than any disk has.
    m_Runtime.SetUserLoggerFileSizeMB(0xFFFFFFFF);
    HalyardLogServer& server = Start();
    Write();
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
    EXPECT_TRUE(Posted(21, "kB"));
    EXPECT_FALSE(Posted(11, "DEMO"));
    // StartStopLog is told of a full disk just as of a failed open, but message 11 must not come
    // on top of message 21.
    EXPECT_EQ(m_Functions.Calls().size(), 1u);
    EXPECT_TRUE(Files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BrokenFileTest,
    testing::Values(
        BrokenCase{"DirectoryVanishes",
                   [](LogFileSetTest& t) { std::filesystem::remove_all(t.LogDirectory()); }, 11},
        BrokenCase{"FileReplacedByADirectory",
                   [](LogFileSetTest& t) {
                       const std::string name = t.LogFile("2024-05-03", 0);
                       // A directory cannot be created under a name that a file still holds.
                       std::filesystem::remove(name);
                       std::filesystem::create_directory(name);
                   },
                   11},
        BrokenCase{"FileReplacedByBinaryJunk",
                   [](LogFileSetTest& t) {
                       // The length is given because the text contains a zero byte, at which a
                       // plain literal would end.
                       WriteBytes(t.LogFile("2024-05-03", 0),
                                  std::string("\xFE\xFF\x00\x01junk", 8));
                   },
                   11}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

} // namespace
} // namespace EventLogTest
