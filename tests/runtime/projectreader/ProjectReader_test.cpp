/*
 * Runs whole project files through the reader and checks what reaches the runtime, the value pool
 * and the recorded services. A test builds the file from a JSON description, may append binary
 * tables or damage bytes at known header offsets, writes it to a temporary folder and reads it
 * into a RuntimeImpl with fake services. The damage shows which sections end the read and which
 * only leave a message. Other tests start a project twice to see stored state come back, or hand
 * tag definitions straight to the sink without a file.
 */
#include "runtime/project/ProjectFixture.h"

#include <ProjectWriter.h>

#include <app/ConfigurationAbs.h>
#include <app/RuntimeImpl.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <project/ScreenInfoTable.h>
#include <tags/AlarmValue.h>
#include <tags/FormatTable.h>
#include <tags/NumericValue.h>

#include <support/FakeConfiguration.h>
#include <support/FakeLoadServices.h>
#include <support/ReadProject.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <services/DateTime.h>
#include <services/DateTimeServices.h>
#include <services/RuntimeExceptions.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <ctime>
#include <filesystem>
#include <map>

namespace {

using Halyard::Test::FakeLoadServices;

// Summer time and 12-hour clock as the date/time services write them.
class RecordingSystemValues final : public Tiller::Utility::SystemValuesAbs
{
public:
    // The object installs itself as the process-wide source of system values. The destructor sets
    // null instead of restoring an earlier source, so the lifetimes of two such objects must not
    // overlap.
    RecordingSystemValues() { Tiller::Utility::SetSystemValues(this); }
    ~RecordingSystemValues() override { Tiller::Utility::SetSystemValues(nullptr); }

    bool Read(uint32_t id, int& value) override
    {
        // An id that was not written reads as 0 and still reports success, so a reader cannot tell
        // it from a stored 0.
        const auto found = written.find(id);
        value = found == written.end() ? 0 : found->second;
        return true;
    }
    bool Write(uint32_t id, int value) override
    {
        written[id] = value;
        return true;
    }
    uintptr_t AddObserver(uint32_t, ChangeHandler) override { return 0; }
    void RemoveObserver(uint32_t, uintptr_t) override {}

    std::map<uint32_t, int> written;
};

// A tag's id is its position in the list, 0 to 10, and limits refer to tags by that number. Tag 0
// has limitFlags 16, which turns its maximum 6 into a reference to tag 6, whose initial value is
// 40. Inserting a tag anywhere but at the end shifts such references and the ids that the tests
// look up.
const char* const PlantDescription = R"({
    "header": {"BuildCount": "7", "DisplayWidth": "800", "DisplayHeight": "480",
               "DefaultAlarmPriority": "3", "DefaultLanguage": "2", "DataDirectoryTextId": "5",
               "ProjectText216": "6", "CommunicationCount": "1"},
    "projectName": "Demo.prj",
    "texts": {
        "project": [{"id": "6", "text": "Press line"}, {"id": "7", "text": "initial"},
                    {"id": "8", "text": "Motor"}, {"id": "9", "text": "Speed"}],
        "images": [{"id": "0", "text": "logo.png"}],
        "videos": [{"id": "2", "text": "intro.avi"}]
    },
    "tagNameTable": [{"element": "0", "textId": "8"}, {"element": "3", "textId": "9", "parent": "0"}],
    "screenFiles": [{"id": "1", "name": "Main.scr", "links": "2", "linkOffset": "64"}],
    "tags": [
        {"type": "int16", "flags": "7", "help": "12", "nameIndex": "1", "limitFlags": "16",
         "initial": "-5", "maximum": "6", "highLimit": "90", "lowLimit": "-90", "minimum": "-100"},
        {"type": "uint8", "limitFlags": "1", "initial": "200", "maximum": "10", "minimum": "5"},
        {"type": "float", "flags": "2", "initial": "1.5", "maximum": "2.5", "minimum": "-0.125"},
        {"type": "alarm", "alarmNumber": "9", "startupRead": "4", "alarmFlags": "5", "alarmCode": "7"},
        {"type": "string", "termination": "2", "encoding": "0", "bufferSize": "20", "textId": "7"},
        {"type": "duration"},
        {"type": "int16", "initial": "40"},
        {"type": "systemBool", "systemId": "112"},
        {"type": "internalDouble"},
        {"type": "bool", "initial": "1"},
        {"type": "alarm"}
    ]
})";

// The test framework makes a new fixture object for each test, so folder, drive mapping and
// recorder belong to one test. Reads within a test share them, which lets a second start find the
// files of the first; m_Messages likewise collects over the starts.
class ProjectReaderTest : public ::testing::Test
{
protected:
    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }
    std::string DataDir() const { return m_Drives.DriveC() + "data/"; }
    std::string GfxPath() const { return ProjectDir() + "appl/Local@Local.gfx"; }

    // The description with the data directory in this test's folder.
    PrjTools::Description Plant(const char* json = PlantDescription) const
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(json);
        // Text 5 is the one the header's DataDirectoryTextId names. The drive mapping places
        // C:\data in DataDir(), so the read creates its folder there and not on a real drive.
        description.texts["project"].push_back({5, "C:\\data"});
        return description;
    }

    void Write(const PrjTools::Description& description)
    {
        std::string error;
        // A fatal assertion leaves only the function it stands in. If writing fails, the test is
        // marked as failed but the calling test body goes on with its next line.
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
    }

    void WriteBytes(std::vector<uint8_t> bytes)
    {
        // The parameter is a copy, so this adjustment changes what is written and not the caller's
        // vector.
        Halyard::Test::FixSize(bytes);
        Halyard::Test::WriteBytes(GfxPath(), bytes);
    }

    // What the start-up does: open the file, then read it into a runtime.
    bool Read(RuntimeImpl& runtime, FakeLoadServices& services, const std::string& group = "Local")
    {
        return Halyard::Test::ReadProject(ProjectDir(), runtime, services, group);
    }

    std::vector<std::string> MessageTexts() const { return m_Messages.Texts(); }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::ScopedPathMapper m_Drives;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

