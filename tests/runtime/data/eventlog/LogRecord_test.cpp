/*
 * Checks the building blocks of the event log without a server: cutting texts to their field,
 * category names, the sorted table of log files and the choice of a file name prefix. Texts are
 * cut by bytes but must stay valid UTF-8. The table orders files by day and then by number and
 * keeps a current entry.
 */
#include <eventlog/FilenamePrefixCreator.h>
#include <eventlog/LogFileTable.h>
#include <eventlog/LogRecord.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace EventLog {
namespace {

struct CutCase
{
    const char* name;
    std::string text;
    // Counted in bytes and including the ellipsis. A text as long as the limit is already cut.
    std::size_t limit;
    std::string stored;
};

class CopyTruncatedTest : public testing::TestWithParam<CutCase>
{
};

TEST_P(CopyTruncatedTest, StoresWholeOrCutWithEllipsis)
{
    char field[LogRecord::TextLimit + 1];
    // Filled with a non-zero byte so that a missing terminator shows up as extra x characters,
    // above all for the empty text.
    std::memset(field, 'x', sizeof field);
    CopyTruncated(field, GetParam().text, GetParam().limit);
    EXPECT_EQ(std::string(field), GetParam().stored);
}

// One character but three bytes in UTF-8, so a limit of 30 leaves 27 bytes of text and a limit of
// 200 leaves 197.
const std::string Ellipsis = "\xE2\x80\xA6";

// In ThreeByteCharacterEndingAtTheCut the character fills bytes 25 to 27 and ends exactly at the
// cut, so it stays. In TwoByteCharacterAtTheCut it goes as a whole, and 29 bytes are stored
// instead of 30.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CopyTruncatedTest,
    testing::Values(
        CutCase{"User29", std::string(29, 'u'), 30, std::string(29, 'u')},
        CutCase{"User30", std::string(30, 'u'), 30, std::string(27, 'u') + Ellipsis},
        CutCase{"Text250", std::string(250, 't'), 200, std::string(197, 't') + Ellipsis},
        // "é" takes bytes 26 and 27: a cut after byte 27 would split it.
        CutCase{"TwoByteCharacterAtTheCut", std::string(26, 'a') + "\xC3\xA9" + "bcd", 30,
                std::string(26, 'a') + Ellipsis},
        CutCase{"ThreeByteCharacterEndingAtTheCut", std::string(24, 'a') + "\xE2\x82\xAC" + "bcd",
                30, std::string(24, 'a') + "\xE2\x82\xAC" + Ellipsis},
        CutCase{"Empty", "", 30, ""}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(LogRecordTest, CategoryTextsAndOneColumnPieces)
{
    EXPECT_STREQ(CategoryText(0), "<Info>");
    EXPECT_STREQ(CategoryText(6), "<Message Log>");
    // Categories run from 0 to 6; a number beyond them gets a fixed text instead of reading past
    // the names.
    EXPECT_STREQ(CategoryText(7), "<Unknown>");
    EXPECT_STREQ(CategoryText(200), "<Unknown>");
    // A space replaces each tab, CR and LF one for one, so CR LF becomes two spaces.
    EXPECT_EQ(OneColumn("a\tb\r\nc"), "a b  c");
}

TEST(LogFileTableTest, KeepsDaysAndNumbersInOrderAndDropsTheOldest)
{
    LogFileTable table(3);
    EXPECT_FALSE(table.GetCurrent());
    EXPECT_TRUE(table.InsertSorted(200, 1));
    EXPECT_TRUE(table.InsertSorted(100, 5));
    EXPECT_TRUE(table.InsertSorted(200, 0));
    EXPECT_TRUE(table.InsertSorted(200, 0)) << "present already";
    // An index, not a count: three entries end at 2, so the repeated insert added nothing.
    EXPECT_EQ(table.LastUsed(), 2);
    EXPECT_EQ(table.At(0).date, 100u);
    EXPECT_EQ(table.At(1).number, 0);
    EXPECT_EQ(table.At(2).number, 1);
    EXPECT_TRUE(table.IsFull());
    // The full table does not grow: day 300 takes the last slot from day 200, number 1, and day
    // 100 stays first. The false result tells the caller of this case.
    EXPECT_FALSE(table.InsertSorted(300, 0)) << "later than all in a full table";
    EXPECT_EQ(table.At(2).date, 300u);
    EXPECT_EQ(table.GetCurrent()->date, 300u);

    EXPECT_EQ(table.RemoveFirst().date, 100u);
    EXPECT_EQ(table.LastUsed(), 1);
    EXPECT_TRUE(table.FindDay(200));
    // FindDay() makes the entry it finds the current one; before, that was day 300.
    EXPECT_EQ(table.GetCurrent()->number, 0);
    EXPECT_FALSE(table.FindDay(400));
    // A capacity of 0 is raised to 1, so there is room for one file.
    EXPECT_EQ(LogFileTable(0).Capacity(), 1);
}

// Accepts the stem followed by 8 to 10 digits and nothing else, such as demo_web12345678.
bool IsWebPrefix(const std::string& prefix)
{
    const std::string stem = "demo_web";
    if (prefix.rfind(stem, 0) != 0 || prefix.size() < stem.size() + 8 ||
        prefix.size() > stem.size() + 10) {
        return false;
    }
    return prefix.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

TEST(FilenamePrefixTest, WebPrefixIsUniqueInTheDirectory)
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("DEMO_2024-05-03_000.CSV")) << "x";
    EXPECT_EQ(UL::FilenamePrefixCreatorDefault("demo")(dir.Path().string()), "demo");
    const UL::FilenamePrefixCreatorWebUnique web("demo");
    const std::string first = web(dir.Path().string());
    EXPECT_TRUE(IsWebPrefix(first)) << first;
    EXPECT_NE(first, web(dir.Path().string())) << "two processes draw different numbers";
    EXPECT_TRUE(IsWebPrefix(web(dir.File("missing"))))
        << "an unlistable directory still gets a prefix";
}

} // namespace
} // namespace EventLog
