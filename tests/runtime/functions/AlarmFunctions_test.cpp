// The alarm list, history export and screenshot functions on the real alarm list and the alarm
// service that the plain runtime assembles: list operations, the autoscroll toggle, the history
// views, the export and screenshot names and where their files go, refused names, and the disk
// and memory that a screenshot needs.
#include "../data/alarmservice/AlarmServiceFixture.h"

#include <sf/AlarmFunctions.h>
#include <sf/TableBuilder.h>

#include <controls/AlarmList.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <visualization/RuntimeAlarmListHost.h>

#include <support/FakeFrontScreen.h>
#include <support/FakeSubscriptionHost.h>
#include <support/RecordingGraphicsAdaptor.h>
#include <support/RecordingHistoryExport.h>
#include <support/ScopedPathMapper.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

#include <services/MemoryStatus.h>

#include <filesystem>
#include <fstream>

using SF::Caller;
using SF::Param;

namespace {

// The tag that functions with a name from a tag read; SetName fills it.
constexpr std::uint32_t NameTag = 20;
// Holds the int32 7, a tag that exists but can't give a file name.
constexpr std::uint32_t NumberTag = 21;

class AlarmFunctionsTest : public AlarmServiceTest::AlarmServiceFixture
{
protected:
    // The flag lets a derived fixture leave the export directory unset and otherwise get the same
    // setup.
    explicit AlarmFunctionsTest(bool exportDirectory = true)
    {
        if (exportDirectory)
            m_Runtime.SetExportDirectory(ExportDirectory());
        // The dot in the folder name is deliberate test data: adding an extension to "my.dir/file"
        // must not cut the path at "my". Both folders exist beforehand, so the exports and
        // screenshots aimed at them have a place to go.
        std::filesystem::create_directories(ExportDirectory() + "my.dir");
        std::filesystem::create_directories(m_Paths.DriveD() + "logs");
        AddTag(NameTag, "FileName", std::make_unique<Tag::StringValue>("", 64));
        Tag::ValueManager::Instance()->SetValue(NumberTag, Tag::Value::Create<int32_t>(7));
        Start();
        MakeService();
        // Clears and exports are queued here and carried out by RunCommands, which is why tests
        // can look at the state between the two.
        CGUICommandHandler::Instance().Open();
        SF::FunctionServices services;
        // Points the functions at the fake front screen; they find the alarm list and take
        // screenshots through it.
        services.screens = &m_Front;
        SF::detail::BuildTableHalyard(m_Registry, &m_Runtime, nullptr, nullptr, services);
    }
    ~AlarmFunctionsTest() override
    {
        // Commands still waiting run while the list, the front screen and the service exist. The
        // handler is a single shared instance, so leftovers could otherwise reach the next test.
        // Then the root lets go of the list, before the members that the list was built on are
        // destroyed.
        RunCommands();
        m_Root.RemoveAllObjects();
    }

    std::string ExportDirectory() const { return m_Dir.File("export") + "/"; }

    // The alarm list on the front screen, attached to the service.
    Controls::AlarmList& ShowList()
    {
        Controls::AlarmListRecord record;
        record.flags = Controls::AlarmListRecord::TextColumn | Controls::AlarmListRecord::AllIds;
        record.linesPerAlarm = 1;
        record.columnOrder = {3, 0xFF, 0xFF, 0xFF};
        const auto head = Controls::ItemHead::FromRect(0, 0, 400, 200, 1, 0);
        // Created with m_Root as its parent, which is why no test deletes it. The reference that
        // ShowList returns holds until the fixture's destructor empties the root.
        auto* list = new Controls::AlarmList(&m_Root, &m_Subscriptions, head, record, {}, {},
                                             m_Runtime.GetAlarmSink(), m_ListHost);
        list->Attach();
        // From here on the functions can reach the list. Before this, they run and have no effect
        // on it.
        m_Front.alarmList = list;
        return *list;
    }