// Reaches the limit getters, which need the concrete numeric type. A null value or one of another
// type throws, which the framework reports as a failure of this test, instead of handing out a
// reference to nothing.
template <typename T> Tag::NumericValue<T>& Numeric(Tag::Value* value)
{
    auto* typed = dynamic_cast<Tag::NumericValue<T>*>(value);
    if (typed == nullptr) {
        throw std::runtime_error("not a value of the expected type");
    }
    return *typed;
}

TEST_F(ProjectReaderTest, ReadsPrjgenProjectIntoRuntimeAndValuePool)
{
    Write(Plant());
    // Ten bytes of language text beside the project file. They have to turn up in GetApplSize
    // below, which is expected to be the size of Local.gfx plus 10.
    Halyard::Test::WriteBytes(ProjectDir() + "appl/lang/Texts_01.xml",
                              std::vector<uint8_t>(10, 'x'));
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    ASSERT_TRUE(Read(runtime, services));
    EXPECT_TRUE(m_Messages.All().empty()) << ::testing::PrintToString(MessageTexts());

    // The load's steps and the neighbours in their order.
    const std::vector<std::string> calls = {"attach users",
                                            "splash Deserializing project...",
                                            "system messages 1",
                                            "configuration Demo",
                                            "log server",
                                            "communications",
                                            "tags",
                                            "touch setting 0 0",
                                            "parameter lists",
                                            "recipes",
                                            "scripts",
                                            "graph blocks",
                                            "users",
                                            "touch 800x480",
                                            "graph block files"};
    // The whole list is compared, so a step that is added, dropped or moved fails here. The
    // configuration comes before the tags and gets the project name without its ending, "Demo" for
    // "Demo.prj"; the display size 800x480 comes from the header.
    EXPECT_EQ(services.calls, calls);

    // Header settings, texts and tables.
    EXPECT_EQ(runtime.GetDisplayWidth(), 800u);
    EXPECT_EQ(runtime.GetBuildCount(), 7u);
    EXPECT_EQ(runtime.GetProjectName(), "Demo.prj");
    EXPECT_EQ(runtime.GetProjectText216(), "Press line");
    EXPECT_EQ(runtime.GetProjectDirectory(), ProjectDir());
    EXPECT_EQ(runtime.GetProjectFilePath(), GfxPath());
    EXPECT_EQ(runtime.GetScreenPrefetchPath(), ProjectDir() + "appl/Local.spf");
    EXPECT_EQ(runtime.GetDataDirectory(), DataDir());
    EXPECT_TRUE(std::filesystem::is_directory(DataDir()));
    EXPECT_EQ(runtime.GetScreenFileTable().Get(1), "Main.scr");
    uint16_t links = 0;
    uint32_t linkOffset = 0;
    ASSERT_TRUE(runtime.GetScreenLinks(1, links, linkOffset));
    EXPECT_EQ(links, 2u);
    EXPECT_EQ(linkOffset, 64u);
    EXPECT_FALSE(runtime.GetScreenLinks(2, links, linkOffset)) << "an id the table does not know";
    EXPECT_EQ(runtime.GetImageName(0), "logo.png");
    EXPECT_EQ(runtime.GetVideoName(2), "intro.avi");
    std::string name;
    // Name entry 1 has text 9, "Speed", element 3 and parent 0; the parent has text 8, "Motor".
    // The name is put together from the parent down, with the element in brackets at the end.
    EXPECT_EQ(runtime.GetTagDisplayName(name, 1, true), "Motor.Speed[3]");
    ASSERT_NE(runtime.GetConfiguration(), nullptr);
    EXPECT_EQ(runtime.GetApplSize(), std::filesystem::file_size(GfxPath()) + 10);

    // Types, initial contents and definitions.
    Tag::ValueManager& values = services.values;
    Tag::Value* limited = values.Find(0);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->GetDataType(), Tag::Value::TypeInt16);
    EXPECT_EQ(limited->AsInt32(), -5);
    // Tag 0 has flags 7 and shows all three properties. Tag 2 below has flags 2 and shows only
    // LogChanges, which ties that property to the bit of value 2.
    EXPECT_TRUE(limited->HasFlag(Tag::Value::Array));
    EXPECT_TRUE(limited->HasFlag(Tag::Value::LogChanges));
    EXPECT_TRUE(limited->HasFlag(Tag::Value::SyncWrite));
    EXPECT_EQ(limited->GetHelpId(), 12u);
    EXPECT_EQ(limited->GetNameIndex(), 1u);
    EXPECT_EQ(values.Find(1)->GetDataType(), Tag::Value::TypeUInt8);
    // The initial 200 lies above the written maximum of 10. With limitFlags 1 the written limits
    // are not used and the range is that of uint8, so 200 stays as it is.
    EXPECT_EQ(values.Find(1)->AsUInt32(), 200u);
    Tag::Value* real = values.Find(2);
    EXPECT_EQ(real->GetDataType(), Tag::Value::TypeFloat);
    EXPECT_FLOAT_EQ(real->AsFloat(), 1.5f);
    EXPECT_FALSE(real->HasFlag(Tag::Value::Array));
    EXPECT_TRUE(real->HasFlag(Tag::Value::LogChanges));
    EXPECT_FALSE(real->HasFlag(Tag::Value::SyncWrite));
    auto* alarm = dynamic_cast<Tag::AlarmValue*>(values.Find(3));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->alarmNumber, 9u);
    EXPECT_EQ(alarm->alarmCode, 7u);
    // alarmFlags 5 is binary 101: the flags 0 and 2 are set, flag 1 is not.
    EXPECT_TRUE(alarm->alarmFlag0);
    EXPECT_FALSE(alarm->alarmFlag1);
    EXPECT_TRUE(alarm->alarmFlag2);
    // The ordinal is separate from the tag id, 3 here, and from the alarm number, 9.
    EXPECT_EQ(alarm->alarmOrdinal, 0u);
    EXPECT_NE(dynamic_cast<Tag::AlarmValue*>(values.Find(10)), nullptr);
    // The tag list in tag-id order with each value's data object, and the alarm to read at
    // start.
    ASSERT_EQ(services.tagList.size(), 11u);
    EXPECT_EQ(services.tagList[3].value, alarm);
    EXPECT_EQ(services.tagList[3].data, alarm->GetData());
    EXPECT_EQ(services.tagList[3].record[4], 1u);
    // The key is the startupRead number from the description, 4, and not the tag id, which is 3.
    ASSERT_EQ(services.startupRead.count(4), 1u);
    EXPECT_EQ(services.startupRead.find(4)->second, alarm);
    EXPECT_TRUE(values.Find(4)->IsString());
    // A string's initial content comes through a text id: textId 7 is the project text "initial".
    EXPECT_EQ(values.Find(4)->ToText(), "initial");
    EXPECT_TRUE(values.Find(5)->IsDuration());
    EXPECT_EQ(values.Find(8)->GetDataType(), Tag::Value::TypeDouble);
    EXPECT_TRUE(values.Find(8)->HasFlag(Tag::Value::Internal));
    EXPECT_FALSE(values.Find(0)->HasFlag(Tag::Value::Internal));
    EXPECT_EQ(values.Find(9)->GetDataType(), Tag::Value::TypeBool);
    EXPECT_TRUE(values.Find(9)->AsBool());

    // Limits: a constant, the type's own range, and a tag defined after the limited one that
    // the limit follows.
    auto& int16 = Numeric<int16_t>(limited);
    // The 40 is the content of tag 6, not the 6 written as the maximum. Tag 6 comes after tag 0 in
    // the file, so the limit can only be bound once the later definitions have been read.
    EXPECT_EQ(int16.GetMaximum(), 40);
    // Changing tag 6 moves the maximum of tag 0 at once: the limit follows the other value and is
    // not a number copied at load time.
    ASSERT_TRUE(values.Find(6)->Set(int16_t{55}));
    EXPECT_EQ(int16.GetMaximum(), 55);
    EXPECT_EQ(int16.GetHighLimit(), 90);
    EXPECT_EQ(int16.GetLowLimit(), -90);
    EXPECT_EQ(int16.GetMinimum(), -100);
    // The written limits were 10 and 5; limitFlags 1 gives the full range 0 to 255 instead.
    EXPECT_EQ(Numeric<uint8_t>(values.Find(1)).GetMaximum(), 255);
    EXPECT_EQ(Numeric<uint8_t>(values.Find(1)).GetMinimum(), 0);
    EXPECT_FLOAT_EQ(Numeric<float>(real).GetMaximum(), 2.5f);
    EXPECT_FLOAT_EQ(Numeric<float>(real).GetMinimum(), -0.125f);

    // The type statistics, the project's system value and the ones created for the runtime.
    EXPECT_EQ(runtime.GetStatusTotal(), 11u);
    // The counts are kept by type code. Code 1 stands for the alarms, tags 3 and 10, of which 3 is
    // the first; code 5 stands for the int16 tags 0 and 6.
    EXPECT_EQ(runtime.GetStatusCount(1), 2u);
    EXPECT_EQ(runtime.GetFirstOfStatus(1), 3u);
    EXPECT_EQ(runtime.GetStatusCount(5), 2u);
    EXPECT_EQ(runtime.GetSystemValue(112), values.Find(7));
    // The first entry is the project's own tag 7, made while the tags are read. The rest are made
    // for the runtime afterwards, and 112 is not made a second time because the project has
    // already supplied it.
    const std::vector<std::string> created = {"bool 112", "uint32 137", "uint32 132", "text 136",
                                              "bool 113", "bool 114",   "bool 115",   "bool 116",
                                              "bool 117", "bool 118",   "bool 119"};
    EXPECT_EQ(services.systemValues->calls, created);
    EXPECT_EQ(runtime.GetSystemValue(136)->ToText(), "system 136");
    EXPECT_EQ(runtime.GetSystemValue(137)->AsUInt32(), 137u);
}

