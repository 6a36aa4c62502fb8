/*
 * Writes small caption files into a temporary folder, loads them into the process-wide caption
 * table and checks the text each key code gives. Captions come from three places: the loaded file,
 * `Add`, and for character keys the code or parameter itself. The table is static, so the fixture
 * clears it before and after each test.
 */
#include <app/SystemKeyTexts.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class SystemKeyTextsTest : public testing::Test
{
protected:
    SystemKeyTextsTest() { SystemKeyTexts::Clear(); }
    ~SystemKeyTextsTest() override { SystemKeyTexts::Clear(); }

    // Wraps the given elements in a file with version 1.1, which the loader accepts, and returns
    // its folder without a trailing slash.
    std::string Folder(const std::string& name, const std::string& body)
    {
        const auto folder = m_Dir.Path() / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "SYSKEYTEXT.XML")
            << "<?xml version=\"1.0\"?>\n<keys>\n  <fileversion major=\"1\" minor=\"1\"/>\n"
            << body << "</keys>\n";
        return folder.string();
    }

    static std::string Text(uint32_t keyCode, uint32_t parameter = 0)
    {
        std::string out;
        return SystemKeyTexts::GetText(out, keyCode, parameter);
    }

    Halyard::Test::TempDir m_Dir;
};

TEST_F(SystemKeyTextsTest, LoadsCaptionsFirstOfAnIdWinsAndLineBreaks)
{
    const std::string folder =
        Folder("de_CH",
               "  <data id=\"1100\" text=\"Caps\\nLock\"/>\n  <data id=\"1100\" text=\"Other\"/>\n"
               "  <data id=\"1200\" text=\"Enter\"/>\n  <keysP id=\"1\" K200=\"a\" K201=\"b\" "
               "K202=\"c\" K203=\"d\"/>\n");
    ASSERT_TRUE(SystemKeyTexts::Load(folder));
    EXPECT_EQ(Text(1200), "Enter");
    EXPECT_EQ(Text(1250), ""); // absent: added empty
    // Needs the lookup just before: it added 1250 to the table, and code 1150 counts only when its
    // parameter is an id held there.
    EXPECT_TRUE(SystemKeyTexts::IsSystemKeyCode(1150, 1250));
    // 1100 lies in the character range, so its caption comes from the code.
    EXPECT_EQ(Text(1100), "L");
    std::string out;
    SystemKeyTexts::Add(5, "Caps\\nLock");
    EXPECT_EQ(SystemKeyTexts::GetText(out, 5, 0), "Caps\nLock");
}

TEST_F(SystemKeyTextsTest, FolderWithAndWithoutSlashLoadTheSameFile)
{
    const std::string folder = Folder("fr", "  <data id=\"1200\" text=\"Entree\"/>\n");
    for (const std::string& path : {folder, folder + "/"}) {
        SystemKeyTexts::Clear();
        ASSERT_TRUE(SystemKeyTexts::Load(path)) << path;
        EXPECT_EQ(Text(1200), "Entree");
    }
}

// A failed load must leave the table as it was. The bad file differs in version, 1.0 instead of
// 1.1, and its caption X must not appear.
TEST_F(SystemKeyTextsTest, MissingOrInvalidFileKeepsThePreviousCaptions)
{
    ASSERT_TRUE(SystemKeyTexts::Load(Folder("en", "  <data id=\"1200\" text=\"Enter\"/>\n")));
    EXPECT_FALSE(SystemKeyTexts::Load(m_Dir.File("nothing")));
    const auto bad = m_Dir.Path() / "bad";
    std::filesystem::create_directories(bad);
    std::ofstream(bad / "SYSKEYTEXT.XML")
        << "<keys><fileversion major=\"1\" minor=\"0\"/><data id=\"1200\" text=\"X\"/></keys>";
    EXPECT_FALSE(SystemKeyTexts::Load(bad.string()));
    EXPECT_EQ(Text(1200), "Enter");
}

// Codes up to 1149 are the character plus 1024: 1097 - 1024 = 73, which is I. Code 1196 takes the
// character from the parameter, encoded as UTF-8, and shows control codes with a caret: 3 becomes
// ^C, as 3 + 64 is the letter C.
TEST_F(SystemKeyTextsTest, CharacterKeys)
{
    struct Case
    {
        uint32_t keyCode;
        uint32_t parameter;
        const char* caption;
    };
    const Case cases[] = {
        {1196, 3, "^C"}, {1196, 1, "^A"},          {1196, 26, "^Z"},
        {1196, 65, "A"}, {1196, 0xE9, "\xC3\xA9"}, {1097, 0, "I"},
        {1065, 0, ")"},  {1057, 0, "!"},           {1149, 0, "}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.keyCode, c.parameter), c.caption) << c.keyCode << " " << c.parameter;
    }
}

TEST_F(SystemKeyTextsTest, SystemKeyCodes)
{
    EXPECT_TRUE(SystemKeyTexts::IsSystemKeyCode(1149, 0));
    EXPECT_TRUE(SystemKeyTexts::IsSystemKeyCode(1196, 0));
    EXPECT_FALSE(SystemKeyTexts::IsSystemKeyCode(1150, 0));
    // Adding a caption for id 0 is what turns 1150 with parameter 0 into a system key.
    SystemKeyTexts::Add(0, "Zero");
    EXPECT_TRUE(SystemKeyTexts::IsSystemKeyCode(1150, 0));
}

} // namespace