    // The defaults describe a press on a button: caller Screen, value 0xFFFF and empty parameters.
    // The result is false for an id without a function.
    bool Run(std::uint16_t id, const Param& first = {}, Caller caller = Caller::Screen,
             std::uint16_t value = 0xFFFF)
    {
        return m_Registry.Execute(id, first, {}, caller, value);
    }
    static void RunCommands()
    {
        // Goes on until the handler reports nothing done, so commands that are queued by other
        // commands run too.
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }
    void SetName(const std::string& text)
    {
        Tag::ValueManager::Instance()->Find(NameTag)->Set(text);
    }
    // The messages from here on.
    void Mark() { m_Mark = m_Messages.All().size(); }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        const auto all = m_Messages.All();
        // Without a Mark() the count starts at 0 and covers everything since the fixture was
        // built.
        for (std::size_t i = m_Mark; i < all.size(); ++i) {
            numbers.push_back(all[i].number);
        }
        return numbers;
    }
    std::vector<std::string> Texts() const
    {
        const auto all = m_Messages.Texts();
        // The mark is limited to the size, so that the range can't begin behind the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_Mark, all.size())), all.end()};
    }

    Halyard::Test::ScopedPathMapper m_Paths;
    Halyard::Test::ScopedRecordingGraphics m_Graphics;
    Halyard::Test::FakeFrontScreen m_Front;
    Halyard::Test::FakeSubscriptionHost m_Subscriptions;
    // The list host gets a function that returns null.
    RuntimeAlarmListHost m_ListHost{m_Runtime, [] { return nullptr; }};
    CGUI m_Root{0, 0, 800, 480};
    SF::SpecialFunctions m_Registry{nullptr};
    std::size_t m_Mark = 0;
};

TEST_F(AlarmFunctionsTest, AutoScrollTogglesFromAButtonAndFollowsAScriptsValue)
{
    // The cases build on each other: every toggle starts from the state the case before it left.
    Controls::AlarmList& list = ShowList();
    const Tag::Value& state = *m_Runtime.GetAlarmListStateValue3();
    struct Case
    {
        Caller caller;
        std::uint16_t value;
        // The state expected after the call. Screen with 0 switches on and Screen with 1 switches
        // off, which shows that a button's value plays no part; two calls from a script with 7
        // both leave it on, which shows that a script sets and doesn't toggle.
        bool on;
    };
    // A button's value is always 0xFFFF: it toggles; a script's 0 switches off, others on.
    const Case cases[] = {{Caller::Screen, 0, true},  {Caller::Screen, 0, false},
                          {Caller::Script, 7, true},  {Caller::Script, 7, true},
                          {Caller::Script, 0, false}, {Caller::ResidentScript, 0xFFFF, true},
                          {Caller::Screen, 1, false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(13, {}, c.caller, c.value));
        EXPECT_EQ(c.on, list.IsAutoScroll()) << int(c.value);
        // The runtime's state value must follow the list, so both are checked after each call.
        EXPECT_EQ(c.on, state.AsBool()) << int(c.value);
    }
}

TEST_F(AlarmFunctionsTest, ListOperationsReachTheListOnTheFrontScreenOnly)
{
    // Nothing in front: every list function runs and changes nothing.
    for (const std::uint16_t id : {0, 1, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16, 20, 21, 137})
        EXPECT_TRUE(Run(id)) << id;
    Controls::AlarmList& list = ShowList();
    // The list still exists but its screen isn't in front, so 20 must not reach it.
    m_Front.shown = false;
    EXPECT_TRUE(Run(20));
    EXPECT_FALSE(list.GetHistoryMode());
    m_Front.shown = true;

    // Odd ids, which need no confirmation; each gives one row.
    for (const std::uint32_t id : {1u, 3u, 5u})
        Set(id, true);
    ASSERT_EQ(3u, list.GetRows().GetCount());
    // 5 and 4 put the cursor on different alarms, and 1 then moves it away from where 4 left it.
    // Comparing the ids with each other keeps the test free of the sort order.
    EXPECT_TRUE(Run(5));
    const std::uint16_t last = list.CursorAlarm()->GetId();
    EXPECT_TRUE(Run(4));
    const std::uint16_t firstId = list.CursorAlarm()->GetId();
    EXPECT_NE(firstId, last);
    EXPECT_TRUE(Run(1));
    EXPECT_NE(firstId, list.CursorAlarm()->GetId());

    // 20 toggles the history, 137 the system history; a script sets them.
    EXPECT_TRUE(Run(20));
    EXPECT_TRUE(list.GetHistoryMode());
    // The two modes exclude each other: history is on from the call before, and switching the
    // system history on must switch it off.
    EXPECT_TRUE(Run(137));
    EXPECT_TRUE(list.GetSystemMode());
    EXPECT_FALSE(list.GetHistoryMode());
    EXPECT_TRUE(Run(137, {}, Caller::Script, 0));
    EXPECT_FALSE(list.GetSystemMode());
    // Any value other than 0 switches on, here 3.
    EXPECT_TRUE(Run(20, {}, Caller::Script, 3));
    EXPECT_TRUE(list.GetHistoryMode());

    // 14 toggles the priority order from a button.
    const Tag::Value& order = *m_Runtime.GetAlarmPriorityValue();
    // The starting order isn't assumed; the toggle just has to change it. The script's 0 then has
    // to give 0 whichever way the toggle went.
    const bool before = order.AsInt64() != 0;
    EXPECT_TRUE(Run(14));
    EXPECT_NE(before, order.AsInt64() != 0);
    EXPECT_TRUE(Run(14, {}, Caller::Script, 0));
    EXPECT_EQ(0, order.AsInt64());
}

