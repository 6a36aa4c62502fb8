/*
 * Builds a runtime with no project behind it, feeds it header bytes, texts and file names, and
 * checks what its getters then return. Most tests follow one path: values go into a project header
 * by byte offset, `Apply` copies them into the runtime, and the getters show the decoded result.
 * Texts, screen files and tag names are put straight into the runtime's own tables, and header
 * fields refer to texts by id. So the tables must hold an entry before the lookup that needs it.
 * Path tests work in temporary folders and record the system messages posted along the way.
 */
#include <app/HeaderSettings.h>
#include <app/RuntimeImpl.h>
#include <project/ProjectHeader.h>
#include <project/TagNameTable.h>
#include <util/StringMap.h>

#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace {

// GoogleTest builds a new fixture for each test, so the runtime and the header start fresh and no
// setting carries over from one test to the next.
class RuntimeTest : public testing::Test
{
protected:
    RuntimeTest() : m_Runtime(false, false, false, false) {}

    // Header changes reach the runtime only through this call. It may be repeated within a test,
    // as the web file test does after it clears a bit.
    void Apply() { ApplyHeaderSettings(m_Runtime, m_Header); }

    RuntimeImpl m_Runtime;
    Project::ProjectHeader m_Header;
};

// `Apply` is not called here, so these are the values the runtime has from its constructor.
// All-ones values such as 0xFFFF mark fields that no project has filled.
TEST_F(RuntimeTest, DefaultsWithoutProject)
{
    EXPECT_EQ(m_Runtime.GetTransitionDuration(), 650);
    EXPECT_EQ(m_Runtime.GetProjectPercent69(), 500u);
    EXPECT_EQ(m_Runtime.GetProjectPercent71(), 500u);
    EXPECT_EQ(m_Runtime.GetProjectWord126(), 0xFFFF);
    EXPECT_EQ(m_Runtime.GetProjectWord472(), 0xFFFFFFFFu);
    EXPECT_EQ(m_Runtime.GetStartScriptId(), 0xFFFF);
    EXPECT_EQ(m_Runtime.GetColour136(), 0xFFC0C0C0u);
    EXPECT_EQ(m_Runtime.GetColour144(), 0xFF000080u);
    EXPECT_EQ(m_Runtime.GetSystemMessageWord(), 12);
    EXPECT_EQ(m_Runtime.GetRecipeControlWord(), 0xFFFF);
    EXPECT_EQ(m_Runtime.GetDeviceType()->typeName, "Desktop");
    EXPECT_EQ(m_Runtime.GetDeviceType()->family, 3);
}

// The fourth constructor argument selects this device. The fixture passes false there and gets
// "Desktop", hence the separate runtime.
TEST(RuntimeDeviceTest, PanelPcIsFamilyLsModel620)
{
    RuntimeImpl runtime(false, false, false, true);
    EXPECT_EQ(runtime.GetDeviceType()->typeName, "LS-620");
    EXPECT_EQ(runtime.GetDeviceType()->compactName, "LS620");
    EXPECT_EQ(runtime.GetDeviceType()->family, 2);
    EXPECT_EQ(runtime.GetDeviceType()->model, 620);
    // A family number without a name still yields a printable string, not a null pointer.
    EXPECT_STREQ(DeviceType::FamilyName(9), "unknown*");
}

