/*
 * Exports alarm containers to text files in a temporary folder and checks the bytes written, the
 * file's rights and what happens when an export cannot be made. A name first passes a confining
 * function that turns it into a path or refuses it; then come the check for free space and the
 * writing. Failures do not reach the caller as a return value but as numbered system messages,
 * which a recorder collects. Several tests also count the entries in the folder, since a failed
 * export must leave no partial file.
 */
#include <alarms/AlarmTextService.h>
#include <alarms/FileSaver.h>

#include <services/DiskSpace.h>

#include <support/AlarmTags.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace {

using Alarm::Alarm;
using Halyard::Test::AlarmTags;
namespace fs = std::filesystem;

// The texts are looked up by the definition's reference, not by the alarm number: tag 17 has the
// reference 1017 and so gets its own text.
class Texts final : public ::Alarm::AlarmTextSource
{
public:
    std::string GetAlarmText(std::uint32_t id) const override
    {
        return id == 1017 ? "Pump failure" : "Alarm " + std::to_string(id);
    }
    std::string GetProjectText(std::uint32_t) const override { return {}; }
};

class NoFormats final : public ::Alarm::TagFormatLookup
{
public:
    bool Find(const Tag::Value&, std::uint16_t&, std::uint8_t&) const override { return false; }
};

// 5 March 2024 14:03:09 as a timestamp.
constexpr std::uint32_t March5 =
    (((2024 - 1997) * 12 + 2) * 31 + 4) * 86400 + 14 * 3600 + 3 * 60 + 9;

class FileSaverTest : public testing::Test
{
protected:
    FileSaverTest()
    {
        m_Tags[17].alarmNumber = 17;
        m_Tags[17].alarmRef = 1017;
        // Define changes the flags and leaves the number and reference set above in place; the
        // export below depends on both.
        m_Tags.Define(17, false, true);
        m_Tags.Define(18, false, true);
        // Ten digits, one more than the width to which numbers are filled with zeros, to show that
        // a longer number is not cut.
        m_Tags[18].alarmNumber = 1234567890;
    }

    // The stand-in for the path mapper's confined-path helper: names under the export folder.
    ::Alarm::FileSaver Saver()
    {
        const std::string root = m_Dir.File("export");
        // The root is copied into the lambda, so the returned saver does not depend on a local
        // variable of this function.
        return ::Alarm::FileSaver(
            std::make_shared<::Alarm::AlarmTextService>(m_Texts, m_Formats, nullptr),
            [root](const std::string& name) -> std::optional<std::string> {
                if (name.find("..") != std::string::npos || name.empty()) {
                    // An empty result means refused, and the saver turns it into system message
                    // 22.
                    return std::nullopt;
                }
                return root + "/" + name;
            });
    }