TEST_F(AlarmFunctionsTest, ConfirmAllReachesTheServiceWithoutAList)
{
    // Even ids need confirmation; confirm-all takes the alarms that have gone.
    for (const std::uint32_t id : {2u, 4u}) {
        Set(id, true);
        // Gone but not yet confirmed, the state that confirm-all looks for.
        Set(id, false);
    }
    EXPECT_TRUE(Run(11));
    const std::vector<std::string> records = Records();
    // The two newest records are compared, 4 before 2; the records of coming and going stand
    // before them and are left out.
    EXPECT_EQ((std::vector<std::string>{"4:X", "2:X"}),
              std::vector<std::string>(records.end() - 2, records.end()));
}

TEST_F(AlarmFunctionsTest, HistoriesAreClearedInTheCommandPhase)
{
    Set(1, true);
    Set(1, false);
    // The number of records before any clearing, used to prove that the first 21 changed nothing.
    const std::size_t kept = Records().size();
    ASSERT_NE(0u, kept);
    // 21 needs an alarm list in front; the list clears the history memory, which a reload
    // shows.
    Alarm::ServiceAbs& service = *m_Runtime.GetAlarmSink();
    // Returns true although no list is in front: the call is accepted and has no effect, so the
    // reload brings back as many records as before.
    EXPECT_TRUE(Run(21));
    RunCommands();
    EXPECT_TRUE(service.LoadHistory(false));
    EXPECT_EQ(kept, Records().size());
    ShowList();
    // The same call with a list in front; now the reload finds nothing.
    EXPECT_TRUE(Run(21));
    RunCommands();
    EXPECT_TRUE(service.LoadHistory(false));
    EXPECT_EQ(std::vector<std::string>{}, Records());

    Set(3, true);
    Set(3, false);
    EXPECT_TRUE(Run(22));
    // The records must still be there straight after the call. 22 queues its work, and the
    // clearing is visible only after RunCommands, here without a reload.
    EXPECT_NE(0u, Records().size());
    RunCommands();
    EXPECT_EQ(std::vector<std::string>{}, Records());
    // Checks that 24 is accepted and that its queued work can be carried out.
    EXPECT_TRUE(Run(24));
    RunCommands();
}

TEST_F(AlarmFunctionsTest, IdsBetweenTheAlarmFunctionsAreNotRegistered)
{
    for (const std::uint16_t id : {6, 7, 8, 9, 17, 18, 19, 23}) {
        EXPECT_FALSE(m_Registry.IsRegistered(id)) << id;
        EXPECT_FALSE(Run(id)) << id;
    }
    // Round brackets matter: this is eight entries of message 9, one for each id above, where
    // braces would make a vector of 8 and 9.
    EXPECT_EQ(std::vector<int>(8, 9), Numbers());
}