// Fills many header fields at once and applies them together, so a field read from a neighbouring
// offset or with the wrong width shows up as a wrong getter.
TEST_F(RuntimeTest, HeaderFieldsReachTheirSettings)
{
    m_Header.SetU32(12, 373);
    m_Header.SetU32(16, 42);
    m_Header.SetU8(36, 2);
    m_Header.SetU8(37, 3); // only 1 counts as set
    m_Header.SetU8(38, 7);
    m_Header.SetU8(39, 3);
    m_Header.SetU16(40, 0x1234);
    m_Header.SetU8(43, 2);
    // The header holds hundreds: 7 here is read back as 700.
    m_Header.SetU8(69, 7);
    m_Header.SetU16(72, 800);
    m_Header.SetU16(74, 480);
    // 0x02 has bit 0 clear and bit 1 set, so the two flags of this byte must come out as 0 and 1.
    m_Header.SetU8(120, 0x02);
    m_Header.SetU16(124, 99);
    m_Header.SetU16(126, 0x00AB);
    m_Header.SetU8(132, 4);
    // 0x05 sets bits 0 and 2 and leaves bit 1 clear, so a shifted mask would be noticed.
    m_Header.SetU8(148, 0x05);
    m_Header.SetU8(212, 3);
    // Unlike byte 37, where 3 reads as 0, this byte counts as set for 9 and the getter reduces it
    // to 1.
    m_Header.SetU8(213, 9);
    m_Header.SetU16(214, 300);
    m_Header.SetU16(244, 17);
    m_Header.SetU16(334, 5);
    m_Header.SetU8(337, 0x03);
    m_Header.SetU16(338, 8080);
    m_Header.SetU8(357, 2);
    m_Header.SetU8(501, 0x05);
    m_Header.SetU16(506, 12);
    m_Header.SetU16(526, 33);
    // The image ids form an array of 32-bit entries from offset 564. Entry 20 lies at 564 + 80 =
    // 644, and entry 21 stays 0, which shows that the write did not spill over.
    m_Header.SetU32(564 + 4 * 20, 777);
    Apply();

    EXPECT_EQ(m_Runtime.GetCompilerVersion(), 373u);
    EXPECT_EQ(m_Runtime.GetBuildCount(), 42u);
    EXPECT_EQ(m_Runtime.GetTargetPlatform(), 2u);
    EXPECT_EQ(m_Runtime.GetProjectFlag37(), 0);
    EXPECT_EQ(m_Runtime.GetSystemMessageScreen(), 7);
    EXPECT_EQ(m_Runtime.GetSystemMessageFlags(), 3);
    EXPECT_EQ(m_Runtime.GetSystemMessageWord(), 0x1234);
    EXPECT_FALSE(m_Runtime.IsHelpScreenFlag());
    EXPECT_EQ(m_Runtime.GetProjectPercent69(), 700u);
    EXPECT_EQ(m_Runtime.GetDisplayWidth(), 800u);
    EXPECT_EQ(m_Runtime.GetDisplayHeight(), 480u);
    EXPECT_EQ(m_Runtime.GetProjectFlag120Bit0(), 0);
    EXPECT_EQ(m_Runtime.GetProjectFlag120Bit1(), 1);
    EXPECT_EQ(m_Runtime.GetAlarmServiceSetting(), 99u);
    EXPECT_EQ(m_Runtime.GetProjectWord126(), 0x00AB);
    EXPECT_EQ(m_Runtime.GetDefaultAlarmPriority(), 4);
    EXPECT_EQ(m_Runtime.GetProjectFlag148Bit0(), 1);
    EXPECT_EQ(m_Runtime.GetProjectFlag148Bit1(), 0);
    EXPECT_EQ(m_Runtime.GetProjectFlag148Bit2(), 1);
    EXPECT_EQ(m_Runtime.GetCommunicationCount(), 3);
    EXPECT_EQ(m_Runtime.GetProjectFlag213(), 1);
    EXPECT_EQ(m_Runtime.GetTransitionDuration(), 300);
    EXPECT_EQ(m_Runtime.GetStartScriptId(), 17);
    EXPECT_EQ(m_Runtime.GetWebMaxClients(), 5);
    EXPECT_EQ(m_Runtime.GetWebUseCertificate(), 1);
    EXPECT_EQ(m_Runtime.GetWebRedirectHttp(), 1);
    EXPECT_EQ(m_Runtime.GetWebServerPort(), 8080);
    EXPECT_EQ(m_Runtime.GetDefaultLanguage(), 2);
    EXPECT_EQ(m_Runtime.GetUserLoggerEnabled(), 1);
    EXPECT_EQ(m_Runtime.GetUserLoggerDayRecord(), 0);
    EXPECT_EQ(m_Runtime.GetUserLoggerSystemMessages(), 1);
    EXPECT_EQ(m_Runtime.GetUserLoggerFileSizeMB(), 12u);
    EXPECT_EQ(m_Runtime.GetImageCount(), 33u);
    EXPECT_EQ(m_Runtime.GetSystemImageId(20), 777u);
    EXPECT_EQ(m_Runtime.GetSystemImageId(21), 0u);
}

