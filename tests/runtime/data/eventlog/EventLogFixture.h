// A project in a temporary directory with a runtime, its event-log settings, a fake clock at a
// known local time, and helpers that read the log files back as UTF-8 lines.
#pragma once

#include <eventlog/HalyardLogServer.h>

#include <app/RuntimeImpl.h>
#include <project/TagNameTable.h>
#include <services/TaskQueue.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>
#include <util/Text.h>

#include <support/FakeConfiguration.h>
#include <support/ManualClock.h>
#include <support/RecordingLogFunctions.h>
#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace EventLogTest {

// Seconds since 1970 of a UTC time (the fixture runs in UTC).
inline int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Days from civil, proleptic Gregorian.
    year -= month <= 2 ? 1 : 0;
    // The unnumbered step above counts January and February to the previous year, so a leap day
    // falls at a year's end. Subtracting 399 makes the division round down for negative years: -1
    // gives era -1, not 0.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Day of a year that starts on 1 March. For 3 May the shifted month is 2, so (153 * 2 + 2) / 5
    // = 61, plus 3 - 1 gives 63.
    const unsigned doy =
        static_cast<unsigned>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2024-05-03 the era is 5 and the day within it 24 * 365 + 6 + 63 = 8829, so the result is
    // 730485 + 8829 - 719468 = 19846 days since 1970.
    const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

inline std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps the CR LF pairs that FileLines splits at. A file that can't be opened
    // reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // bytes can be read as soon as this returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-16LE bytes with the mark.
