#include <services/TextHelpers.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace Text = Tiller::Utility::Text;

namespace {

// ---- Case ----

TEST(TextCase, AsciiOnlyAndUtf8BytesStayIntact)
{
    EXPECT_EQ(Text::ToUpper("abc xyz 09 [`{"), "ABC XYZ 09 [`{");
    EXPECT_EQ(Text::ToLower("ABC XYZ 09 @[_"), "abc xyz 09 @[_");
    // a with diaeresis and A with diaeresis in UTF-8.
    EXPECT_EQ(Text::ToUpper("\xC3\xA4x"), "\xC3\xA4X");
    EXPECT_EQ(Text::ToLower("\xC3\x84X"), "\xC3\x84x");
    // Single Latin-1 bytes are not ASCII and stay too.
    EXPECT_EQ(Text::ToLower("\xC4"), "\xC4");
}

TEST(TextCase, LowerCharFollowsTheLatin1Table)
{
    struct Case
    {
        unsigned int code;
        unsigned int lower;
    };
    for (const Case c :
         {Case{'A', 'a'}, Case{'Z', 'z'}, Case{'a', 'a'}, Case{'@', '@'}, Case{'[', '['},
          Case{0xC0, 0xE0}, Case{0xC4, 0xE4}, Case{0xDE, 0xFE}, Case{0xD7, 0xD7}, Case{0xF7, 0xF7},
          Case{0xDF, 0xDF}, Case{0xFF, 0xFF}, Case{0xE4, 0xE4}, Case{0xB5, 0xB5},
          Case{0x100, 0x100}, Case{0x1E9E, 0x1E9E}}) {
        EXPECT_EQ(Text::ToLowerChar(c.code), c.lower) << std::hex << c.code;
    }
}

// ---- Masks ----

TEST(TextMask, PasswordGivesOneStarPerCharacter)
{
    EXPECT_EQ(Text::MaskPassword(""), "");
    EXPECT_EQ(Text::MaskPassword("abc"), "***");
    EXPECT_EQ(Text::MaskPassword("\xC3\xA4\xC3\xB6"), "**");
    EXPECT_EQ(Text::MaskPassword("\xE2\x82\xAC"
                                 "1"),
              "**");
}

TEST(TextMask, NumberMaskFillsFromTheRight)
{
    struct Case
    {
        const char* mask;
        int value;
        const char* result;
    };
    for (const Case c :
         {Case{"", 5, ""}, Case{"##.##", 5, "00.05"}, Case{"##", 123, "23"}, Case{"###", 0, "000"},
          Case{"###", -1, "295"}, Case{"##########", -1, "4294967295"}, Case{"#-#-#", 42, "0-4-2"},
          Case{"abc", 7, "abc"}, Case{"#,###", 1234, "1,234"}, Case{"###", INT_MIN, "648"}}) {
        EXPECT_EQ(Text::ApplyNumberMask(c.value, c.mask), c.result) << c.mask << " " << c.value;
    }
}

// ---- Separators ----

TEST(TextPath, TrailingSlash)
{
    EXPECT_EQ(Text::WithTrailingSlash(""), "");
    EXPECT_EQ(Text::WithTrailingSlash("dir"), "dir/");
    EXPECT_EQ(Text::WithTrailingSlash("dir/"), "dir/");
    EXPECT_EQ(Text::WithTrailingSlash("C:\\dir\\"), "C:\\dir\\");

    EXPECT_EQ(Text::StripTrailingSeparators("a/b/\\/"), "a/b");
    EXPECT_EQ(Text::StripTrailingSeparators("/\\/"), "");
    EXPECT_EQ(Text::StripTrailingSeparators("a"), "a");
}

TEST(TextPath, FileNameWithoutExtension)
{
    EXPECT_EQ(Text::FileNameWithoutExtension("C:\\proj\\appl\\recipe.ref"), "recipe");
    EXPECT_EQ(Text::FileNameWithoutExtension("dir/archive.tar.gz"), "archive.tar");
    EXPECT_EQ(Text::FileNameWithoutExtension("dir.d/noext"), "noext");
    EXPECT_EQ(Text::FileNameWithoutExtension("name"), "name");
    EXPECT_EQ(Text::FileNameWithoutExtension("dir/"), "");
}

// ---- Splitting ----

TEST(TextSplit, SplitAtFindsTheFirstSeparator)
{
    std::string before = "old";
    std::string after = "old";
    EXPECT_EQ(Text::SplitAt("key=value=more", "=", &before, &after), 3);
    EXPECT_EQ(before, "key");
    EXPECT_EQ(after, "value=more");

    EXPECT_EQ(Text::SplitAt("=x", "=", &before, &after), 0);
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "x");