TEST_F(ProjectReaderTest, StoresTheFileTimeAsLocalTime)
{
    Write(Plant());
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    // A negative value lets mktime decide whether summer time applies on that date. The test
    // writes and expects local time, so it does not depend on the time zone of the machine.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    std::filesystem::last_write_time(
        GfxPath(), std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    ASSERT_TRUE(Read(runtime, services));
    const Tiller::Utility::DateTime* time = runtime.GetProjectFileTime();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetYear(), 2021);
    // std::tm counts months from 0, so tm_mon 2 is March, while DateTime counts from 1 and gives
    // 3.
    EXPECT_EQ(time->GetMonth(), 3);
    EXPECT_EQ(time->GetDay(), 4);
    EXPECT_EQ(time->GetHour(), 5);
    EXPECT_EQ(time->GetMinute(), 6);
    EXPECT_EQ(time->GetSecond(), 7);
}

// The operator state of the configuration comes back on the next start of the same project; the
// alarm priority of a state that belongs to another build is the project's default.
struct StoredStateCase
{
    const char* name;
    // When set, a first start changes the operator state before the start that is checked.
    bool earlierRun;
    // The build count of the checked start. The first start uses the 7 from the description, so 7
    // means the same build and 8 another one.
    uint32_t buildCount;
    uint8_t changed;
    uint32_t language;
    uint32_t alarmPriority;
    uint32_t frame;
    uint32_t userLogger;
    // Expected for summer time and for the 12-hour clock alike, since the first start switches
    // both on together.
    int summerTime;
};