// Where each export name is written; the file names of 216 and 217 carry yesterday's date.
TEST_F(AlarmFunctionsTest, HistoryExportNamesAndWhereTheFilesGo)
{
    // Gives the alarm history something to export, so the separator can be looked for in the file.
    Set(1, true);
    struct Case
    {
        std::uint16_t id;
        std::string name;
        bool fromTag;
        std::string path;
        char separator;
    };
    // 206 and 207 keep the given extension and separate with tabs; 214 to 217 put .CSV in its
    // place, or add it, and separate with semicolons. A leading backslash still ends up in the
    // export directory, and drive D goes to the mapped folder in either spelling.
    const Case cases[] = {
        {214, "my.dir/file", false, ExportDirectory() + "my.dir/file.CSV", ';'},
        {214, "report.txt", false, ExportDirectory() + "report.CSV", ';'},
        {206, "\\hist.txt", false, ExportDirectory() + "hist.txt", '\t'},
        {207, "system.txt", false, ExportDirectory() + "system.txt", '\t'},
        {215, "tagged.txt", true, ExportDirectory() + "tagged.CSV", ';'},
        {216, "d:\\logs\\alarms.txt", false, m_Paths.DriveD() + "logs/alarms_20240502.CSV", ';'},
        {217, "D:/logs/plc", true, m_Paths.DriveD() + "logs/plc_20240502.CSV", ';'},
    };
    for (const Case& c : cases) {
        Param first = Param::FromNumberAndText(0, c.name);
        if (c.fromTag) {
            SetName(c.name);
            // The text is a decoy: if the function used it, the file would not appear under the
            // tag's name.
            first = Param::FromNumberAndText(NameTag, "ignored");
        }
        EXPECT_TRUE(Run(c.id, first)) << c.name;
        // Each case has its own path, so a file found here can't come from an earlier case.
        EXPECT_FALSE(std::filesystem::exists(c.path)) << "written in the command phase";
        RunCommands();
        ASSERT_TRUE(std::filesystem::exists(c.path)) << c.id << " " << c.name;
        const std::string content = EventLogTest::ReadBytes(c.path);
        // The separator isn't expected in 207, 216 and 217: the one alarm set here came today and
        // is no system message, so those files may hold no line with it.
        if (c.id != 207 && c.id < 216) {
            EXPECT_NE(std::string::npos, content.find(c.separator)) << c.path << ": " << content;
        }
    }
    EXPECT_EQ(std::vector<std::string>{}, Texts());
}

TEST_F(AlarmFunctionsTest, ExportSettingsPerId)
{
    // Calls the function object directly with a recording export, which shows the exact arguments
    // that the file tests above can't see.
    Halyard::Test::RecordingHistoryExport alarms;
    SF::SaveHistoryInFile save{&alarms, ExportDirectory()};
    SF::SpecialFunctions::Completion none;
    SetName("plc.txt");
    // Yesterday at this time, 2 May 2024 10:00:00, as a timestamp.
    const std::uint32_t yesterday = (((2024 - 1997) * 12 + 4) * 31 + 1) * 86400 + 10 * 3600;
    using Export = Halyard::Test::RecordingHistoryExport::Export;
    struct Case
    {
        std::uint16_t id;
        Export expected;
    };
    // The first field is true for 207 and 211 alone. The last one is 0 except for 216 and 217,
    // which limit the export to yesterday.
    const Case cases[] = {
        {206, {false, "a", '\t', 0}},
        {207, {true, "a", '\t', 0}},
        {210, {false, "plc.txt", '\t', 0}},
        {211, {true, "plc.txt", '\t', 0}},
        {214, {false, "a.CSV", ';', 0}},
        {215, {false, "plc.CSV", ';', 0}},
        {216, {false, "a_20240502.CSV", ';', yesterday}},
        {217, {false, "plc_20240502.CSV", ';', yesterday}},
    };
    for (const Case& c : cases) {
        // The recorder collects across calls, so it is emptied to let the check for exactly one
        // export hold.
        alarms.exports.clear();
        // Carries both a tag number and a text, so the expected name shows which of them an id
        // uses: "a" for 206, 207, 214 and 216, the tag's "plc" for 210, 211, 215 and 217.
        const Param first = Param::FromNumberAndText(NameTag, "a");
        EXPECT_TRUE(save(c.id, first, {}, 0xFFFF, Caller::Screen, none)) << c.id;
        EXPECT_TRUE(alarms.exports.empty()) << "exported in the command phase";
        RunCommands();
        ASSERT_EQ(1u, alarms.exports.size()) << c.id;
        EXPECT_EQ(c.expected, alarms.exports[0]) << c.id << " " << alarms.exports[0].name;
    }
    // A Windows-form name keeps its drive for the service to map.
    alarms.exports.clear();
    save(216, Param::FromNumberAndText(0, "d:\\logs\\alarms.txt"), {}, 0xFFFF, Caller::Screen,
         none);
    RunCommands();
    ASSERT_EQ(1u, alarms.exports.size());
    EXPECT_EQ("d:\\logs\\alarms_20240502.CSV", alarms.exports[0].name);
}

