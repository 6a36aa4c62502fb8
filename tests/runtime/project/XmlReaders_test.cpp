/*
 * Checks the XML readers for language files, key texts and system messages on files written to a
 * temporary directory. The readers move forward only: each call takes the next element, so the
 * calls follow the order of the file, and a faulty entry is passed over by the call that fails on
 * it. Results come in two parts, the return value and, for texts, an end flag that tells the end
 * of a class from a fault. The parameterised tests run with and without white space between the
 * tags, which must make no difference.
 */
#include <project/ProjectXmlReader.h>
#include <project/TextXmlReader.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

using Project::ProjectXmlReader;
using Project::TextXmlReader;

// The text without white space between a ">" and the next "<".
std::string Compact(const std::string& xml)
{
    std::string out;
    std::size_t i = 0;
    while (i < xml.size()) {
        out += xml[i];
        // White space is dropped only if a "<" follows it, so "<a>\n  <b>" becomes "<a><b>" while
        // text after a tag keeps its spaces.
        if (xml[i] == '>') {
            std::size_t j = i + 1;
            // The cast is needed because std::isspace is undefined for negative char values.
            while (j < xml.size() && std::isspace(static_cast<unsigned char>(xml[j]))) {
                ++j;
            }
            if (j < xml.size() && xml[j] == '<') {
                i = j;
                continue;
            }
        }
        ++i;
    }
    return out;
}

// Every fixture is read twice: as written (indented) and with the white space between tags gone.
class XmlReadersTest : public testing::TestWithParam<bool>
{
protected:
    std::string Write(const std::string& name, const std::string& xml)
    {
        const std::string text = GetParam() ? Compact(xml) : xml;
        const std::string path = m_Dir.File(name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a reader opens it. A second write to the same name replaces the content.
        std::ofstream(path) << text;
        return path;
    }

    Halyard::Test::TempDir m_Dir;
};

// For calls where only success matters. It still uses up one font element, so the number of calls
// counts.
bool ReadFontOk(ProjectXmlReader& reader)
{
    int32_t id = 0;
    int32_t factor = 0;
    std::string name;
    std::string file;
    bool regular = false;
    bool bold = false;
    bool italic = false;
    return reader.ReadFont(id, name, file, factor, regular, bold, italic);
}

// The attributes of textprint are deliberately out of order and must be matched by name. A font
// has seven known attributes; the second font adds an unknown one at the end, the third has one in
// the middle and lacks italic.
const char* const LanguageFile = R"(<?xml version="1.0" encoding="utf-8"?>
<language>
  <fileversion major="1" minor="5"/>
  <textprint italic="1" fontid="3" size="12" bold="0"/>
  <systemkeyboard path="fr_FR"/>
  <fonts>
    <font id="1" fontname="Sans" filename="sans.ttf" fontsizefactor="90" regular="1" bold="0" italic="0"/>
    <font id="2" fontname="Mono" filename="mono.ttf" fontsizefactor="100" regular="1" bold="1" italic="0" extra="x"/>
    <font id="3" fontname="Bad" extra="x" filename="b.ttf" fontsizefactor="100" regular="1" bold="1"/>
  </fonts>
  <standard>
    <s id="10"><![CDATA[Start]]></s>
    <e id="11"><![CDATA[Two words]]></e>
  </standard>
  <error>
    <e id="20">plain text</e>
  </error>
</language>
)";

TEST_P(XmlReadersTest, ReadsALanguageFileInOrder)
{
    ProjectXmlReader reader;
    ASSERT_TRUE(reader.Open(Write("texts_01.xml", LanguageFile)));
    uint16_t major = 0;
    uint16_t minor = 0;
    ASSERT_TRUE(reader.ReadFileVersion(major, minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 5);

    // The start values differ from those in the file, so an output that is not written shows up.
    int32_t fontId = -1;
    int32_t size = -1;
    bool bold = true;
    bool italic = false;
    ASSERT_TRUE(reader.ReadTextPrint(fontId, size, bold, italic));
    EXPECT_EQ(fontId, 3);
    EXPECT_EQ(size, 12);
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);

    std::string keyboard;
    ASSERT_TRUE(reader.ReadSystemKeyboard(keyboard));
    EXPECT_EQ(keyboard, "fr_FR");

    int32_t id = 0;
    std::string fontName;
    std::string fileName;
    int32_t factor = 0;
    bool regular = false;
    ASSERT_TRUE(reader.ReadFont(id, fontName, fileName, factor, regular, bold, italic));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(fontName, "Sans");
    EXPECT_EQ(fileName, "sans.ttf");
    EXPECT_EQ(factor, 90);
    EXPECT_TRUE(ReadFontOk(reader));  // unknown eighth attribute
    EXPECT_FALSE(ReadFontOk(reader)); // unknown attribute among the first seven
    EXPECT_FALSE(ReadFontOk(reader)); // end of the list

    std::string text;
    bool end = true;
    ASSERT_TRUE(reader.ReadText(ProjectXmlReader::StandardTexts, id, text, end));
    EXPECT_FALSE(end);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(text, "Start");
    ASSERT_TRUE(reader.ReadText(ProjectXmlReader::StandardTexts, id, text, end));
    EXPECT_EQ(text, "Two words");
    // The end of a class that was read is reported as true with the end flag set; id and text are
    // then not to be used.
    ASSERT_TRUE(reader.ReadText(ProjectXmlReader::StandardTexts, id, text, end));
    EXPECT_TRUE(end);

    // Plain character data instead of a CDATA section is a faulty entry: it is passed over, so
    // that the texts around it stay, and the class ends after it.
    EXPECT_TRUE(reader.ReadText(ProjectXmlReader::ErrorTexts, id, text, end));
    EXPECT_TRUE(end);

    // A missing class ends at once.
    EXPECT_FALSE(reader.ReadText(ProjectXmlReader::HelpTexts, id, text, end));
    EXPECT_TRUE(end);
    EXPECT_FALSE(reader.ReadText(7, id, text, end));
}