// A stored zero does not mean "no transition time": the getter answers 650, the same as before a
// header is applied.
TEST_F(RuntimeTest, ZeroTransitionDurationInTheHeaderReadsAsDefault)
{
    m_Header.SetU16(214, 0);
    Apply();
    EXPECT_EQ(m_Runtime.GetTransitionDuration(), 650);
}

// The header holds only text ids. The strings come from the text table, which is filled before
// `Apply`.
TEST_F(RuntimeTest, TextsOfTheHeaderAreLookedUp)
{
    m_Runtime.GetTextTable()->Insert(5, "Machine A");
    m_Runtime.GetTextTable()->Insert(6, "dd.MM.yyyy");
    m_Header.SetU32(216, 5);
    m_Header.SetU32(224, 6);
    m_Header.SetU32(464, 999); // no such text
    Apply();
    EXPECT_EQ(m_Runtime.GetProjectText216(), "Machine A");
    EXPECT_EQ(m_Runtime.GetDateTimeFormat(), "dd.MM.yyyy");
    EXPECT_EQ(m_Runtime.GetProjectText464(), "");
    // A null data pointer tells an unknown id apart from a text that exists but is empty. The
    // string getter above returns "" for it.
    EXPECT_EQ(m_Runtime.GetTextView(999).data(), nullptr);
}

// Byte 337 also carries the flags checked in the header test. Here only its bit 2 matters: it
// decides whether the two file texts are placed below the project's appl folder.
TEST_F(RuntimeTest, WebFilesTakeTheApplPrefixOnlyWithBit2)
{
    m_Runtime.SetProjectDirectory("/p/");
    m_Runtime.GetTextTable()->Insert(1, "cert/server.pem");
    m_Runtime.GetTextTable()->Insert(2, "cert/key.pem");
    m_Header.SetU32(340, 1);
    m_Header.SetU32(344, 2);
    m_Header.SetU8(337, 0x04);
    Apply();
    EXPECT_EQ(m_Runtime.GetWebCertificatePath(), "/p/appl/cert/server.pem");
    EXPECT_EQ(m_Runtime.GetWebPrivateKeyPath(), "/p/appl/cert/key.pem");

    // Applying the header again with the bit cleared must give the bare text, so the prefix may
    // not stick from the first run.
    m_Header.SetU8(337, 0x00);
    Apply();
    EXPECT_EQ(m_Runtime.GetWebCertificatePath(), "cert/server.pem");
}

// The project directory is given with its trailing slash, and the expected paths continue right
// after it. One `out` buffer serves all calls, so each call must replace the old content.
TEST_F(RuntimeTest, ScreenPathsAndNames)
{
    m_Runtime.SetProjectDirectory("/p/");
    m_Runtime.SetVisualizationGroup("Group");
    m_Runtime.SetSystemKeyboardFolder("kbd_de");
    m_Runtime.GetScreenFileTable().Insert(3, "Main.mgf");
    m_Runtime.GetScreenFileTable().Insert(4, "Plain");
    m_Runtime.GetScreenFileTable().Insert(65010, "Num.mgf");
    m_Runtime.GetScreenFileTable().Insert(65000, "K.mgf");
    std::string out;

    EXPECT_EQ(m_Runtime.GetMgfFilePath(out, 3), "/p/appl/mgf/Group/Main.mgf");
    // The variant number goes in front of the extension: Main.mgf with variant 2 becomes
    // Main%2.mgf. Variant 0 means the plain file, and a name without an extension, such as Plain,
    // is left as it is.
    EXPECT_EQ(m_Runtime.GetMgfVariantPath(out, 3, 2), "/p/appl/mgf/Group/Main%2.mgf");
    EXPECT_EQ(m_Runtime.GetMgfVariantPath(out, 3, 0), "/p/appl/mgf/Group/Main.mgf");
    EXPECT_EQ(m_Runtime.GetMgfVariantPath(out, 4, 2), "/p/appl/mgf/Group/Plain");
    // Screen 65010 is looked for in the system keyboard folder, while 65000 stays in the group
    // folder although its number is close by.
    EXPECT_EQ(m_Runtime.GetScreenFilePath(out, 65010), "/p/appl/mgf/Group/kbd_de/Num.mgf");
    EXPECT_EQ(m_Runtime.GetScreenFilePath(out, 65000), "/p/appl/mgf/Group/K.mgf");
    // An id missing from the table gives a readable placeholder with the number, so callers still
    // have something to show.
    EXPECT_EQ(m_Runtime.GetScreenName(out, 77), "Invalid Screen Id<77>");
}