// The framework finds this overload through the argument's namespace and prints the name in
// failure output instead of the raw bytes of the struct.
void PrintTo(const StoredStateCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoredStateTest : public ProjectReaderTest,
                        public ::testing::WithParamInterface<StoredStateCase>
{
};

TEST_P(StoredStateTest, AppliesTheStoredOperatorState)
{
    const StoredStateCase& c = GetParam();
    // Must exist before the first read, since it receives the clock settings of both starts.
    RecordingSystemValues clock;
    // The block ends the life of the first runtime before the project is written again, as a real
    // restart would. The new values differ from the defaults, for example language 4 instead of 2,
    // so a restored value cannot be mistaken for a default.
    if (c.earlierRun) {
        Write(Plant());
        RuntimeImpl first(false, false, false, false);
        FakeLoadServices services;
        ASSERT_TRUE(Read(first, services));
        ConfigurationAbs& configuration = *first.GetConfiguration();
        configuration.SetLanguage(4);
        configuration.SetAlarmPriority(false);
        configuration.SetWindowFrameVisible(false);
        configuration.SetUserLoggerActive(false);
        configuration.SetSummerTime(true);
        configuration.Set12HourClock(true);
    }
    PrjTools::Description description = Plant();
    description.header["BuildCount"] = c.buildCount;
    Write(description);
    // Drops what the setters of the first start wrote. Without this the expected 1 could come from
    // that start and would not prove that the second one applied the stored state.
    clock.written.clear();
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    ASSERT_TRUE(Read(runtime, services));

    EXPECT_EQ(runtime.IsProjectChanged(), c.changed);
    EXPECT_EQ(runtime.GetLanguageValue()->AsUInt32(), c.language);
    EXPECT_EQ(runtime.GetAlarmPriorityValue()->AsUInt32(), c.alarmPriority);
    EXPECT_EQ(runtime.GetWindowFrameVisibleValue()->AsUInt32(), c.frame);
    EXPECT_EQ(runtime.GetUserLoggerActiveValue()->AsUInt32(), c.userLogger);
    // The index operator yields 0 for an id that was not written, so an expected 0 is met both by
    // a written 0 and by no write.
    EXPECT_EQ(clock.written[Tiller::Utility::DateTime::SummerTimeValueId], c.summerTime);
    EXPECT_EQ(clock.written[Tiller::Utility::DateTime::TwelveHourValueId], c.summerTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredStateTest,
                         ::testing::Values(
                             // Header defaults: language 2, alarm priority 3.
                             StoredStateCase{"Absent", false, 7, 1, 2, 3, 1, 1, 0},
                             StoredStateCase{"PresentForThisBuild", true, 7, 0, 4, 0, 0, 0, 1},
                             StoredStateCase{"PresentForAnotherBuild", true, 8, 1, 2, 3, 1, 1, 0}),
                         [](const ::testing::TestParamInfo<StoredStateCase>& info) {
                             // The framework accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(info.param.name);
                         });

// Damaged projects end the read with false (the start ends with exit code 2) after the loader's
// message; nothing crashes and nothing is read past the end of the file.
struct DamageCase
{
    const char* name;
    const char* json;
    // Changes the finished file bytes. It is empty where the description already carries the
    // defect, such as type code 9 or a limit on tag 1000.
    std::function<void(std::vector<uint8_t>&)> damage;
    // A part of the last message's text, not the whole of it.
    const char* message;
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedProjectTest : public ProjectReaderTest,
                           public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedProjectTest, FailsTheReadWithTheLoadersMessage)
{
    const DamageCase& c = GetParam();
    std::vector<uint8_t> bytes = PrjTools::BuildProjectFile(Plant(c.json));
    if (c.damage) {
        c.damage(bytes);
    }
    // The bytes are damaged before this call, so the size adjustment in WriteBytes sees the
    // damaged length. That matters for the case that cuts the file.
    WriteBytes(bytes);
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    EXPECT_FALSE(Read(runtime, services));
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_FALSE(texts.empty());
    // Only the last message is compared, so earlier ones do not disturb the case.
    EXPECT_NE(texts.back().find(c.message), std::string::npos) << texts.back();
    // The read stops at the damaged section.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "users"), 0);
}

const char* const TwoTags =
    R"({"projectName": "Demo.prj", "header": {"DataDirectoryTextId": "5"},
    "tagNameTable": [{"element": "0", "textId": "8"}],
    "screenFiles": [{"id": "1", "name": "Main.scr"}],
    "tags": [{"type": "int32", "initial": "1"}, {"type": "bool"}]})";

// The header keeps the file positions of the sections, so a damage function adds a distance within
// the section to the value returned here. For that it has to read the position before it changes
// or cuts the bytes holding it.
uint32_t Header(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    return Halyard::Test::GetU32(bytes, offset);
}

// The numbers aim at the bounds checks. 0x10000000 is the 268435456 in the expected message, and
// multiplied by a record size of 16 it would already reach 2^32. In the encoding case 15 << 2 is
// 60, which leaves the two lowest bits of the byte at 0. The limit case has a single tag, so its
// minimum 1000, taken as a tag id because of limitFlags 2, finds no bucket.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedProjectTest,
    ::testing::Values(
        DamageCase{"TruncatedTagSection", TwoTags,
                   [](std::vector<uint8_t>& bytes) {
                       // The project name follows the tags; cut into the second record.
                       bytes.resize(Header(bytes, 240) + 20 + 24 + 10);
                   },
                   "Wrong file structure (tag definitions"},
        DamageCase{
            "HugeTagCount", TwoTags,
            [](std::vector<uint8_t>& bytes) { Halyard::Test::PutU32(bytes, 236, 0x10000000); },
            "Wrong file structure (tag definitions: 268435456 records do not fit"},
        DamageCase{
            "UnknownTypeCode",
            R"({"projectName": "Demo.prj", "header": {"DataDirectoryTextId": "5"}, "tags": [{"code": "9"}, {"type": "bool"}]})",
            nullptr, "Wrong file structure (tag definitions: record 0"},
        DamageCase{
            "InvalidStringEncoding",
            R"({"projectName": "Demo.prj", "header": {"DataDirectoryTextId": "5"}, "tags": [{"type": "string"}]})",
            [](std::vector<uint8_t>& bytes) { bytes.at(Header(bytes, 240) + 20) = 15 << 2; },
            "TagDefinitionContainerDeserializer::DeserializeString() internal error!"},
        DamageCase{"LimitOutsideTheProjectsTags",
                   R"({"projectName": "Demo.prj", "header": {"DataDirectoryTextId": "5"},
                       "tags": [{"type": "int16", "limitFlags": "2", "minimum": "1000"}]})",
                   nullptr, "Cannot find bucket for tagID=1000"},
        DamageCase{"HugeTagNameCount", TwoTags,
                   [](std::vector<uint8_t>& bytes) { Halyard::Test::PutU16(bytes, 516, 0xFFFF); },
                   "Wrong file structure (tag-name table)"},
        DamageCase{"ScreenFileNameOutsideTheFile", TwoTags,
                   [](std::vector<uint8_t>& bytes) {
                       // The second field of the first screen entry becomes 0xFFFFFF00. Adding 256
                       // or more to it wraps past 2^32, so a check on a 32-bit sum could take it
                       // for a position inside the file.
                       Halyard::Test::PutU32(bytes, Header(bytes, 520) + 4, 0xFFFFFF00);
                   },
                   "Wrong file structure (screen files)"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectReaderTest, ConfigurationThatCannotBeMadeOrLoadedFailsTheRead)
{
    Write(Plant());
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "not loaded" : "not made");
        RuntimeImpl runtime(false, false, false, false);
        FakeLoadServices services;
        // The function runs inside Read and captures the loop variable by reference; both live
        // until the end of the round. The first round gives no object at all, the second a real
        // Configuration whose load fails.
        services.makeConfiguration = [&](Runtime& target,
                                         const std::string&) -> std::shared_ptr<ConfigurationAbs> {
            if (!made) {
                return nullptr;
            }
            // An unknown key in Halyard.ini makes the load fail.
            Halyard::Test::WriteBytes(ProjectDir() + "appl/Halyard.ini",
                                      {'[', 'N', 'o', ']', '\n', 'K', '=', '1', '\n'});
            return std::make_shared<Configuration>(target.GetServiceView());
        };
        EXPECT_FALSE(Read(runtime, services));
        // Both failures must look the same from outside: no configuration is left in the runtime,
        // and since the tags are read after it, the pool has no value 0.
        EXPECT_EQ(runtime.GetConfiguration(), nullptr);
        EXPECT_EQ(services.values.Find(0), nullptr);
        // Takes the bad settings file away again. In the first round there is none, and remove
        // then just returns false.
        std::filesystem::remove(ProjectDir() + "appl/Halyard.ini");
    }
}

