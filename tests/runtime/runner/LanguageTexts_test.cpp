/*
 * Checks the tables that a language switch fills: the texts by id, read from a project file and a
 * system file, and the fonts with their kit resources. Each test writes small XML files into a
 * temporary directory, loads them and compares the lookups, the messages recorded on the way and,
 * for fonts, what the kit's resource manager holds. The rules tested are which file wins, what a
 * damaged or unusable file costs, and when a font request is served from the cache. The resource
 * manager and the graphics facade are process-wide and are taken down after use.
 */
#include <runner/FontTable.h>
#include <runner/LockedTextMap.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <kit/GUIResourceManager.h>
#include <render/GraphicsFacade.h>
#include <render/NullGraphicsAdaptor.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

using Halyard::Test::SystemMessageRecorder;
using Halyard::Test::TempDir;

namespace {

std::string Write(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.File(name);
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
                        << body << "</language>\n";
    return path;
}

// A project file needs this element to be accepted, while the system files here do without it. It
// takes one line of the file.
const char* const Version = "<fileversion major=\"2\" minor=\"0\"/>\n";

// Counts the messages that have this number and contain the given part, usually a path, so that
// unrelated messages do not disturb a check for exactly one.
int CountNumber(const SystemMessageRecorder& recorder, int number, const std::string& part)
{
    int n = 0;
    for (const auto& message : recorder.All())
        if (message.number == number && message.text.find(part) != std::string::npos)
            ++n;
    return n;
}

} // namespace

// Id 5 stands in both files and must read as the system's text; ids 6 and 7 stand in one file
// each, which makes three entries. An id found in neither reads as an empty text.
TEST(LockedTextMapTest, TheSystemFileWinsOnEqualIdsAndBothFilesFillTheTable)
{
    TempDir dir;
    const std::string project =
        Write(dir, "p_1.xml",
              std::string(Version) +
                  "<standard>\n<s id=\"5\"><![CDATA[B]]></s>\n<s id=\"6\"><![CDATA[project "
                  "only]]></s>\n</standard>\n");
    const std::string system = Write(dir, "s_01.xml",
                                     "<standard>\n<s id=\"5\"><![CDATA[A]]></s>\n<s "
                                     "id=\"7\"><![CDATA[system]]></s>\n</standard>\n");
    LockedTextMap texts;
    EXPECT_TRUE(texts.Load(project, system, LockedTextMap::Standard));
    EXPECT_EQ("A", texts.Get(5));
    EXPECT_EQ("project only", texts.Get(6));
    EXPECT_EQ("system", texts.Get(7));
    EXPECT_EQ("", texts.Get(8));
    EXPECT_EQ(3u, texts.Size());

    // A reload replaces the table: the system file starts it afresh.
    const std::string other =
        Write(dir, "p_2.xml",
              std::string(Version) + "<standard>\n<s id=\"9\"><![CDATA[new]]></s>\n</standard>\n");
    EXPECT_TRUE(texts.Load(other, "", LockedTextMap::Standard));
    EXPECT_EQ("", texts.Get(5));
    EXPECT_EQ("new", texts.Get(9));
}