TEST_P(XmlReadersTest, FileVersionNeedsMajorThenMinor)
{
    ProjectXmlReader reader;
    ASSERT_TRUE(reader.Open(Write(
        "v.xml",
        "<l>\n <fileversion minor=\"5\" major=\"2\"/>\n <systemkeyboard path=\"x\"/>\n</l>")));
    uint16_t major = 9;
    uint16_t minor = 9;
    // The version element is found, so the call succeeds, but with minor first neither output is
    // written and both keep their 9.
    EXPECT_TRUE(reader.ReadFileVersion(major, minor));
    EXPECT_EQ(major, 9);
    EXPECT_EQ(minor, 9);
    // Neither version was taken: an old file, whose keyboard is the default.
    std::string keyboard;
    EXPECT_TRUE(reader.ReadSystemKeyboard(keyboard));
    EXPECT_EQ(keyboard, "de_CH");
}

TEST_P(XmlReadersTest, SystemKeyboardByVersion)
{
    struct Case
    {
        const char* version;
        const char* element;
        bool result;
        const char* keyboard;
    };
    // The path counts from version 1.5 on, and major is compared first, so 2.0 is newer than 1.5.
    // Before that the default is a success whatever the element says. From then on an extra
    // attribute or a missing element fails, but the default is still filled in.
    const Case cases[] = {
        {"major=\"1\" minor=\"4\"", "<systemkeyboard path=\"fr\"/>", true, "de_CH"},
        {"major=\"1\" minor=\"5\"", "<systemkeyboard path=\"fr\"/>", true, "fr"},
        {"major=\"2\" minor=\"0\"", "<systemkeyboard path=\"fr\"/>", true, "fr"},
        {"major=\"2\" minor=\"0\"", "<systemkeyboard path=\"fr\" x=\"1\"/>", false, "de_CH"},
        {"major=\"2\" minor=\"0\"", "", false, "de_CH"},
    };
    for (const Case& c : cases) {
        ProjectXmlReader reader;
        const std::string xml =
            std::string("<l>\n  <fileversion ") + c.version + "/>\n  " + c.element + "\n</l>\n";
        ASSERT_TRUE(reader.Open(Write("k.xml", xml)));
        uint16_t major = 0;
        uint16_t minor = 0;
        ASSERT_TRUE(reader.ReadFileVersion(major, minor));
        std::string keyboard;
        EXPECT_EQ(reader.ReadSystemKeyboard(keyboard), c.result) << xml;
        EXPECT_EQ(keyboard, c.keyboard) << xml;
    }
}

TEST_P(XmlReadersTest, SizeFactorOnlyFromVersionOneZeroOn)
{
    // This font has no fontsizefactor. Version 1.0 accepts that and takes 100, while version 2.0
    // refuses the font.
    const char* font = "<fonts>\n <font id=\"1\" fontname=\"S\" filename=\"s.ttf\" regular=\"1\" "
                       "bold=\"0\" italic=\"0\"/>\n</fonts>";
    for (const auto& [version, complete] : {std::pair{"major=\"1\" minor=\"0\"", true},
                                            std::pair{"major=\"2\" minor=\"0\"", false}}) {
        ProjectXmlReader reader;
        ASSERT_TRUE(reader.Open(Write("f.xml", std::string("<l>\n<fileversion ") + version +
                                                   "/>\n" + font + "\n</l>")));
        uint16_t major = 0;
        uint16_t minor = 0;
        ASSERT_TRUE(reader.ReadFileVersion(major, minor));
        int32_t id = 0;
        int32_t factor = 0;
        std::string name;
        std::string file;
        bool regular = false;
        bool bold = false;
        bool italic = false;
        EXPECT_EQ(reader.ReadFont(id, name, file, factor, regular, bold, italic), complete)
            << version;
        if (complete) {
            EXPECT_EQ(factor, 100);
        }
    }
}