TEST_F(ProjectReaderTest, GroupNameThatIsNoSafeFileNameEndsTheStart)
{
    Write(Plant());
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    // This ends differently from damaged data: the read throws instead of returning false. The
    // group name becomes part of file names such as appl/Local.spf, and "../Local" would lead out
    // of that folder, so no prefetch path may be set.
    EXPECT_THROW(Read(runtime, services, "../Local"), ShutDownError);
    EXPECT_EQ(runtime.GetScreenPrefetchPath(), "");
    ASSERT_FALSE(m_Messages.All().empty());
    EXPECT_EQ(m_Messages.All().back().action, SystemMessage::Action::ShutDown);
}

} // namespace

namespace {

// Limits that name tags: definitions handed to the sink as the reader hands them.
class TagModelSinkTest : public ::testing::Test
{
protected:
    // Despite the name the type follows typeCode: the tests pass 5 for int16 and 10 for float.
    // Only the minimum is filled in; fields not set here keep the defaults of TagDefinition.
    static Tag::TagDefinition Numeric16(uint32_t id, uint8_t typeCode, uint8_t limitFlags,
                                        uint32_t minimum)
    {
        Tag::TagDefinition definition;
        definition.id = id;
        definition.typeCode = typeCode;
        definition.type = Tag::FindTagType(typeCode);
        definition.numeric.limitFlags = limitFlags;
        definition.numeric.minimum = minimum;
        return definition;
    }

    // Counts the type before adding the definition. Limits are left out on purpose of this step: a
    // test calls BindLimits only after its definitions are added, because a limit may name a later
    // tag.
    void Add(const Tag::TagDefinition& definition)
    {
        m_Sink.CountType(definition.typeCode, definition.id);
        m_Sink.AddDefinition(definition);
    }

    RuntimeImpl m_Runtime{false, false, false, false};
    Tag::ValueManagerImpl m_Values;
    Halyard::Test::FakeSystemValueCreator m_Creator;
    // Built from the three members above, so it has to stay declared after them; members are
    // constructed in the order of declaration and destroyed in reverse.
    Tag::TagModelSink m_Sink{m_Values, m_Runtime, &m_Creator};
};

TEST_F(TagModelSinkTest, LimitOnATagWithoutValueMakesOneSharedValueOfTheLimitsType)
{
    // Makes room for the ids 0 to 3. Id 3 needs its place although no definition uses it, because
    // the limits refer to it.
    m_Sink.InsertBucket(4);
    const Tag::TagDefinition first = Numeric16(0, 5, Tag::LimitMinimumIsTag, 3);
    const Tag::TagDefinition second = Numeric16(1, 5, Tag::LimitMinimumIsTag, 3);
    Add(first);
    Add(second);
    m_Sink.BindLimits(first);
    m_Sink.BindLimits(second);

    // The first BindLimits finds no value 3 and makes one with the type of the limited tag, int16.
    // The second call finds that value and uses it too, which is why setting it once to -7 changes
    // both minimums.
    Tag::Value* made = m_Values.Find(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataType(), Tag::Value::TypeInt16);
    ASSERT_TRUE(made->Set(int16_t{-7}));
    EXPECT_EQ(Numeric<int16_t>(m_Values.Find(0)).GetMinimum(), -7);
    EXPECT_EQ(Numeric<int16_t>(m_Values.Find(1)).GetMinimum(), -7);
    // Made for the limit, not defined by the project: not listed.
    EXPECT_EQ(m_Sink.GetTagList().size(), 2u);
}

TEST_F(TagModelSinkTest, LimitOnATagOfAnotherTypeTakesItsContentConverted)
{
    m_Sink.InsertBucket(2);
    Tag::TagDefinition source = Numeric16(1, 10, 0, 0);
    // The definition keeps numbers of each type in a 32-bit field, so a float goes in as its bit
    // pattern and not as a converted integer.
    source.numeric.initial = std::bit_cast<uint32_t>(-12.75f);
    const Tag::TagDefinition limited = Numeric16(0, 5, Tag::LimitMinimumIsTag, 1);
    // The limited tag is added before the tag it refers to. This works because the limits are
    // bound after both exist.
    Add(limited);
    Add(source);
    m_Sink.BindLimits(limited);
    m_Sink.BindLimits(source);
    // Converting -12.75 to int16 cuts towards zero and gives -12, not -13.
    EXPECT_EQ(Numeric<int16_t>(m_Values.Find(0)).GetMinimum(), -12);
}

TEST_F(TagModelSinkTest, SystemValuesGoToTheRuntimeUnderTheirLowByte)
{
    m_Sink.InsertBucket(1);
    Tag::TagDefinition definition;
    definition.typeCode = 33;
    definition.type = Tag::FindTagType(33);
    // 0x105 is 261. The creator is asked for the full number, while the runtime files the value
    // under the low byte, 5, so two ids that share a low byte would meet in the same place.
    definition.systemValueId = 0x105;
    Add(definition);
    EXPECT_EQ(m_Runtime.GetSystemValue(5), m_Values.Find(0));
    EXPECT_EQ(m_Creator.calls, std::vector<std::string>{"uint32 261"});
}

} // namespace

