#include "IniFile.h"

#include <linkpatchbay/ConfigFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using KCJ::ConfigFile;
using LinkPatchbayTest::IniFile;

class ConfigFileTest : public ::testing::Test
{
protected:
    ConfigFile::CommList Read(const std::string& text)
    {
        ConfigFile::CommList list;
        ConfigFile::Read(m_Ini.Write(text), list);
        return list;
    }

    // The exception's text, or "no exception".
    std::string ErrorOf(const std::string& text)
    {
        try {
            Read(text);
        } catch (const ConfigFile::Exception& error) {
            return error.what();
        }
        return "no exception";
    }

    IniFile m_Ini;
};

struct ValueCase
{
    const char* Written;
    const char* Read;
};

TEST_F(ConfigFileTest, ValuesLoseCommentsTrailingBlanksAndOuterQuotes)
{
    const ValueCase cases[] = {
        {"192.168.0.10 ; PLC 1", "192.168.0.10"},
        {"502;x", "502"},
        {"\"a;b\"", "a;b"},
        {"\"", "\""},
        {";only a comment", ""},
        {"\"quoted\"", "quoted"},
        {"a \"b;c\" d;e", "a \"b;c\" d"},
        {"x\t ;tab before", "x"},
        {"\"a\"b\"", "a\"b"},
        {"\"\"", ""},
        {"  padded  ", "padded"},
        {"a=b=c", "a=b=c"},
    };
    for (const ValueCase& c : cases) {
        const auto list = Read(std::string("[Communication0]\nString1=") + c.Written + "\n");
        ASSERT_EQ(list.size(), 1u) << c.Written;
        EXPECT_EQ(list[0].String1, c.Read) << c.Written;
    }
}

TEST_F(ConfigFileTest, EveryKnownKeyFillsItsOwnMemberAndOthersGoToTheMap)
{
    const auto list = Read("[Communication0]\n"
                           "Parameter1=p1\nParameter2=p2\nParameter3=p3\nParameter4=p4\n"
                           "String1=s1\nString2=s2\nType=t\nGroup=g\nModel=m\nBoard=b\n"
                           "Endianness=e\nTwistedOrder=to\nAlignment=a\nSlotOrCom=sc\n"
                           "LifeTimeCycle=ltc\nBreak=br\nStartupDelay=sd\nBaudRate=baud\n"
                           "Description=d\n"
                           "parameter1=lower\nReadTimeout=500\n");
    ASSERT_EQ(list.size(), 1u);
    const ConfigFile::CommParameters& p = list[0];
    const std::vector<std::pair<std::string, std::string>> members = {
        {p.Parameter1, "p1"}, {p.Parameter2, "p2"},   {p.Parameter3, "p3"},
        {p.Parameter4, "p4"}, {p.String1, "s1"},      {p.String2, "s2"},
        {p.Type, "t"},        {p.Group, "g"},         {p.Model, "m"},
        {p.Board, "b"},       {p.Endianness, "e"},    {p.TwistedOrder, "to"},
        {p.Alignment, "a"},   {p.SlotOrCom, "sc"},    {p.LifeTimeCycle, "ltc"},
        {p.Break, "br"},      {p.StartupDelay, "sd"}, {p.BaudRate, "baud"},
        {p.Description, "d"},
    };
    for (const auto& [actual, expected] : members) {
        EXPECT_EQ(actual, expected);
    }
    // Keys compare case-sensitively: the lower-case spelling is another key.
    const std::map<std::string, std::string> others = {{"ReadTimeout", "500"},
                                                       {"parameter1", "lower"}};
    EXPECT_EQ(p.OtherKeys, others);
}

struct ErrorCase
{
    const char* Text;
    const char* Error;
};