TEST_P(XmlReadersTest, MissingEmptyAndBrokenFilesFail)
{
    ProjectXmlReader missing;
    EXPECT_FALSE(missing.Open(m_Dir.File("none.xml")));
    ProjectXmlReader empty;
    EXPECT_FALSE(empty.Open(Write("empty.xml", "")));
    ProjectXmlReader broken;
    // Opening succeeds although the file breaks off later, because the reader parses only as far
    // as the calls go.
    ASSERT_TRUE(broken.Open(
        Write("broken.xml", "<l>\n <standard>\n  <s id=\"1\"><![CDATA[x]]></s>\n <oops")));
    int32_t id = 0;
    std::string text;
    bool end = false;
    EXPECT_TRUE(broken.ReadText(0, id, text, end));
    // The broken tag gives false without the end flag, which sets it apart from the end of a
    // class.
    EXPECT_FALSE(broken.ReadText(0, id, text, end));
    EXPECT_FALSE(end);
    uint16_t major = 0;
    uint16_t minor = 0;
    EXPECT_FALSE(broken.ReadFileVersion(major, minor));
}

// The backslash and the n in the first text are two characters, since this is a raw string. Both
// minor before major and text before id are accepted by this reader, unlike the version order in
// ProjectXmlReader.
const char* const KeyFile = R"(<?xml version="1.0"?>
<syskeytext>
  <fileversion minor="1" major="1"/>
  <data text="Caps\nLock" id="5"/>
  <data id="6"/>
  <data id="7" text="Enter"/>
  <keysP id="1" K200="a" K201="b" K202="c" K203="d"/>
  <keysP id="2" K200="a" K201="b" K203="d"/>
</syskeytext>
)";

TEST_P(XmlReadersTest, TextReaderReadsDataAndKeyTexts)
{
    TextXmlReader reader;
    const std::string path = Write("SYSKEYTEXT.XML", KeyFile);
    ASSERT_TRUE(reader.Open(path));
    EXPECT_FALSE(reader.Open(path)); // already open
    int32_t id = 0;
    std::string text;
    ASSERT_TRUE(reader.ReadData(id, text));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(text, "Caps\\nLock");
    // The entry without a text fails but is consumed, so the next call finds id 7.
    EXPECT_FALSE(reader.ReadData(id, text)); // no text
    ASSERT_TRUE(reader.ReadData(id, text));
    EXPECT_EQ(text, "Enter");

    std::string k200;
    std::string k201;
    std::string k202 = "stale";
    std::string k203;
    ASSERT_TRUE(reader.ReadKeyTexts("keysP", id, k200, k201, k202, k203));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(k202, "c");
    // K202 is missing in this element: the call fails, and the output is cleared instead of
    // keeping the "c" of the call before.
    EXPECT_FALSE(reader.ReadKeyTexts("keysP", id, k200, k201, k202, k203));
    EXPECT_EQ(k202, "");
    EXPECT_FALSE(reader.ReadKeyTexts("keysP", id, k200, k201, k202, k203));

    // After Close the same reader can open the file again; without it a second Open is refused, as
    // above.
    reader.Close();
    EXPECT_TRUE(reader.Open(path));
}

TEST_P(XmlReadersTest, TextReaderNeedsAPositiveVersion)
{
    // Major and minor must both be above zero, so 1.0 and 0.3 fail just like an element without
    // attributes.
    for (const char* version : {"major=\"1\" minor=\"0\"", "major=\"0\" minor=\"3\"", ""}) {
        TextXmlReader reader;
        EXPECT_FALSE(
            reader.Open(Write("v.xml", std::string("<k>\n <fileversion ") + version + "/>\n</k>")))
            << version;
    }
    TextXmlReader reader;
    EXPECT_FALSE(reader.Open(m_Dir.File("missing.xml")));
    EXPECT_FALSE(reader.Open(Write("no.xml", "<k>\n <data id=\"1\" text=\"x\"/>\n</k>")));
}

// The names become part of the test names, so a failure tells which form of the file was read.
INSTANTIATE_TEST_SUITE_P(Indentation, XmlReadersTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Compact" : "Indented";
                         });

} // namespace

#include <project/SystemMessageXmlReader.h>

namespace {

// This reader returns false at the end of a class, with the end flag set, where ProjectXmlReader
// returns true. A caller must look at the flag to tell the end from a fault.
TEST(SystemMessageXmlReaderTest, EndOfTheClassIsFalseWithEnd)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("texts_00.xml");
    std::ofstream(path) << "<l>\n <fileversion major=\"1\" minor=\"2\"/>\n <system>\n  <sys "
                           "id=\"4\"><![CDATA[Four]]></sys>\n </system>\n</l>\n";
    Project::SystemMessageXmlReader reader;
    ASSERT_TRUE(reader.Open(path));
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(reader.ReadFileVersion(major, minor));
    EXPECT_EQ(minor, 2);
    int number = 0;
    std::string text;
    bool end = true;
    ASSERT_TRUE(reader.ReadNextText(3, number, text, end));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(text, "Four");
    EXPECT_FALSE(reader.ReadNextText(3, number, text, end));
    EXPECT_TRUE(end);
}

} // namespace