namespace {

// Two value formats and three conversions appended to a written project.
std::vector<uint8_t> WithFormats(std::vector<uint8_t> bytes);

// The small tables that the description has no words for, appended to a written project.
class SmallTablesTest : public ProjectReaderTest
{
protected:
    // Writes numbers with the low byte first at the end of the vector it refers to. It keeps the
    // vector and not a pointer into its storage, so growth of the vector does no harm.
    struct Appender
    {
        std::vector<uint8_t>& bytes;

        // The position of the next byte to be added. It has to be stored in the header before the
        // section's first byte is appended, otherwise it points past the start.
        uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
        void U8(uint8_t value) { bytes.push_back(value); }
        void U16(uint16_t value)
        {
            U8(static_cast<uint8_t>(value));
            U8(static_cast<uint8_t>(value >> 8));
        }
        void U32(uint32_t value)
        {
            U16(static_cast<uint16_t>(value));
            U16(static_cast<uint16_t>(value >> 16));
        }
    };

    // Pair set, multi-file images, array table, screen info and tag display formats.
    std::vector<uint8_t> WithTables()
    {
        std::vector<uint8_t> bytes = PrjTools::BuildProjectFile(Plant());
        Appender out{bytes};
        using Halyard::Test::PutU16;
        using Halyard::Test::PutU32;
        // Each table is hooked in the same way: its position and its count go into the header,
        // then the records follow at the end of the file. Here two pairs of four bytes are
        // written, key 9 before key 4, so that the test can see them come back in order.
        PutU32(bytes, 536, out.Here());
        PutU16(bytes, 534, 2);
        out.U16(9), out.U8(1), out.U8(0), out.U16(4), out.U8(2), out.U8(0);
        PutU32(bytes, 484, out.Here());
        PutU16(bytes, 482, 2);
        // An image entry has a variable length: id, number of values, then the values. Image 30
        // has two values and takes 16 bytes, so image 31 starts at 16 and its count, 0, stands at
        // byte 20 of the section.
        out.U32(30), out.U32(2), out.U32(5), out.U32(6), out.U32(31), out.U32(0);
        PutU32(bytes, 316, out.Here());
        PutU16(bytes, 314, 1);
        out.U32(6), out.U16(3), out.U16(0);
        PutU32(bytes, 492, out.Here());
        PutU16(bytes, 490, 1);
        // One record of 44 bytes, zero except for byte 12, which comes back as screenId 17.
        for (int i = 0; i < 44; ++i) {
            out.U8(i == 12 ? 17 : 0);
        }
        PutU32(bytes, 560, out.Here());
        // This count is a 32-bit field, unlike the 16-bit counts of the tables above. The two
        // records take 8 bytes each: tag id, format index, variant and a spare byte.
        PutU32(bytes, 556, 2);
        out.U32(2), out.U16(4), out.U8(1), out.U8(0), out.U32(500), out.U16(5), out.U8(0),
            out.U8(0);
        return bytes;
    }
};

TEST_F(SmallTablesTest, ReadsThemIntoTheRuntime)
{
    WriteBytes(WithTables());
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    ASSERT_TRUE(Read(runtime, services));
    EXPECT_TRUE(m_Messages.All().empty()) << ::testing::PrintToString(MessageTexts());

    // Sorted by key, although the file has 9 before 4.
    const ProjectPairSet pairs = {{4, 2}, {9, 1}};
    EXPECT_EQ(runtime.GetProjectMap(), pairs);
    const MultiFileImageTable& images = runtime.GetProjectTableA();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].imageId, 30u);
    EXPECT_EQ(images[0].values, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(images[1].imageId, 31u);
    EXPECT_TRUE(images[1].values.empty());
    EXPECT_EQ(runtime.GetProjectTableB().GetFirstTagId(0), 6u);
    EXPECT_EQ(runtime.GetProjectTableB().GetElementCount(0), 3u);
    ASSERT_NE(runtime.GetScreenInfoTable().GetEntry(0), nullptr);
    EXPECT_EQ(runtime.GetScreenInfoTable().GetEntry(0)->screenId, 17u);
    // Tag 500 has no value: skipped.
    const TagRefTable& refs = runtime.GetTagRefTable();
    ASSERT_EQ(refs.size(), 1u);
    // The table is keyed by the value object and not by the tag id, so the entry for tag 2 is
    // found through its pointer in the pool.
    EXPECT_EQ(refs.begin()->first, services.values.Find(2));
    EXPECT_EQ(refs.begin()->second.formatIndex, 4u);
    EXPECT_EQ(refs.begin()->second.variant, 1u);
}