    // Opened as binary so that the byte order mark and the CR LF line ends are compared as they
    // are. A missing file gives an empty string.
    std::string Exported(const std::string& name) const
    {
        std::ifstream in(m_Dir.File("export/" + name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    AlarmTags m_Tags;
    Texts m_Texts;
    NoFormats m_Formats;
    Halyard::Test::TempDir m_Dir;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(FileSaverTest, OneLinePerPersistentRecord)
{
    fs::create_directory(m_Dir.File("export"));
    ::Alarm::AlarmContainer container;
    container.Append(Alarm(m_Tags[17], March5, 2));
    container.Append(Alarm(m_Tags[1], March5, 2)); // not persistent
    container.Append(Alarm(m_Tags[18], March5 + 86400, 1));
    // Persistent like tag 17, but a system alarm: it stays out of the first two exports and
    // appears once the third argument is true.
    Alarm system = Alarm::MakeSystemAlarm(0, 2, March5);
    system.SetPersistent();
    container.Append(system);
    Alarm volatileSystem = Alarm::MakeSystemAlarm(0, 3, March5);
    container.Append(volatileSystem);
    ::Alarm::FileSaver saver = Saver();
    saver.SaveHistoryInFile(container, "alarms.csv", false, ';', 0);
    // The file starts with the UTF-8 byte order mark. A line holds the state character, the number
    // filled to nine digits, date, time and text.
    EXPECT_EQ(Exported("alarms.csv"), "\xEF\xBB\xBF"
                                      "1;000000017;05.03.2024;14:03:09;Pump failure\r\n"
                                      "0;1234567890;06.03.2024;14:03:09;Alarm 1018\r\n");
    // The exact rights are 0640: the owner reads and writes, the group reads, others get nothing.
    EXPECT_EQ(fs::status(m_Dir.File("export/alarms.csv")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The last argument limits the export in time. From 13:03:09 on 5 March it keeps the record
    // one hour later and drops the one 25 hours later, while 0 in the other calls drops neither.
    saver.SaveHistoryInFile(container, "day.csv", false, ',', March5 - 3600);
    EXPECT_EQ(Exported("day.csv"), "\xEF\xBB\xBF"
                                   "1,000000017,05.03.2024,14:03:09,Pump failure\r\n");
    saver.SaveHistoryInFile(container, "system.csv", true, ';', 0);
    EXPECT_NE(Exported("system.csv").find("1;000000002;05.03.2024;14:03:09;"), std::string::npos);
    saver.SaveHistoryInFile({}, "empty.csv", false, ';', 0);
    // An empty history still gives a file, holding the byte order mark and no line.
    EXPECT_EQ(Exported("empty.csv"), "\xEF\xBB\xBF");
    EXPECT_TRUE(m_Messages.All().empty());
    // Nothing but the exports is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.File("export")), fs::directory_iterator{}),
              4);
}

TEST_F(FileSaverTest, AFileInPlaceIsReplacedAndALinkNotFollowed)
{
    fs::create_directory(m_Dir.File("export"));
    std::ofstream(m_Dir.File("victim")) << "keep";
    fs::create_symlink(m_Dir.File("victim"), m_Dir.File("export/link.csv"));
    ::Alarm::AlarmContainer container;
    container.Append(Alarm(m_Tags[17], March5, 2));
    // The link itself must give way to a regular file. Writing through it would overwrite a file
    // outside the export folder, which the unchanged "keep" rules out.
    Saver().SaveHistoryInFile(container, "link.csv", false, ';', 0);
    EXPECT_FALSE(fs::is_symlink(m_Dir.File("export/link.csv")));
    std::ifstream victim(m_Dir.File("victim"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
}

// A full disk (here: the file size limit) fails the export with message 11 and leaves the old
// export as it was, with no partial file beside it.
TEST_F(FileSaverTest, AFullDiskKeepsTheOldExport)
{
    fs::create_directory(m_Dir.File("export"));
    std::ofstream(m_Dir.File("export/alarms.csv")) << "old";
    ::Alarm::AlarmContainer container;
    // A line takes 46 bytes, so 2000 of them come to about 92000, far above the limit of 4096 set
    // below; the write has to fail part of the way through.
    for (std::uint32_t i = 0; i < 2000; ++i) {
        container.Append(Alarm(m_Tags[17], March5 + i, 2));
    }
    struct rlimit old
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Just the soft limit is lowered. The hard limit keeps its old value, since a process without
    // privileges could not raise it again afterwards.
    const struct rlimit small = {4096, old.rlim_max};
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that the saver can report.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Saver().SaveHistoryInFile(container, "alarms.csv", false, ';', 0);
    // Limit and signal are put back before the checks, so a failing ASSERT cannot leave them
    // changed for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(Exported("alarms.csv"), "old");
    ASSERT_EQ(m_Messages.All().size(), 1u);
    EXPECT_EQ(m_Messages.All()[0].number, 11);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.File("export")), fs::directory_iterator{}),
              1);
}

TEST_F(FileSaverTest, RefusalsArePosted)
{
    ::Alarm::AlarmContainer container;
    container.Append(Alarm(m_Tags[17], March5, 2));
    ::Alarm::FileSaver saver = Saver();
    saver.SaveHistoryInFile(container, "../outside.csv", false, ';', 0);
    saver.SaveHistoryInFile(container, "alarms.csv", false, ';', 0); // no export folder
    // Creates the export folder as well, which is why it comes after the call that needs the
    // folder to be missing.
    fs::create_directories(m_Dir.File("export/taken.csv"));
    saver.SaveHistoryInFile(container, "taken.csv", false, ';', 0); // a folder in the way
    const auto messages = m_Messages.All();
    ASSERT_EQ(messages.size(), 3u);
    // The messages stand in the order of the calls: 22 for a name that is refused, 2 for the
    // missing folder, 11 for a target that cannot be replaced.
    EXPECT_EQ(messages[0].number, 22);
    EXPECT_EQ(messages[1].number, 2);
    EXPECT_EQ(messages[2].number, 11);
    EXPECT_FALSE(fs::exists(m_Dir.File("outside.csv")));
    // The one entry left is the folder taken.csv itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.File("export")), fs::directory_iterator{}),
              1)
        << "no temporary file left";
}

// The export asks for 800 bytes per record of the history before it writes. A volume without
// that room refuses it with the disk-space message and nothing after it. The process file
// system stands in for a full volume: it reports no free space, needs no mount and no root,
// and takes no file, so without the check the export would reach the write and fail there.
TEST_F(FileSaverTest, AVolumeWithoutRoomForTheHistoryRefusesTheExport)
{
    const std::string full = "/proc";
    // The test rests on this value, so it stops here on a system where the process file system
    // reports something else.
    ASSERT_EQ(Tiller::Utility::FileSystem::GetFreeSpace(full), 0u);
    ::Alarm::FileSaver saver(nullptr,
                             [full](const std::string& name) -> std::optional<std::string> {
                                 return full + "/" + name;
                             });
    struct Case
    {
        std::uint32_t records;
        int number;
        std::string text;
    };
    // Five records ask for 5 * 800 = 4000 bytes, which the message gives as 3 kB because the
    // division by 1024 drops the rest. No records ask for 0 bytes, which a volume with 0 free
    // still satisfies, so that export fails later with 11.
    const Case cases[] = {
        {0, 11, ""}, // needs no room: the check lets it through to the write
        {5, 21, "Not enough Diskspace available (3 kB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        ::Alarm::AlarmContainer container;
        for (std::uint32_t i = 0; i < c.records; ++i) {
            container.Append(Alarm(m_Tags[17], March5 + i, 2));
        }
        // A recorder for each case, so that one message in it means one message from this export.
        Halyard::Test::SystemMessageRecorder messages;
        saver.SaveHistoryInFile(container, "alarms.csv", false, ';', 0);
        const auto raised = messages.All();
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].number, c.number);
        if (!c.text.empty()) {
            EXPECT_EQ(raised[0].text, c.text);
            EXPECT_EQ(raised[0].action, SystemMessage::Action::Continue);
        }
        EXPECT_FALSE(fs::exists(full + "/alarms.csv"));
    }
}

TEST_F(FileSaverTest, TheRuntimesConfinerKeepsNamesUnderTheirRoots)
{
    Halyard::Test::ScopedPathMapper mapper;
    const std::string exportDir = m_Dir.File("export");
    fs::create_directories(exportDir);
    const auto confine = ::Alarm::MakeExportPathConfiner(exportDir);
    EXPECT_EQ(confine("alarms.csv"), exportDir + "/alarms.csv");
    // The drive prefix is replaced by the mapper's folder for C, which already ends with a slash,
    // and backslashes become slashes. A bare name goes under the export folder instead.
    EXPECT_EQ(confine("C:\\logs\\alarms.csv"), mapper.DriveC() + "logs/alarms.csv");
    EXPECT_FALSE(confine("..\\..\\etc\\passwd").has_value());
    // Climbing out is refused for a path with a drive as well, so the root of drive C confines
    // names just as the export folder does.
    EXPECT_FALSE(confine("C:\\..\\..\\etc\\passwd").has_value());
    EXPECT_FALSE(confine("").has_value());
}

} // namespace