// Only the part after the last dot is dropped: plant.v2.prj keeps its inner dot and gives
// plant.v2. A name without a dot and an empty name come back unchanged.
TEST_F(RuntimeTest, ProjectBaseNameCutsAtTheLastDot)
{
    struct Case
    {
        const char* name;
        const char* base;
    };
    for (const Case& c : {Case{"plant.v2.prj", "plant.v2"}, Case{"plant", "plant"}, Case{"", ""}}) {
        m_Runtime.SetProjectName(c.name);
        std::string out;
        EXPECT_EQ(m_Runtime.GetProjectBaseName(out), c.base) << c.name;
        // The service view must report the shortened name as well, not the name that was set.
        EXPECT_EQ(m_Runtime.GetServiceView().GetProjectName(), c.base);
    }
}

// The marker is compared with its case: <custom> is no marker, and such a path is returned
// untouched.
TEST_F(RuntimeTest, CustomPathsOnlyWithTheExactMarker)
{
    Halyard::Test::TempDir dir;
    m_Runtime.SetProjectDirectory(dir.Path().string() + "/");
    std::string out;
    EXPECT_EQ(m_Runtime.MapCustomPath(out, "<CUSTOM>run.sh"),
              dir.Path().string() + "/custom/run.sh");
    EXPECT_EQ(m_Runtime.MapCustomPath(out, "<custom>run.sh"), "<custom>run.sh");
}

// The text uses backslashes. The resulting directory has forward slashes, lies below the project
// and ends in a slash, because file names are appended to it.
TEST_F(RuntimeTest, CreatePathBelowTheProjectDirectory)
{
    Halyard::Test::TempDir dir;
    const std::string project = dir.Path().string() + "/";
    m_Runtime.SetProjectDirectory(project);
    m_Runtime.GetTextTable()->Insert(9, "data\\logs");
    m_Runtime.CreateDataDirectory(9);
    EXPECT_EQ(m_Runtime.GetDataDirectory(), project + "data/logs/");
    EXPECT_TRUE(std::filesystem::is_directory(project + "data/logs"));

    // `CreatePath` takes the path as given: it converts the slashes but adds none at the end,
    // unlike `CreateDataDirectory`.
    m_Runtime.CreatePath("D:\\logs");
    EXPECT_EQ(m_Runtime.GetDataDirectory(), "D:/logs");

    // A data-directory text the project does not hold is the project directory, never "/".
    m_Runtime.CreateDataDirectory(10);
    EXPECT_EQ(m_Runtime.GetDataDirectory(), project);
}

// One data directory text with the place where it must end up.
struct DataDirectoryCase
{
    std::string text;
    // Below the project ("p"), a mapped root ("c", "d", "share"); empty: refused, the project
    // directory is used.
    std::string root;
    // Appended to the root's path. It ends in a slash, as the runtime adds one.
    std::string below;
};