TEST_F(SmallTablesTest, DamagedTablesAreReported)
{
    using Halyard::Test::PutU16;
    using Halyard::Test::PutU32;
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        // Whether the load goes on after the message. Damage to the pair set, the images, the
        // formats or the conversions costs only that table, while the other three end the read.
        bool readOk;
        const char* message;
    };
    // Two of the counts are chosen for their product. 0x40000000 image values of 4 bytes and
    // 0x20000000 tag formats of 8 bytes both come to 2^32, which is 0 in 32 bits, so a wrapped
    // size would seem to fit. The image count is changed at byte 20 of its section, where the
    // second image keeps it.
    const Case cases[] = {
        {"pair set", [](std::vector<uint8_t>& b) { PutU16(b, 534, 0xFFFF); }, true,
         "Wrong file structure (pair set)"},
        // The second image claims more values than the file holds.
        {"multi-file images",
         [](std::vector<uint8_t>& b) { PutU32(b, Header(b, 484) + 20, 0x40000000); }, true,
         "Wrong file structure (multi-file images)"},
        {"array table", [](std::vector<uint8_t>& b) { PutU16(b, 314, 0xFFFF); }, false,
         "Wrong file structure (array table)"},
        {"screen info", [](std::vector<uint8_t>& b) { PutU16(b, 490, 0xFFFF); }, false,
         "Wrong file structure (screen info)"},
        {"tag display formats", [](std::vector<uint8_t>& b) { PutU32(b, 556, 0x20000000); }, false,
         "Wrong file structure (tag display formats)"},
        // The formats and the conversions never fail the load.
        {"value formats", [](std::vector<uint8_t>& b) { PutU16(b, 542, 0xFFFF); }, true,
         "Wrong file structure (value formats)"},
        {"conversions", [](std::vector<uint8_t>& b) { PutU16(b, 550, 0xFFFF); }, true,
         "Wrong file structure (conversions)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the damage of one round does not reach the next.
        std::vector<uint8_t> bytes = WithFormats(WithTables());
        c.damage(bytes);
        WriteBytes(bytes);
        // A recorder of its own for each round, so the message count below belongs to this case
        // alone.
        Halyard::Test::SystemMessageRecorder messages;
        RuntimeImpl runtime(false, false, false, false);
        FakeLoadServices services;
        EXPECT_EQ(Read(runtime, services), c.readOk);
        // Exactly one message: a damaged table must not set off further complaints about the
        // sections read after it.
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].text, c.message);
    }
}

} // namespace