inline std::string Utf16File(const std::string& utf8)
{
    std::u16string units;
    Tiller::Utility::Text::Utf8ToUtf16Le(utf8, units);
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : units) {
        // Low byte first: U+0041 becomes 41 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The lines of a log file; a UTF-16 file must start with FF FE.
inline std::vector<std::string> FileLines(const std::string& path, bool* utf16 = nullptr)
{
    const std::string bytes = ReadBytes(path);
    std::string text;
    const bool wide = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    if (utf16 != nullptr) {
        *utf16 = wide;
    }
    if (wide) {
        std::u16string units;
        // Starts after the mark; an odd last byte is ignored.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            // The casts stop a signed char from spreading its sign: the bytes E4 00 must give
            // 00E4, not FFE4.
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        Tiller::Utility::Text::Utf16LeToUtf8(units, text);
    } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        text = bytes.substr(3);
    } else {
        text = bytes;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // A last line without CR LF is marked, so an incomplete write can't pass for a whole
            // line: "a\r\nb" gives "a" and "b<torn>".
            lines.push_back(text.substr(start) + "<torn>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Text that ends with CR LF yields no extra empty line.
        start = end + 2;
    }
    return lines;
}

class EventLogFixture : public testing::Test
{
public:
    static constexpr uint32_t LogDirectoryText = 900;

    EventLogFixture() : m_Zone("UTC"), m_ScopedClock(m_Clock), m_Runtime(false, false, false, false)
    {
        // TodayEntries reads the file of this date, so a test that moves the clock to another day
        // has to name its file itself.
        SetTime(2024, 5, 3, 10, 0, 0);
        std::filesystem::create_directories(m_Dir.Path() / "project" / "data");
        m_Runtime.SetProjectDirectory(m_Dir.File("project") + "/");
        m_Runtime.CreatePath(m_Dir.File("rtdata") + "/");
        m_Runtime.SetProjectName("demo");
        // The log directory is configured through a text id, so its name must be in the text
        // table; LogDirectory repeats the resulting path.
        m_Runtime.GetTextTable()->Insert(LogDirectoryText, "logs");
        m_Runtime.SetUserLoggerDirectoryTextId(LogDirectoryText);
        m_Runtime.SetUserLoggerEnabled(1);
        m_Runtime.SetUserLoggerRecordsPerFile(200);
        m_Runtime.SetUserLoggerFileCount(3);
        m_Runtime.SetUserLoggerFileSizeMB(0);
        m_Runtime.SetConfiguration(m_Configuration);
    }

    ~EventLogFixture() override
    {
        // The log server, the queue and the tag pool are shared by the whole process and would
        // leak into the next test. They are cleared here in the destructor's body, while the
        // runtime and the functions given to the server still exist.
        HalyardLogServer::Destroy();
        Tiller::Utility::TaskQueue::Destroy();
        Tag::ValueManager::Instance()->ClearBuckets();
    }

    void SetTime(int year, int month, int day, int hour, int minute, int second)
    {
        m_Clock.SetRealtimeNs(UtcSeconds(year, month, day, hour, minute, second) * 1'000'000'000);
    }
    void AdvanceSeconds(int64_t seconds) { m_Clock.AdvanceMs(seconds * 1000); }

    HalyardLogServer& Start()
    {
        EXPECT_TRUE(HalyardLogServer::CreateWithDefaultPrefix(m_Runtime));
        HalyardLogServer& server = *HalyardLogServer::Instance();
        // Set before Init, so that the server already has the recording functions when it starts
        // up.
        server.SetSpecialFunctions(&m_Functions);
        EXPECT_TRUE(server.Init());
        return server;
    }

    // Shuts the server down as the runner GUI's end does and destroys it, so that a new one can
    // start on the same files.
    void Restart()
    {
        HalyardLogServer::Instance()->LogShutDown(true);
        HalyardLogServer::Destroy();
    }

    // Waits for the write cycle itself: the server's own wait gives up after 10 s, which a busy
    // machine can need for the 4 GiB file of the seek test.
    void Write()
    {
        HalyardLogServer& server = *HalyardLogServer::Instance();
        server.Flush(true);
        server.WaitForWriter();
        // The server may have no user logger, in which case there is no write cycle left to wait
        // for.
        if (server.GetUserLogger() != nullptr) {
            server.GetUserLogger()->WaitForWriter(100000);
        }
    }

    std::string LogDirectory() const { return m_Dir.File("rtdata") + "/logs/"; }
    std::string LogFile(const std::string& day, int number) const
    {
        char digits[8];
        // Pads to three digits: number 0 on 2024-05-03 gives DEMO_2024-05-03_000.CSV. The project
        // name "demo" appears in capitals.
        std::snprintf(digits, sizeof digits, "%03d", number);
        return LogDirectory() + "DEMO_" + day + "_" + digits + ".CSV";
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        std::error_code error;
        // The error code keeps a missing directory from throwing; the list is then empty.
        // Directory order isn't defined, hence the sort.
        for (const auto& entry : std::filesystem::directory_iterator(LogDirectory(), error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The entry lines of a file without their timestamp column.
    std::vector<std::string> Entries(const std::string& path) const
    {
        std::vector<std::string> entries;
        const std::vector<std::string> lines = FileLines(path);
        // The first four lines of a file are not entries, so a file with four lines or fewer gives
        // an empty list.
        for (std::size_t i = 4; i < lines.size(); ++i) {
            // Cuts after the first tab. In a line without one, npos + 1 wraps to 0 and the whole
            // line is kept.
            entries.push_back(lines[i].substr(std::min(lines[i].size(), lines[i].find('\t') + 1)));
        }
        return entries;
    }

    static std::string Last(const std::vector<std::string>& entries)
    {
        // The placeholder makes a comparison fail readably where back() on an empty list would be
        // undefined.
        return entries.empty() ? "<none>" : entries.back();
    }

    // Reads file number 0 alone, so entries that have moved on to a later file are not seen.
    std::vector<std::string> TodayEntries() const { return Entries(LogFile("2024-05-03", 0)); }

    // A project tag with its name; the pool owns it.
    template <typename TagValue>
    TagValue& AddTag(uint32_t id, const std::string& name, std::unique_ptr<TagValue> value)
    {
        // Name texts start at 1000, clear of the log directory's 900. Ids have to stay below 1000
        // where the alarm texts from 2000 on are used as well.
        const uint32_t textId = 1000 + id;
        m_Runtime.GetTextTable()->Insert(textId, name);
        // The size before the Add is the index of the record being added, so these two lines must
        // keep their order.
        const uint32_t record = static_cast<uint32_t>(m_Runtime.GetTagNameTable().Size());
        m_Runtime.GetTagNameTable().Add({0, static_cast<int32_t>(textId), 0xFFFFFFFF});
        value->SetDefinition(0, record, false, true, false);
        // Taken before release() empties the pointer. The reference stays usable until the pool
        // drops the tag, at the latest in the fixture's destructor.
        TagValue& tag = *value;
        Tag::ValueManager* pool = Tag::ValueManager::Instance();
        if (pool->GetBucketCount() == 0) {
            pool->AddBucket(0, 64);
        }
        pool->SetValue(id, Tag::Value::OwnedPtr(value.release()));
        m_Runtime.CountStatus(0);
        return tag;
    }

    void SetDisplayKind(const Tag::Value& value, uint8_t kind)
    {
        // Keyed by the tag's address, so the setting belongs to this one object; a second call
        // replaces it.
        m_Runtime.GetTagRefTable()[&value] = {0xFFFF, kind};
    }

    void WriteProjectData(const std::string& name, const std::string& bytes)
    {
        WriteBytes(m_Dir.File("project") + "/data/" + name, bytes);
    }

    // Destruction runs in reverse order: the runtime goes first, while the clock, the
    // configuration and the directory still exist, and the directory goes last.
    Halyard::Test::TempDir m_Dir;
    Halyard::Test::ScopedTimeZone m_Zone;
    Halyard::Test::ManualClock m_Clock;
    Halyard::Test::ScopedClock m_ScopedClock;
    Halyard::Test::SystemMessageRecorder m_Messages;
    Halyard::Test::RecordingLogFunctions m_Functions;
    std::shared_ptr<Halyard::Test::FakeConfiguration> m_Configuration =
        std::make_shared<Halyard::Test::FakeConfiguration>();
    RuntimeImpl m_Runtime;
};

} // namespace EventLogTest