TEST_F(AlarmFunctionsTest, TheExportOfYesterdayHoldsOnlyYesterdaysAlarms)
{
    // The clock has to be set before each alarm, because the alarm takes its time from it. Alarm 1
    // falls on 2 May, alarm 3 on 3 May, the day of the export.
    SetTime(2024, 5, 2, 9, 0, 0);
    Set(1, true);
    SetTime(2024, 5, 3, 10, 0, 0);
    Set(3, true);
    EXPECT_TRUE(Run(216, Param::FromNumberAndText(0, "day.csv")));
    RunCommands();
    // The name has yesterday's date too, and "day.csv" loses its own extension: day_20240502.CSV.
    const std::string content = EventLogTest::ReadBytes(ExportDirectory() + "day_20240502.CSV");
    EXPECT_NE(std::string::npos, content.find(";02.05.2024;09:00:00;text 1")) << content;
    EXPECT_EQ(std::string::npos, content.find("text 3")) << content;
}

TEST_F(AlarmFunctionsTest, RefusedExportNamesWriteNothing)
{
    SF::SaveHistoryInFile save{m_Runtime.GetAlarmSink(), ExportDirectory()};
    SF::SpecialFunctions::Completion none;
    struct Case
    {
        std::uint16_t id;
        Param first;
        int message;
    };
    // Message 22 is for a name that was read but refused: one that climbs out of its directory, an
    // unknown network host or an empty name. Message 11 is for a tag that gives no name, because
    // it is a number or, as 999, doesn't exist.
    const Case cases[] = {
        {214, Param::FromNumberAndText(0, "../../escape"), 22},
        {206, Param::FromNumberAndText(0, "/../outside.txt"), 22},
        {216, Param::FromNumberAndText(0, "d:\\..\\..\\up.txt"), 22},
        {206, Param::FromNumberAndText(0, "\\\\nohost\\none\\x.txt"), 22},
        {206, Param::FromNumberAndText(0, ""), 22},
        {210, Param::FromNumberAndText(NumberTag, ""), 11},
        {211, Param::FromNumberAndText(999, ""), 11},
    };
    for (const Case& c : cases) {
        Mark();
        EXPECT_FALSE(save(c.id, c.first, {}, 0xFFFF, Caller::Screen, none)) << c.first.text;
        // A refused call must leave nothing in the queue; a late export would write a file or add
        // a second message.
        RunCommands();
        EXPECT_EQ(std::vector<int>{c.message}, Numbers()) << c.first.text;
    }
    // Called on the spot, so that the mark, the refused call and the reading of its message stay
    // together.
    const auto texts = [&] {
        Mark();
        save(210, Param::FromNumberAndText(NumberTag, ""), {}, 0xFFFF, Caller::Screen, none);
        return Texts();
    }();
    EXPECT_EQ(std::vector<std::string>{"Can't create or write to file '<Invalid file name or "
                                       "path>' !"},
              texts);
    EXPECT_TRUE(std::filesystem::is_empty(ExportDirectory() + "my.dir"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("escape.CSV")));
    // "/../outside.txt" taken from the export directory would land here, one level above it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("outside.txt")));
}