// The average is the total length over the number of stored texts, in whole numbers: (10 + 20) / 2
// = 15, and with a third text of one character 31 / 3 = 10. For a repeated id the result of 10
// shows that the second text neither replaces the first nor counts; counting both would give 15.
TEST(LockedTextMapTest, TheAverageErrorLengthCountsOnlyStoredTexts)
{
    TempDir dir;
    const std::string ten = "0123456789";
    const std::string twenty = ten + ten;
    struct Case
    {
        const char* what;
        std::string errorSection;
        uint32_t average;
        // The texts of ids 1, 2 and 3 afterwards.
        std::array<std::string, 3> texts;
    };
    const Case cases[] = {
        {"two texts and a closing element",
         "<error>\n<e id=\"1\"><![CDATA[0123456789]]></e>\n<e "
         "id=\"2\"><![CDATA[01234567890123456789]]></e>\n</error>\n",
         15,
         {ten, twenty, ""}},
        {"no error section", "", 0, {"", "", ""}},
        {"an empty section", "<error/>\n", 0, {"", "", ""}},
        {"an entry of an unknown form is passed over, the text after it counts",
         "<error>\n<e id=\"1\"><![CDATA[0123456789]]></e>\n<e "
         "id=\"2\"><![CDATA[01234567890123456789]]></e>\n<oops/>\n"
         "<e id=\"3\"><![CDATA[x]]></e>\n</error>\n",
         10,
         {ten, twenty, "x"}},
        {"an id given twice keeps its first text and counts once",
         "<error>\n<e id=\"1\"><![CDATA[0123456789]]></e>\n<e "
         "id=\"1\"><![CDATA[01234567890123456789]]></e>\n</error>\n",
         10,
         {ten, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Write(dir, "e.xml", std::string(Version) + c.errorSection);
        LockedTextMap texts;
        // Starts at a value no case expects, so a Load that leaves it alone is noticed even where
        // the average is 0.
        uint32_t average = 99;
        EXPECT_TRUE(texts.Load(file, "", LockedTextMap::Error, &average));
        EXPECT_EQ(c.average, average);
        // The ids start at 1 and the array at 0.
        for (uint32_t id = 1; id <= 3; ++id)
            EXPECT_EQ(c.texts[id - 1], texts.Get(id)) << "text " << id;
    }
}

// One damaged entry costs only itself: it is reported once with the file and its line, and every
// text before and after it stays.
TEST(LockedTextMapTest, ADamagedEntryIsReportedWithItsLineAndTheOtherTextsStay)
{
    struct Case
    {
        const char* what;
        std::string entry;  // on line 6 of the file, text id 2
        std::string second; // what text 2 reads as afterwards
    };
    // Bytes that are no valid UTF-8 are replaced by U+FFFD, EF BF BD in bytes, and the rest of the
    // text stays; the overlong form gives one replacement for each of its two bytes. An entry of
    // the wrong shape is dropped whole. When adding a case, mind that a hex escape takes in every
    // hex digit after it, so the next character must not be one.
    const Case cases[] = {
        {"a byte that is no UTF-8", "<s id=\"2\"><![CDATA[Temp\xFF ok]]></s>",
         "Temp\xEF\xBF\xBD ok"},
        {"a cut sequence", "<s id=\"2\"><![CDATA[Druck \xC3]]></s>", "Druck \xEF\xBF\xBD"},
        {"an overlong form", "<s id=\"2\"><![CDATA[\xC0\xAF]]></s>", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"plain text in place of CDATA", "<s id=\"2\">plain</s>", ""},
        {"an entry with an element inside", "<s id=\"2\"><![CDATA[a]]><b/></s>", ""},
        {"an element that is no text entry", "<note>\n<s id=\"9\"><![CDATA[in]]></s>\n</note>", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must exist before the load, since it can only collect messages sent while it is there.
        SystemMessageRecorder recorder;
        TempDir dir;
        // Every case has a file name of its own, so its report is not taken for a repeat of an
        // earlier one.
        const std::string file =
            Write(dir, "texts_" + std::to_string(++n) + ".xml",
                  std::string(Version) + "<standard>\n<s id=\"1\"><![CDATA[before]]></s>\n" +
                      c.entry + "\n<s id=\"3\"><![CDATA[after]]></s>\n</standard>\n");
        LockedTextMap texts;
        // Damage to a single entry does not make the load fail.
        EXPECT_TRUE(texts.Load(file, "", LockedTextMap::Standard));
        // The file is read by several tables; its damage is one message.
        EXPECT_TRUE(texts.Load(file, "", LockedTextMap::Standard));
        EXPECT_EQ("before", texts.Get(1));
        EXPECT_EQ(c.second, texts.Get(2));
        EXPECT_EQ("after", texts.Get(3));
        EXPECT_EQ("", texts.Get(9)) << "an unknown element's content is no text";
        int reported = 0;
        for (const std::string& text : recorder.Texts()) {
            // Only messages that begin with the path and a line count; a find result of 0 means a
            // match at the very start.
            reported += text.find(file + " line ") == 0 ? 1 : 0;
        }
        EXPECT_EQ(1, reported) << ::testing::PrintToString(recorder.Texts());
        // Indexing an empty list would be undefined. The empty text used instead cannot match the
        // prefix, so the check below then fails normally.
        const std::string first = recorder.Texts().empty() ? "" : recorder.Texts()[0];
        EXPECT_EQ(0u, first.find(file + " line 6: ")) << first;
    }
}

// The return value speaks for the primary file alone: it is false when that file is missing or has
// no version, yet the system texts are loaded in both cases.
TEST(LockedTextMapTest, AnUnreadableFileIsReportedAndTheOtherFilesTextsStay)
{
    SystemMessageRecorder recorder;
    TempDir dir;
    const std::string system =
        Write(dir, "s_01.xml", "<help>\n<h id=\"1\"><![CDATA[kept]]></h>\n</help>\n");
    const std::string missing = dir.File("missing_1.xml");
    LockedTextMap texts;
    EXPECT_FALSE(texts.Load(missing, system, LockedTextMap::Help));
    EXPECT_EQ("kept", texts.Get(1));
    EXPECT_EQ(1, CountNumber(recorder, 2, missing));

    // A primary file without version is not used; the system texts stay.
    const std::string noVersion =
        Write(dir, "p_1.xml", "<help>\n<h id=\"2\"><![CDATA[x]]></h>\n</help>\n");
    EXPECT_FALSE(texts.Load(noVersion, system, LockedTextMap::Help));
    EXPECT_EQ("kept", texts.Get(1));
    EXPECT_EQ("", texts.Get(2));
}

// The keyboard element counts from some version after 1.2 and up to 1.5; older files get de_CH
// whatever they say. Version 2.0 has a smaller minor number than 1.2, so it passes only if the
// major number is compared first.
TEST(LockedTextMapTest, TheKeyboardNameDependsOnTheFileVersion)
{
    TempDir dir;
    const struct
    {
        const char* version;
        const char* keyboard;
    } cases[] = {{"major=\"1\" minor=\"2\"", "de_CH"},
                 {"major=\"1\" minor=\"5\"", "fr_FR"},
                 {"major=\"2\" minor=\"0\"", "fr_FR"}};
    for (const auto& c : cases) {
        const std::string file = Write(dir, "k.xml",
                                       std::string("<fileversion ") + c.version +
                                           "/>\n<systemkeyboard path=\"fr_FR\"/>\n");
        LockedTextMap texts;
        EXPECT_TRUE(texts.Load(file, "", LockedTextMap::Standard));
        EXPECT_EQ(c.keyboard, texts.GetKeyboardName()) << c.version;
    }
}

class FontTableTest : public ::testing::Test
{
protected:
    // The resource manager is shared by the process, so it is dropped to keep fonts and user
    // counts out of the next test. The font tables are locals of the test bodies and are gone by
    // then.
    ~FontTableTest() override { CGUIResourceManager::Destroy(); }

    // The scale is captured by value, because the table may ask for it long after this call has
    // returned.
    FontTable Make(bool webClamp, double scale = 1.0)
    {
        return FontTable(
            dir.Path().string() + "/", [scale] { return scale; }, webClamp);
    }

    CGUIResourceManager& rm() { return CGUIResourceManager::Instance(); }

    TempDir dir;
};

// A style that the file itself already has is not asked of the kit again. The bold file therefore
// gets the normal style, and the bold and the plain request share one kit font with a single user.
TEST_F(FontTableTest, ABoldFileServesTheBoldRequestWithItsRegularStyle)
{
    FontTable fonts = Make(false);
    fonts.AddFont(3, "Heavy", "heavy.ttf", 100, false, true, false);
    const FontResource_t bold = fonts.Load({3, 0, 1, 0, 0, 20});
    EXPECT_EQ(uint32_t{FNT_NORMAL}, rm().GetFontStyle(bold));
    EXPECT_EQ(dir.Path().string() + "/appl/fonts/heavy.ttf", rm().GetFontName(bold));
    EXPECT_EQ(bold, fonts.Load({3, 0, 0, 0, 0, 20}));
    EXPECT_EQ(1u, rm().GetFontUserCount(bold));
    // Underline alone does not tell cached fonts apart.
    EXPECT_EQ(bold, fonts.Load({3, 0, 0, 1, 0, 20}));

    // A regular file asked for bold gets the kit's bold style, and italic only without bold.
    fonts.AddFont(4, "Plain", "plain.ttf", 100, true, false, false);
    EXPECT_EQ(uint32_t{FNT_BOLD}, rm().GetFontStyle(fonts.Load({4, 1, 1, 0, 0, 20})));
    EXPECT_EQ(uint32_t{FNT_ITALIC}, rm().GetFontStyle(fonts.Load({4, 1, 0, 0, 0, 20})));
    // Size 21 has not been loaded before, so a new kit font is made and the underline style can
    // show; a cached font would be returned without regard to underline.
    EXPECT_EQ(uint32_t{FNT_UNDERLINE}, rm().GetFontStyle(fonts.Load({4, 0, 0, 1, 0, 21})));
    // An italic file asked for bold italic keeps the italic request (bold wins the style).
    fonts.AddFont(5, "Slant", "slant.ttf", 100, false, false, true);
    // Find gives the request as the table stored it. For an italic file the italic flag is cleared
    // when it stands alone, but it stays when bold is asked for as well.
    EXPECT_EQ((FontSpec{5, 1, 1, 0, 0, 20}), fonts.Find(fonts.Load({5, 1, 1, 0, 0, 20})));
    EXPECT_EQ((FontSpec{5, 0, 0, 0, 0, 20}), fonts.Find(fonts.Load({5, 1, 0, 0, 0, 20})));
}

// The web clamp limits the requested size to 160 before the font's own factor is applied, so the
// kit may still get more than 160. Without the clamp, 200 x 150 % gives 300.
TEST_F(FontTableTest, SizesScaleByTheFactorAndTheWebClampCapsThem)
{
    FontTable web = Make(true);
    web.AddFont(1, "Big", "big.ttf", 150, true, false, false);
    const FontResource_t big = web.Load({1, 0, 0, 0, 0, 200});
    EXPECT_EQ(240u, rm().GetFontSize(big)); // 160 x 150 %
    // The stored request keeps the capped size, without the factor.
    EXPECT_EQ(160, web.Find(big).size);

    FontTable local = Make(false);
    local.AddFont(1, "Big", "big.ttf", 150, true, false, false);
    EXPECT_EQ(300u, rm().GetFontSize(local.Load({1, 0, 0, 0, 0, 200})));
}

// An id without definition gets the Arial file and family and a factor of 100 %, and is never
// reported as bold, even when the request asks for it.
TEST_F(FontTableTest, FontsWithoutDefinitionFallBack)
{
    FontTable fonts = Make(false);
    EXPECT_EQ("Arial.ttf", fonts.GetFileName(9));
    EXPECT_EQ("Arial", fonts.GetFamily(9));
    EXPECT_EQ(17u, fonts.GetScaledSize({9, 0, 0, 0, 0, 17}));
    EXPECT_FALSE(fonts.IsBold({9, 0, 1, 0, 0, 17}));
    // An unknown kit font is answered with font 1 at size 12 instead of an error.
    EXPECT_EQ((FontSpec{1, 0, 0, 0, 0, 12}), fonts.Find(12345));
    // The fall-back file is the name of the default font in the resource pack.
    EXPECT_EQ(dir.Path().string() + "/appl/fonts/Arial.ttf",
              rm().GetFontName(fonts.Load({9, 0, 0, 0, 0, 17})));
}

// Runs with two display scales to show where the scale counts: the print font's size goes from 10
// to 20, while a loaded font follows only its own factor, 12 x 50 % = 6, in both rounds.
TEST_F(FontTableTest, ReadXmlTakesThePrintFontAndPreloadsEveryFont)
{
    TempDir files;
    const std::string path = Write(
        files, "f_1.xml",
        std::string(Version) + "<textprint fontid=\"2\" size=\"10\" bold=\"1\" italic=\"0\"/>\n"
                               "<fonts>\n"
                               "<font id=\"1\" fontname=\"Sans\" filename=\"sans.ttf\" "
                               "fontsizefactor=\"100\" regular=\"1\" bold=\"0\" italic=\"0\"/>\n"
                               "<font id=\"2\" fontname=\"Mono\" filename=\"mono.ttf\" "
                               "fontsizefactor=\"50\" regular=\"1\" bold=\"0\" italic=\"0\"/>\n"
                               "</fonts>\n");
    for (double scale : {2.0, 1.0}) {
        FontTable fonts = Make(false, scale);
        EXPECT_TRUE(fonts.ReadXml(path));
        EXPECT_EQ((FontSpec{2, 0, 1, 0, 0, uint16_t(10 * scale)}), fonts.GetPrintFont());
        EXPECT_EQ(2u, fonts.FontCount());
        EXPECT_EQ("Mono", fonts.GetFamily(2));
        // Preloaded at size 12: the same request again is a cache hit with one user.
        const FontResource_t mono = fonts.Load({2, 0, 0, 0, 0, 12});
        EXPECT_EQ(6u, rm().GetFontSize(mono));
        EXPECT_EQ(1u, rm().GetFontUserCount(mono));
    }
}

// A missing file and a file without version both leave the table alone, and only the missing one
// makes ReadXml return false.
TEST_F(FontTableTest, UnusableFilesKeepTheCurrentFonts)
{
    SystemMessageRecorder recorder;
    FontTable fonts = Make(false);
    fonts.AddFont(1, "Sans", "sans.ttf", 100, true, false, false);
    const FontResource_t sans = fonts.Load({1, 0, 0, 0, 0, 12});

    const std::string missing = dir.File("missing.xml");
    EXPECT_FALSE(fonts.ReadXml(missing));
    EXPECT_EQ(1, CountNumber(recorder, 2, missing));
    TempDir files;
    // The file can be read but has no version: the call succeeds, unlike LockedTextMap::Load, and
    // its content is ignored.
    EXPECT_TRUE(fonts.ReadXml(Write(files, "v.xml", "<fonts/>\n")));
    EXPECT_EQ("Sans", fonts.GetFamily(1));
    // The same handle as before shows that the cached kit font was not freed and made anew.
    EXPECT_EQ(sans, fonts.Load({1, 0, 0, 0, 0, 12}));

    // A readable file replaces everything and frees the old kit fonts.
    EXPECT_TRUE(fonts.ReadXml(Write(files, "e.xml", Version)));
    // A file with a version but no fonts is valid too, and it empties the table.
    EXPECT_EQ(0u, fonts.FontCount());
    EXPECT_EQ(0u, rm().GetFontUserCount(sans));
}

namespace {

// Stands in for the real output and keeps the order of the fonts selected, so a test can tell a
// newly made font from a cached one.
class SelectRecordingAdaptor final : public Rnd::NullGraphicsAdaptor
{
public:
    SelectRecordingAdaptor() : NullGraphicsAdaptor(false) {}
    void SetFont(FontResource_t font) override { selected.push_back(font); }
    std::vector<FontResource_t> selected;
};

} // namespace

// Three loads give two selections, as the repeated request is served from the cache. Font 1 has no
// definition here, so the fall-back file is used.
TEST_F(FontTableTest, ANewKitFontIsSelectedThroughTheGraphicsFacade)
{
    auto adaptor = std::make_shared<SelectRecordingAdaptor>();
    ASSERT_TRUE(Rnd::GraphicsFacade::Init(adaptor));
    FontTable fonts = Make(false);
    const FontResource_t first = fonts.Load({1, 0, 0, 0, 0, 12});
    fonts.Load({1, 0, 0, 0, 0, 12}); // from the cache: no second selection
    const FontResource_t second = fonts.Load({1, 0, 0, 0, 0, 14});
    // The facade is process-wide and must not keep the adaptor for later tests. The test's own
    // shared pointer keeps the recorded list readable afterwards.
    Rnd::GraphicsFacade::Exit();
    EXPECT_EQ((std::vector<FontResource_t>{first, second}), adaptor->selected);
}