namespace {

// Two value formats and the conversions [0 1 0], [1] and [1 0].
std::vector<uint8_t> WithFormats(std::vector<uint8_t> bytes)
{
    using Halyard::Test::PutU16;
    using Halyard::Test::PutU32;
    const auto here = [&bytes] { return static_cast<uint32_t>(bytes.size()); };
    const auto u16 = [&bytes](uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    PutU32(bytes, 544, here());
    PutU16(bytes, 542, 2);
    // Two records of 28 bytes that differ only in byte 7, the digits. A later test can therefore
    // tell by 5 or 9 which format it was given.
    for (const uint8_t digits : {5, 9}) {
        std::vector<uint8_t> record(28, 0);
        record[6] = 1;
        record[7] = digits;
        record[12] = 3;
        record[16] = 2;
        // The offset is signed; -4 is stored as 0xFFFFFFFC and has to come back as -4.
        PutU32(record, 20, static_cast<uint32_t>(-4));
        record[24] = 6;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    PutU32(bytes, 552, here());
    PutU16(bytes, 550, 3);
    for (const std::vector<uint16_t>& entries :
         {std::vector<uint16_t>{0, 1, 0}, std::vector<uint16_t>{1}, std::vector<uint16_t>{1, 0}}) {
        // A conversion is a head of 8 bytes with the number of entries in byte 6, followed by
        // 16-bit format indexes. The three take 14, 10 and 12 bytes, so a reader can reach the
        // third only by walking over the first two.
        std::vector<uint8_t> head(8, 0);
        head[6] = static_cast<uint8_t>(entries.size());
        bytes.insert(bytes.end(), head.begin(), head.end());
        for (const uint16_t entry : entries) {
            u16(entry);
        }
    }
    return bytes;
}

TEST_F(SmallTablesTest, FormatsAndSwitchedConversionsComeBackOnTheNextStart)
{
    WriteBytes(WithFormats(WithTables()));
    {
        RuntimeImpl runtime(false, false, false, false);
        FakeLoadServices services;
        ASSERT_TRUE(Read(runtime, services));
        EXPECT_TRUE(m_Messages.All().empty()) << ::testing::PrintToString(MessageTexts());
        Tag::FormatTable& table = runtime.GetFormatTable();
        const Tag::FormatEntry* first = table.GetEntry(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->digits, 5u);
        EXPECT_EQ(first->scalingMode, 1u);
        EXPECT_EQ(first->gainNumerator, 3u);
        EXPECT_EQ(first->gainDenominator, 2u);
        EXPECT_EQ(first->offset, -4);
        EXPECT_EQ(first->labelTextId, 6u);
        // The switchable conversions are numbered 0 and 1; the single one persists nothing.
        table.GetConversion(0)->SelectNext();
        // This conversion has the single entry 1, so there is nothing to move on to and it stays
        // at position 0.
        table.GetConversion(1)->SelectNext();
        table.GetConversion(2)->SelectNext();
        ConfigurationAbs& configuration = *runtime.GetConfiguration();
        // The configuration counts only conversions with more than one entry. Its number 0 is
        // conversion 0, and its number 1 is conversion 2, because conversion 1 is left out.
        EXPECT_EQ(configuration.GetCurrentConversion(0), 1u);
        EXPECT_EQ(configuration.GetCurrentConversion(1), 1u);
        // Switched positions are written with the next save of the state.
        configuration.SaveIfChanged();
    }
    // The project file is not written again, so the stored positions belong to the same build and
    // are taken over.
    RuntimeImpl runtime(false, false, false, false);
    FakeLoadServices services;
    ASSERT_TRUE(Read(runtime, services));
    Tag::FormatTable& table = runtime.GetFormatTable();
    EXPECT_EQ(table.GetConversion(0)->GetCurrent(), 1u);
    EXPECT_EQ(table.GetConversion(1)->GetCurrent(), 0u);
    EXPECT_EQ(table.GetConversion(2)->GetCurrent(), 1u);
    // A format is looked up through the conversion of the same index. Conversion 2 is [1 0] and
    // stands at position 1, which gives format 0 with 5 digits. Conversion 0 is [0 1 0], also at
    // position 1, and gives format 1 with 9 digits; in the first start it stood at position 0 and
    // gave 5.
    ASSERT_NE(table.GetEntry(2), nullptr);
    EXPECT_EQ(table.GetEntry(2)->digits, 5u);
    EXPECT_EQ(table.GetEntry(0)->digits, 9u);
}

} // namespace

namespace {

// Replaces the stored configuration by one fake object that all reads of a test share, so a test
// can look at what the reader told it and can preset its fields between reads.
class InMemoryConfigurationTest : public SmallTablesTest
{
protected:
    InMemoryConfigurationTest()
    {
        // The member initializer has already made the object when the constructor body runs, so it
        // can be used here.
        m_Configuration->simulationDataPath = m_Dir.File("simulation") + "/";
        m_Services.makeConfiguration = [this](Runtime&, const std::string&) {
            return m_Configuration;
        };
    }

    // Like the start-up, with a file that may not open.
    bool TryRead(RuntimeImpl& runtime)
    {
        // Must outlive the reader, which works on its header and stream; the reader is a temporary
        // that is gone when Read returns. A file that does not open gives false here, before the
        // runtime is touched.
        Project::ProjectFile file(ProjectDir(), "Local");
        if (!file.Open()) {
            return false;
        }
        runtime.SetVisualizationName("Local");
        runtime.SetVisualizationGroup("Local");
        return Project::ProjectReader(ProjectDir(), file.GetHeader(), file.GetStream(), m_Services)
            .Read(runtime);
    }

    std::shared_ptr<Halyard::Test::FakeConfiguration> m_Configuration =
        std::make_shared<Halyard::Test::FakeConfiguration>();
    FakeLoadServices m_Services;
};

TEST_F(InMemoryConfigurationTest, SimulationUsesTheConfigurationsFolderAndTheShortLowerCaseName)
{
    PrjTools::Description description = Plant();
    // Has upper-case letters, more than eight characters and a second dot, so that each step of
    // the shortening shows.
    description.projectName = "Pressline_Main.v2.prj";
    Write(description);
    RuntimeImpl runtime(false, true, false, false);
    ASSERT_TRUE(TryRead(runtime));
    EXPECT_EQ(m_Services.calls.at(3), "configuration Pressline_Main.v2");
    // The configuration is made with the name up to the last ending, "Pressline_Main.v2", but
    // loaded with its first eight characters in lower case.
    EXPECT_EQ(m_Configuration->loadedName, "presslin");
    EXPECT_EQ(runtime.GetDataDirectory(), m_Dir.File("simulation") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("simulation")));
    // In a simulation the project's own data directory must be neither used nor created.
    EXPECT_FALSE(std::filesystem::exists(DataDir()));
}

TEST_F(InMemoryConfigurationTest, ConversionCountIsToldOnlyWhenTheProjectHasConversions)
{
    WriteBytes(WithFormats(WithTables()));
    RuntimeImpl withConversions(false, true, false, false);
    ASSERT_TRUE(TryRead(withConversions));
    // Of the three conversions only the two with several entries count.
    EXPECT_EQ(m_Configuration->conversionCount, 2u);

    // A marker value: had the reader reported a count of 0 for the project without conversions,
    // the 77 would be gone.
    m_Configuration->conversionCount = 77;
    WriteBytes(WithTables());
    RuntimeImpl without(false, true, false, false);
    ASSERT_TRUE(TryRead(without));
    EXPECT_EQ(m_Configuration->conversionCount, 77u);
}

// Cuts of the file at every third byte and a few hundred files with changed bytes: the read ends
// with a result or the shut-down of a refused name or file head, never with a crash or a read
// past the end.
TEST_F(InMemoryConfigurationTest, CutAndChangedFilesEndTheReadCleanly)
{
    const std::vector<uint8_t> whole = WithFormats(WithTables());
    // The result of the read is dropped, because both outcomes are allowed. The round succeeds
    // when nothing except a ShutDownError comes out of it; another exception leaves the lambda and
    // fails the test.
    const auto attempt = [this](std::vector<uint8_t> bytes) {
        WriteBytes(std::move(bytes));
        RuntimeImpl runtime(false, true, false, false);
        // The services are shared by the attempts, so the values of the previous file have to go
        // before the next one fills the pool.
        m_Services.values.ClearBuckets();
        try {
            TryRead(runtime);
        } catch (const ShutDownError&) {
        }
    };
    // Starts at the size of a complete header; shorter files are not tried here.
    for (std::size_t size = Project::ProjectHeader::Size; size < whole.size(); size += 3) {
        attempt(
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    }
    // A constant start value gives the same changed files in each run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    // Unsigned overflow wraps by definition and is part of this generator. Its low bits repeat
    // after short periods, so the callers shift them away before they use a number.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = whole;
        // Up to three bytes change in a round, as the same place may be hit twice. The remainder
        // by the size less 32, plus 32, keeps the index between 32 and the last byte.
        for (int n = 0; n < 3; ++n) {
            // Past the file head, whose damage the file-head check refuses.
            bytes[32 + (next() >> 8) % (bytes.size() - 32)] = static_cast<uint8_t>(next() >> 16);
        }
        attempt(std::move(bytes));
    }
}

} // namespace

namespace {

// A subsystem that refuses its section ends the read there.
TEST_F(ProjectReaderTest, SubsystemThatRefusesItsSectionEndsTheRead)
{
    Write(Plant());
    const std::vector<std::string> steps = {
        "communications", "tags", "parameter lists", "recipes", "scripts", "graph blocks", "users"};
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        RuntimeImpl runtime(false, false, false, false);
        FakeLoadServices services;
        // The fake fails the step with this name, which must match the text that it records.
        services.failingStep = step;
        EXPECT_FALSE(Read(runtime, services));
        // The refused step is the last one recorded, so nothing was started after it. When "tags"
        // itself is refused, the values are already in the pool; only a refusal of the
        // communications leaves it empty.
        EXPECT_EQ(services.calls.back(), step);
        // No tags without communications.
        EXPECT_EQ(services.values.Find(0) == nullptr, step == "communications");
    }
}

} // namespace