TEST_F(AlarmFunctionsTest, ScreenshotNamesFromTheTagAndTheClock)
{
    struct Case
    {
        std::string text;
        std::string file;
    };
    // The whole name becomes lower case, backslashes become slashes, and .bmp is added unless it
    // is there in any case: "Shot.png" turns into shot.png.bmp. An empty file marks the drive D
    // case, whose path depends on the mapper and is built in the loop.
    const Case cases[] = {{"Shot.BMP", "shot.bmp"},
                          {"Shot", "shot.bmp"},
                          {"Shot.png", "shot.png.bmp"},
                          {"my.dir\\Pic", "my.dir/pic.bmp"},
                          {"d:\\logs\\X.bmp", ""}};
    for (const Case& c : cases) {
        SetName(c.text);
        // The front screen notes each path it is asked for; emptying the list leaves just this
        // case's path. No RunCommands is needed, as the picture is taken within the call.
        m_Front.shots.clear();
        EXPECT_TRUE(Run(212, Param::FromNumberAndText(NameTag, "")));
        const std::string expected =
            c.file.empty() ? m_Paths.DriveD() + "logs/x.bmp" : ExportDirectory() + c.file;
        EXPECT_EQ(std::vector<std::string>{expected}, m_Front.shots) << c.text;
    }
    m_Front.shots.clear();
    // 255 needs no tag and names the file after the clock. This name keeps its capital S.
    EXPECT_TRUE(Run(255));
    EXPECT_EQ(std::vector<std::string>{ExportDirectory() + "Screenshot_03.05.2024_10.00.00.bmp"},
              m_Front.shots);
    EXPECT_EQ(std::vector<std::string>{}, Texts());
}