    before = after = "kept";
    EXPECT_EQ(Text::SplitAt("none", "::", &before, &after), 0);
    EXPECT_EQ(before, "kept");
    EXPECT_EQ(after, "kept");

    EXPECT_EQ(Text::SplitAt("a::b", "::", nullptr, &after), 1);
    EXPECT_EQ(after, "b");
}

TEST(TextSplit, SplitAtMayWriteIntoItsOwnText)
{
    std::string text = "head|tail";
    EXPECT_EQ(Text::SplitAt(text, "|", &text, nullptr), 4);
    EXPECT_EQ(text, "head");
}

TEST(TextSplit, SplitAtPosition)
{
    std::string before;
    std::string after;
    EXPECT_EQ(Text::SplitAtPosition("abcdef", 2, &before, &after), 2);
    EXPECT_EQ(before, "ab");
    EXPECT_EQ(after, "cdef");

    before = after = "kept";
    EXPECT_EQ(Text::SplitAtPosition("abc", -1, &before, &after), 0);
    EXPECT_EQ(before, "kept");
    EXPECT_EQ(after, "kept");

    EXPECT_EQ(Text::SplitAtPosition("abc", 3, &before, &after), 3);
    EXPECT_EQ(before, "abc");
    EXPECT_EQ(after, "");
    // Past the end: no exception, the whole text goes before.
    EXPECT_EQ(Text::SplitAtPosition("abc", 10, &before, &after), 10);
    EXPECT_EQ(before, "abc");
    EXPECT_EQ(after, "");
}

TEST(TextSplit, PartAtLastOf)
{
    EXPECT_EQ(Text::PartAtLastOf(true, "dir/sub/file.txt", '/'), "file.txt");
    EXPECT_EQ(Text::PartAtLastOf(false, "dir/sub/file.txt", '/'), "dir/sub");
    EXPECT_EQ(Text::PartAtLastOf(false, "file.tar.gz", '.'), "file.tar");
    EXPECT_EQ(Text::PartAtLastOf(true, "dir/", '/'), "/");
    EXPECT_EQ(Text::PartAtLastOf(true, "plain", '/'), "plain");
    EXPECT_EQ(Text::PartAtLastOf(false, "plain", '/'), "plain");
    // Searching backwards from position 5 finds the first slash.
    EXPECT_EQ(Text::PartAtLastOf(false, "dir/sub/file", '/', 5), "dir");
    EXPECT_EQ(Text::PartAtLastOf(true, "dir/sub/file", '/', 5), "sub/file");
}

TEST(TextSplit, SubstringIsStdSubstr)
{
    EXPECT_EQ(Text::Substring("abcdef", 2, 3), "cde");
    EXPECT_EQ(Text::Substring("abcdef", 4), "ef");
    EXPECT_EQ(Text::Substring("abc", 3), "");
    EXPECT_THROW(Text::Substring("abc", 4), std::out_of_range);
}

// ---- Trimming and replacing ----

TEST(TextTrim, BlanksOnTheRequestedSides)
{
    EXPECT_EQ(Text::Trim("  a b  ", true, true), "a b");
    EXPECT_EQ(Text::Trim("  a b  ", true, false), "a b  ");
    EXPECT_EQ(Text::Trim("  a b  ", false, true), "  a b");
    EXPECT_EQ(Text::Trim("  a b  ", false, false), "  a b  ");
    EXPECT_EQ(Text::Trim("   ", true, false), "");
    EXPECT_EQ(Text::Trim("   ", false, true), "");
    EXPECT_EQ(Text::Trim("\ta\t", true, true), "\ta\t");
}

TEST(TextReplace, ReplaceAll)
{
    EXPECT_EQ(Text::ReplaceAll("a\\b\\c", "\\", "/"), "a/b/c");
    // A replacement holding the search text is not searched again.
    EXPECT_EQ(Text::ReplaceAll("x.x", "x", "xx"), "xx.xx");
    EXPECT_EQ(Text::ReplaceAll("%1 and %1", "%1", "v", 3), "%1 and v");
    EXPECT_EQ(Text::ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(Text::ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Text::ReplaceAll("abc", "b", ""), "ac");
    EXPECT_EQ(Text::ReplaceAll("abc", "b", "x", 10), "abc");
}

// ---- Numbers ----

TEST(TextNumber, DecimalDigitCount)
{
    struct Case
    {
        int value;
        int digits;
    };
    for (const Case c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{-9, 1}, Case{-10, 2},
                         Case{99999, 5}, Case{INT_MAX, 10}, Case{INT_MIN, 10}}) {
        EXPECT_EQ(Text::DecimalDigitCount(c.value), c.digits) << c.value;
    }
}

} // namespace