TEST_F(ConfigFileTest, ParseErrorsNameTheLineAndTheParserMessage)
{
    const ErrorCase cases[] = {
        {"[Communication0\nType=1\n", "(1): unmatched '['"},
        {"[Communication0]\n=5\n", "(2): key expected"},
        {"; comment\n[Communication0]\nType=1\nGroup\n", "(4): '=' character not found in line"},
        {"[Communication0]\nType=1\nType=2\n", "(3): duplicate key name"},
        {"[Communication0]\nType=1\n[Communication0]\nType=2\n", "(3): duplicate section name"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(ErrorOf(c.Text),
                  std::string("Communication config error: <unspecified file>") + c.Error)
            << c.Text;
    }
}

TEST_F(ConfigFileTest, ByteOrderMarksArePartOfTheFirstLine)
{
    const std::string expected =
        "Communication config error: <unspecified file>(1): '=' character not found in line";
    EXPECT_EQ(ErrorOf("\xEF\xBB\xBF[Communication0]\nType=16\n"), expected);

    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[Communication0]\r\nType=16\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(ErrorOf(utf16), expected);

    // A mark in front of a key line makes that line a key before any section.
    EXPECT_EQ(ErrorOf("\xEF\xBB\xBFType=16\n[Communication0]\nGroup=3\n"),
              "Communication config error: unexpected section name '\xEF\xBB\xBFType'");
}

TEST_F(ConfigFileTest, CrLfLinesReadLikeLfLines)
{
    const auto list = Read("[Communication0]\r\nString1=\"quoted\"\r\nString2=a ; note\r\n"
                           "\r\n[Communication1]\r\nType=7\r\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].String1, "quoted");
    EXPECT_EQ(list[0].String2, "a");
    EXPECT_EQ(list[1].Type, "7");
}

struct SectionCase
{
    const char* Name;
    int Index; // -1: a bad section name
};

TEST_F(ConfigFileTest, SectionNamesGiveTheIndexOrFail)
{
    const SectionCase cases[] = {
        {"Communication3", 3},
        {"Communication 4", 4},
        {"Communication+5", 5},
        {"Communication06", 6},
        {"Communication7 spare", 7},
        {"Communication-0", 0},
        {"Communication255", 255},
        {"Communication\t9", 9},
        {"General", -1},
        {"communication1", -1},
        {"Communication", -1},
        {"Communication-1", -1},
        {"Communication256", -1},
        {"Communication99999999999999", -1},
        {"CommunicationX", -1},
        {"Comm1", -1},
        {"Communication- 1", -1},
    };
    for (const SectionCase& c : cases) {
        const std::string text = std::string("[") + c.Name + "]\nType=16\n";
        if (c.Index < 0) {
            EXPECT_EQ(ErrorOf(text),
                      std::string("Communication config error: unexpected section name '") +
                          c.Name + "'");
            continue;
        }
        const auto list = Read(text);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(c.Index) + 1) << c.Name;
        EXPECT_EQ(list.back().Type, "16") << c.Name;
    }
}

TEST_F(ConfigFileTest, EmptySectionsAreCheckedInFileOrder)
{
    // The parser drops sections without keys; their names are still checked.
    EXPECT_EQ(ErrorOf("[General]\n"),
              "Communication config error: unexpected section name 'General'");
    EXPECT_EQ(ErrorOf("; start\n  [ Options ]  \n; no keys\n\n[Communication0]\nType=1\n"),
              "Communication config error: unexpected section name 'Options'");

    ConfigFile::CommList list;
    const std::string path =
        m_Ini.Write("[Communication0]\nType=1\n[General]\n[Communication1]\nType=2\n");
    EXPECT_THROW(ConfigFile::Read(path, list), ConfigFile::BadSectionName);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Type, "1");

    // An empty section with a good name stores nothing and replaces nothing.
    const auto good = Read("[Communication0]\nType=1\n[Communication3]\n[Communication0 x]\n");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].Type, "1");
}

TEST_F(ConfigFileTest, AKeyBeforeTheFirstSectionIsABadSectionName)
{
    EXPECT_EQ(ErrorOf("Type=16\n[Communication0]\nGroup=3\n"),
              "Communication config error: unexpected section name 'Type'");
    EXPECT_EQ(ErrorOf("Communication0=1\n"),
              "Communication config error: unexpected section name 'Communication0'");
}

TEST_F(ConfigFileTest, TheListGrowsToTheHighestIndexWithEmptyEntries)
{
    const auto list = Read("[Communication2]\nType=16\n");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Type, "");
    EXPECT_TRUE(list[1].OtherKeys.empty());
    EXPECT_EQ(list[2].Type, "16");
}