TEST_F(AlarmFunctionsTest, ScreenshotRefusals)
{
    SF::SaveAsBMP shot{&m_Front, ExportDirectory()};
    SF::SpecialFunctions::Completion none;
    const Param byTag = Param::FromNumberAndText(NameTag, "");
    struct Case
    {
        std::string text;
        std::uint32_t tag;
        std::string message;
    };
    // A missing tag is treated like an empty name. The refused paths appear in the message with
    // .bmp already added, so the extension is put on before the path is checked.
    const Case cases[] = {
        {"", NameTag, "Cannot store BMP, because filename is empty"},
        {"x", 999, "Cannot store BMP, because filename is empty"},
        {"../../up", NameTag, "Protected or invalid path defined (../../up.bmp) !"},
        {"\\\\nohost\\x\\y", NameTag, "Protected or invalid path defined (\\\\nohost\\x\\y.bmp) !"},
    };
    for (const Case& c : cases) {
        SetName(c.text);
        Mark();
        EXPECT_FALSE(
            shot(212, Param::FromNumberAndText(c.tag, ""), {}, 0xFFFF, Caller::Screen, none))
            << c.text;
        EXPECT_EQ(std::vector<std::string>{c.message}, Texts()) << c.text;
    }
    // With a good name but nothing shown, the call fails too.
    m_Front.shown = false;
    SetName("fine");
    EXPECT_FALSE(shot(212, byTag, {}, 0xFFFF, Caller::Screen, none));
    m_Front.shown = true;
    // Has to stand before the next step: up to here no refusal has reached the front screen, while
    // the failing capture below does leave a path.
    EXPECT_TRUE(m_Front.shots.empty());
    // The front screen is now asked and reports a failure, which the function must pass on.
    m_Front.captures = false;
    EXPECT_FALSE(shot(212, byTag, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_EQ(std::vector<std::string>{ExportDirectory() + "fine.bmp"}, m_Front.shots);
}

TEST_F(AlarmFunctionsTest, AScreenshotNeedsEightBytesAPixelOnDiskAndHalfOfThatInMemory)
{
    std::vector<std::pair<std::string, std::uint64_t>> checked;
    bool diskFree = true;
    std::uint64_t memory = 0;
    // Both functions refer to the locals above, so each case can change the answers without
    // building a new shot.
    SF::ScreenshotResources resources{[&](const std::string& path, std::uint64_t bytes) {
                                          checked.emplace_back(path, bytes);
                                          return diskFree;
                                      },
                                      [&] { return memory; }};
    SF::SaveAsBMP shot{&m_Front, ExportDirectory(), resources};
    SF::SpecialFunctions::Completion none;
    struct Case
    {
        std::uint32_t width, height;
        bool diskFree;
        std::uint64_t memory;
        std::uint64_t disk;
        bool taken;
    };
    // 800 x 600 pixels are 480000: eight bytes each make 3840000 on disk. Half of that, 1920000,
    // plus a reserve of 524288 makes 2444288 in memory. The pairs lie exactly on this limit and
    // one byte below it.
    const Case cases[] = {
        {800, 600, true, 2'444'288, 3'840'000, true},
        {800, 600, true, 2'444'287, 3'840'000, false},
        {800, 600, false, 1ull << 40, 3'840'000, false},
        // Beyond 32 bits: 9.6 GB on disk, 4.8 GB and the reserve in memory.
        {40'000, 30'000, true, 4'800'524'288, 9'600'000'000, true},
        {40'000, 30'000, true, 4'800'524'287, 9'600'000'000, false},
    };
    for (const Case& c : cases) {
        m_Front.width = c.width;
        m_Front.height = c.height;
        diskFree = c.diskFree;
        memory = c.memory;
        checked.clear();
        m_Front.shots.clear();
        Mark();
        EXPECT_EQ(c.taken, shot(255, {}, {}, 0xFFFF, Caller::Screen, none)) << c.memory;
        // The disk is asked once in each case, also when memory then turns out too short, and with
        // the full path of the picture.
        ASSERT_EQ(1u, checked.size());
        EXPECT_EQ(c.disk, checked[0].second);
        EXPECT_EQ(ExportDirectory() + "Screenshot_03.05.2024_10.00.00.bmp", checked[0].first);
        EXPECT_EQ(c.taken ? 1u : 0u, m_Front.shots.size());
        // Only a lack of memory is reported in this text. When the disk has no room, the call
        // fails and no message is expected from it.
        const bool memoryShort = c.diskFree && !c.taken;
        EXPECT_EQ(memoryShort ? std::vector<std::string>{"Cannot create snapshot: Not enough "
                                                         "memory available"}
                              : std::vector<std::string>{},
                  Texts());
    }
}

TEST_F(AlarmFunctionsTest, TheMachinesAvailableMemoryDecides)
{
    // 2,444,288 bytes are 2387 kB: just enough for 800 x 600; one kB less is not.
    Memory::Sources sources;
    // The available memory must be the smallest limit for the test to work: the control group
    // paths don't exist, and the address space of 1 TiB is far above the need.
    sources.memInfo = m_Dir.File("meminfo");
    sources.processStatus = m_Dir.File("status");
    sources.processCgroup = m_Dir.File("no-cgroup");
    sources.cgroupRoot = m_Dir.File("no-cgroup-root");
    sources.addressSpaceBytes = 1ull << 40;
    std::ofstream(sources.processStatus) << "VmSize:\t   1000 kB\nVmRSS:\t  500 kB\n";
    // The sources are global. The loop uses EXPECT and no ASSERT, so that the reset at the end is
    // reached even after a failure and later tests see the real machine again.
    Memory::SetSources(sources);
    for (const int kilobytes : {2387, 2386}) {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // 255 reads it. 2386 kB are 2443264 bytes, 1024 below the need.
        std::ofstream(sources.memInfo, std::ios::trunc)
            << "MemTotal:       8000000 kB\nMemAvailable:   " << kilobytes << " kB\n";
        m_Front.shots.clear();
        Mark();
        // Goes through the registered function, so the machine's memory figures are used and not
        // answers made up by the test.
        EXPECT_EQ(kilobytes == 2387, Run(255) && !m_Front.shots.empty()) << kilobytes;
        EXPECT_EQ(kilobytes == 2387 ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Cannot create snapshot: Not "
                                                               "enough memory available"},
                  Texts());
    }
    Memory::SetSources(Memory::Sources{});
}

class AlarmFunctionsWithoutExportDirectoryTest : public AlarmFunctionsTest
{
protected:
    // Passing false leaves the export directory unset; the rest of the setup is the same.
    AlarmFunctionsWithoutExportDirectoryTest() : AlarmFunctionsTest(false) {}
};

TEST_F(AlarmFunctionsWithoutExportDirectoryTest, FilesGoToTheDataDirectory)
{
    Set(1, true);
    // The name has no folder of its own, so the path shows the directory that is used in place of
    // the export directory.
    EXPECT_TRUE(Run(214, Param::FromNumberAndText(0, "alarms")));
    RunCommands();
    EXPECT_TRUE(std::filesystem::exists(m_Runtime.GetDataDirectory() + "alarms.CSV"))
        << m_Runtime.GetDataDirectory();
    // Screenshots must fall back to the same directory as the exports, again without waiting for
    // the command phase.
    EXPECT_TRUE(Run(255));
    ASSERT_EQ(1u, m_Front.shots.size());
    EXPECT_EQ(m_Runtime.GetDataDirectory() + "Screenshot_03.05.2024_10.00.00.bmp",
              m_Front.shots[0]);
}

} // namespace