// Each text is resolved against the root it names: the project, a drive or a share. Climbing out
// of that root with ".." refuses the whole path; it is not cut back to the root.
TEST_F(RuntimeTest, AProjectNamedDataDirectoryStaysInsideItsRoot)
{
    Halyard::Test::ScopedPathMapper mapper;
    Halyard::Test::TempDir dir;
    // The project lies one level below the temporary folder, so "..\outside" would land inside
    // that folder, where the check at the end can see it.
    const std::string project = dir.File("p") + "/";
    std::filesystem::create_directories(project);
    m_Runtime.SetProjectDirectory(project);
    // Rooted names without a drive that name this test's folder: taken on drive C:, never as
    // paths from the machine's root.
    const std::string rooted = dir.File("rooted");
    std::string backslashed = dir.File("backslashed");
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // In "\\srv\share\x\..\y" the ".." removes only x, so the result is y/ on the share. In
    // "a\..\..\outside" the first ".." returns to the project and the second leaves it, so the
    // text is refused. "d:logs" has no separator after the drive and is still taken from the
    // drive's root. `substr(1)` drops the leading slash of a rooted name, since the drive's path
    // comes before it.
    const DataDirectoryCase cases[] = {
        {"data\\logs", "p", "data/logs/"},
        {"C:\\site\\data\\", "c", "site/data/"},
        {"d:logs", "d", "logs/"},
        {rooted, "c", rooted.substr(1) + "/"},
        {backslashed, "c", dir.File("backslashed").substr(1) + "/"},
        {"\\\\srv\\share\\x\\..\\y", "share", "y/"},
        {"..\\outside", "", ""},
        {"a\\..\\..\\outside", "", ""},
        {"C:\\..\\..\\outside", "", ""},
        {"\\\\srv\\share\\..\\..\\outside", "", ""},
        {"\\\\unknown\\share\\x", "", ""},
    };
    const std::map<std::string, std::string> roots = {
        {"p", project}, {"c", mapper.DriveC()}, {"d", mapper.DriveD()}, {"share", mapper.Share()}};
    // Raised before each insert, so every case gets an id of its own, starting at 21.
    uint32_t textId = 20;
    for (const DataDirectoryCase& c : cases) {
        SCOPED_TRACE(c.text);
        m_Runtime.GetTextTable()->Insert(++textId, c.text);
        // A new recorder for each case keeps the message count from including earlier refusals.
        Halyard::Test::SystemMessageRecorder recorder;
        m_Runtime.CreateDataDirectory(textId);
        if (c.root.empty()) {
            EXPECT_EQ(m_Runtime.GetDataDirectory(), project);
            ASSERT_EQ(recorder.All().size(), 1u);
            // The message quotes the text as the project wrote it, backslashes included.
            EXPECT_EQ(recorder.All()[0].text,
                      "Protected or invalid path defined (" + c.text + ") !");
        } else {
            const std::string expected = roots.at(c.root) + c.below;
            EXPECT_EQ(m_Runtime.GetDataDirectory(), expected);
            EXPECT_TRUE(std::filesystem::is_directory(expected));
            EXPECT_TRUE(recorder.All().empty());
        }
    }
    // Refused and drive-less names must leave no trace at their literal place, which a check of
    // the returned directory alone would not show.
    for (const char* name : {"outside", "rooted", "backslashed"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    }
}

// A regular file stands where a parent folder is needed, so the directory cannot be created. The
// path is kept all the same, while a refused data directory falls back to the project directory.
TEST_F(RuntimeTest, CreatePathThatFailsPostsAMessageAndKeepsThePath)
{
    Halyard::Test::TempDir dir;
    const std::string blocker = dir.File("file");
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    Halyard::Test::SystemMessageRecorder recorder;
    m_Runtime.CreatePath(blocker + "/sub/");
    EXPECT_EQ(m_Runtime.GetDataDirectory(), blocker + "/sub/");
    const auto messages = recorder.All();
    ASSERT_FALSE(messages.empty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(messages.back().text, "Can't create path '" + blocker + "/sub/' !");
}

// 0xFF is not a status to count: it changes neither its own counter nor the total.
TEST_F(RuntimeTest, StatusStatistics)
{
    m_Runtime.CountStatus(0xFF);
    EXPECT_EQ(m_Runtime.GetStatusTotal(), 0u);
    m_Runtime.CountStatus(3);
    m_Runtime.CountStatus(3);
    EXPECT_EQ(m_Runtime.GetStatusCount(3), 2u);
    EXPECT_EQ(m_Runtime.GetStatusTotal(), 2u);
    EXPECT_EQ(m_Runtime.GetStatusCount(0xFF), 0u);

    EXPECT_EQ(m_Runtime.GetFirstOfStatus(3), 0u);
    m_Runtime.SetFirstOfStatus(3, 10);
    // The first entry stays: 20 does not replace 10. Before any entry the answer is 0.
    m_Runtime.SetFirstOfStatus(3, 20);
    EXPECT_EQ(m_Runtime.GetFirstOfStatus(3), 10u);
}

TEST_F(RuntimeTest, SystemValuesKeepTheFirstAndUnknownIdsThrow)
{
    int first = 0;
    int second = 0;
    // Caught by hand because the text of the exception is checked as well as its type.
    try {
        m_Runtime.GetSystemValue(250);
        FAIL() << "no exception";
    } catch (const UnkownSystemValueID& error) {
        EXPECT_STREQ(error.what(), "Unknown system value id 250");
    }
    // The two ints only lend distinct addresses. They are not tag values, so the runtime must
    // store and return these pointers without reading through them.
    auto* a = reinterpret_cast<Tag::Value*>(&first);
    auto* b = reinterpret_cast<Tag::Value*>(&second);
    m_Runtime.AddSystemValue(250, a);
    m_Runtime.AddSystemValue(250, b);
    EXPECT_EQ(m_Runtime.GetSystemValue(250), a);
}

// The maps treat a second write differently: a temp image and a communication index take the new
// value, while a media file keeps its first entry when the path is the same.
TEST_F(RuntimeTest, ScratchMaps)
{
    EXPECT_EQ(m_Runtime.GetTempImage(1), 0u);
    m_Runtime.SetTempImage(1, 5);
    m_Runtime.SetTempImage(1, 6);
    EXPECT_EQ(m_Runtime.GetTempImage(1), 6u);

    std::string path;
    int a = 0;
    int b = 0;
    EXPECT_FALSE(m_Runtime.GetMediaFile(4, path, a, b));
    // The path is stored with forward slashes, so this spelling and the next one count as the same
    // file.
    m_Runtime.SetMediaFile(4, "v\\clip.mp4", 1, 2);
    m_Runtime.SetMediaFile(4, "v/clip.mp4", 7, 8); // same path: unchanged
    ASSERT_TRUE(m_Runtime.GetMediaFile(4, path, a, b));
    EXPECT_EQ(path, "v/clip.mp4");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    m_Runtime.SetBuildCount(12);
    std::string name;
    // The name carries the image id and the build count. Only this part is searched for, because
    // the folder in front depends on the machine.
    m_Runtime.MakeTempImageFileName(name, 3);
    EXPECT_NE(name.find("~$HalyardImage3_Build(12).TMP"), std::string::npos);

    EXPECT_EQ(m_Runtime.GetCommunicationIndex(2), -1);
    m_Runtime.SetCommunicationIndex(2, 5);
    EXPECT_EQ(m_Runtime.GetCommunicationIndex(2), 5);
}

} // namespace

namespace {

// Tags are numbered in the order they are added. Tag 1 is {3, 2, 0}: index 3, text 2 ("name") and
// parent tag 0, which gives "parent.name[3]". 0xFFFFFFFF as parent ends the chain, and as a tag id
// it gives an empty name.
TEST(RuntimeTagNameTest, DisplayNameOfStructuredTags)
{
    RuntimeImpl runtime(false, false, false, false);
    runtime.GetTextTable()->Insert(1, "parent");
    runtime.GetTextTable()->Insert(2, "name");
    runtime.GetTagNameTable().Add({0, 1, 0xFFFFFFFF});
    runtime.GetTagNameTable().Add({3, 2, 0});
    std::string out;
    EXPECT_EQ(runtime.GetTagDisplayName(out, 1, true), "parent.name[3]");
    EXPECT_EQ(runtime.GetTagDisplayName(out, 0, false), "parent");
    EXPECT_EQ(runtime.GetTagDisplayName(out, 0xFFFFFFFF, true), "");
}

} // namespace