TEST_F(ConfigFileTest, ALaterSectionOfTheSameIndexReplacesTheWholeEntry)
{
    const auto list = Read("[Communication1]\nType=1\nString1=first\nExtra=x\n"
                           "[Communication01]\nType=2\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Type, "2");
    EXPECT_EQ(list[1].String1, "");
    EXPECT_TRUE(list[1].OtherKeys.empty());
}

TEST_F(ConfigFileTest, AFailureKeepsTheEntriesStoredBeforeIt)
{
    ConfigFile::CommList list;
    const std::string path = m_Ini.Write("[Communication0]\nType=1\n[General]\nX=1\n"
                                         "[Communication1]\nType=2\n");
    EXPECT_THROW(ConfigFile::Read(path, list), ConfigFile::BadSectionName);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Type, "1");
}

TEST_F(ConfigFileTest, ReadingASecondFileKeepsWhatItDoesNotName)
{
    ConfigFile::CommList list;
    ConfigFile::Read(m_Ini.Write("[Communication0]\nType=1\n[Communication1]\nType=2\n", "a.ini"),
                     list);
    ConfigFile::Read(m_Ini.Write("[Communication1]\nType=3\n", "b.ini"), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Type, "1");
    EXPECT_EQ(list[1].Type, "3");
}

TEST_F(ConfigFileTest, EmptyFilesAndCommentsGiveNoEntries)
{
    EXPECT_TRUE(Read("").empty());
    EXPECT_TRUE(Read("; nothing\n# here\n\n   \n").empty());
}

TEST_F(ConfigFileTest, FilesThatCannotBeOpened)
{
    const std::string missing = m_Ini.Directory().File("missing.ini");
    const std::vector<std::string> paths = {missing, "", std::string("bad\xFF.ini"),
                                            m_Ini.Directory().Path().string()};
    for (const std::string& path : paths) {
        ConfigFile::CommList list;
        try {
            ConfigFile::Read(path, list);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const ConfigFile::FileOpenError& error) {
            EXPECT_EQ(error.what(), "Communication config error: Cannot open file '" + path + "'");
        }
        EXPECT_TRUE(list.empty());
    }
    // A NUL would cut the path short and open another file.
    ConfigFile::CommList list;
    const std::string readable = m_Ini.Write("[Communication0]\nType=1\n");
    EXPECT_THROW(ConfigFile::Read(readable + std::string(1, '\0') + "x", list),
                 ConfigFile::FileOpenError);
}

TEST_F(ConfigFileTest, AccessBeyondTheEndNamesIndexAndCount)
{
    const auto list = Read("[Communication2]\nType=1\n");
    EXPECT_EQ(&ConfigFile::At(list, 2), &list[2]);
    try {
        ConfigFile::At(list, 5);
        FAIL() << "no exception";
    } catch (const ConfigFile::ConfigFileIndexInvalid& error) {
        EXPECT_STREQ(error.what(),
                     "Communication config error: tried to access invalid communication (5 < 3)");
    }
    EXPECT_THROW(ConfigFile::At(list, 3), ConfigFile::ConfigFileIndexInvalid);
}

TEST_F(ConfigFileTest, JunkEndsInTheLibrarysExceptions)
{
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        junk += static_cast<char>((i * 7919) & 0xFF);
    }
    const std::vector<std::string> texts = {
        junk,
        "[Communication0]\nString1=" + std::string(1 << 20, 'x') + "\n",
        std::string("[Communication0]\nType=1\0\n", 25),
        "[]\nA=1\n",
        "[Communication0]\n[Communication1]\n",
    };
    for (const std::string& text : texts) {
        ConfigFile::CommList list;
        try {
            ConfigFile::Read(m_Ini.Write(text), list);
        } catch (const ConfigFile::Exception&) {
        }
    }
    const auto huge = Read("[Communication0]\nString1=" + std::string(1 << 20, 'x') + "\n");
    EXPECT_EQ(huge[0].String1.size(), 1u << 20);
}

} // namespace
