#include <services/TextEncoding.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Text = Tiller::Utility::Text;

namespace {

const std::string Euro = "\xE2\x82\xAC";

TEST(TextUtf8, LengthAndCharacterPosition)
{
    const std::string text = "a\xC3\xA4" + Euro + "b";
    EXPECT_EQ(Text::Utf8Length(text), 4u);
    EXPECT_EQ(Text::Utf8Length(""), 0u);
    EXPECT_EQ(Text::Utf8CharAt(text, 0), text.data());
    EXPECT_EQ(Text::Utf8CharAt(text, 2), text.data() + 3);
    EXPECT_EQ(Text::Utf8CharAt(text, 3), text.data() + 6);
    EXPECT_EQ(Text::Utf8CharAt(text, 4), nullptr);
}

TEST(TextUtf8, LeftOfCStringStopsAtTheFirstZero)
{
    const std::string text = std::string("\xC3\xA4\xC3\xB6x\0yz", 8);
    EXPECT_EQ(Text::Utf8LeftOfCString(text, 2), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(Text::Utf8LeftOfCString(text, 10), "\xC3\xA4\xC3\xB6x");
    EXPECT_EQ(Text::Utf8LeftOfCString(text, 0), "");
}

TEST(TextGui, KitStringsRoundTripUpToTheFirstZero)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e";
    EXPECT_EQ(Text::FromGuiString(Text::ToGuiString(text)), text);
    EXPECT_EQ(Text::FromGuiString(std::string("ab\0cd", 5)), "ab");
}

TEST(TextWiden, GivesUtf16LittleEndianUnits)
{
    EXPECT_EQ(Text::Widen("A\xC3\xA4" + Euro), u"A\u00E4\u20AC");
    EXPECT_EQ(Text::Widen("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Text::Widen(""), u"");
    // Invalid UTF-8 keeps what was converted before it.
    EXPECT_EQ(Text::Widen("ok\xFF"), u"ok");
}

TEST(TextWiden, BigEndianUnitsHoldTheBytesAsWritten)
{
    const std::u16string units = Text::ToUtf16Be("A" + Euro);
    ASSERT_EQ(units.size(), 2u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(units.data());
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x41);
    EXPECT_EQ(bytes[2], 0x20);
    EXPECT_EQ(bytes[3], 0xAC);
}

struct PageCase
{
    unsigned int id;
    std::string utf8;
    std::string encoded;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << "id " << c.id;
}

class TextToEncodingTest : public ::testing::TestWithParam<PageCase>
{
};

// A letter that each page holds at its own code, so a page taken for its neighbour shows.
TEST_P(TextToEncodingTest, ConvertsIntoThePageOfTheId)
{
    const PageCase c = GetParam();
    EXPECT_EQ(Text::ToEncoding("a" + c.utf8, c.id), "a" + c.encoded) << c.id;
    EXPECT_EQ(Text::LengthInEncoding("a" + c.utf8, c.id), 1 + c.encoded.size());
}

INSTANTIATE_TEST_SUITE_P(
    AllPages, TextToEncodingTest,
    ::testing::Values(PageCase{3, "\xC3\xBF", "\xFF"},      // y diaeresis, ISO-8859-1
                      PageCase{4, "\xC5\x91", "\xF5"},      // o double acute, -2
                      PageCase{5, "\xC4\x9F", "\xBB"},      // g breve, -3
                      PageCase{6, "\xC4\xB8", "\xA2"},      // kra, -4
                      PageCase{7, "\xD0\x96", "\xB6"},      // Cyrillic Zhe, -5
                      PageCase{8, "\xCE\xA9", "\xD9"},      // Greek Omega, -7
                      PageCase{9, "\xC4\xB1", "\xFD"},      // dotless i, -9
                      PageCase{10, "\xC5\x8B", "\xBF"},     // eng, -10
                      PageCase{11, "\xE2\x80\x9D", "\xA1"}, // right double quote, -13
                      PageCase{12, "\xC5\xB5", "\xF0"},     // w circumflex, -14
                      PageCase{13, "\xE2\x82\xAC", "\xA4"}, // euro, -15
                      PageCase{14, "\xC8\x99", "\xBA"}));   // s comma below, -16

TEST(TextToEncoding, IdsOutsideThePagesGiveAnEmptyText)
{
    for (const unsigned int id : {0u, 1u, 2u, 15u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Text::ToEncoding("abc", id), "") << id;
    }
}

TEST(TextToEncoding, UnmappableCharacterKeepsWhatCameBefore)
{
    EXPECT_EQ(Text::ToEncoding("ab" + Euro + "cd", 3), "ab");
}

TEST(TextLengthInEncoding, EuroSignPerEncoding)
{
    EXPECT_EQ(Text::LengthInEncoding(Euro, 0), 3u);
    EXPECT_EQ(Text::LengthInEncoding(Euro, 1), 1u);
    EXPECT_EQ(Text::LengthInEncoding(Euro, 2), 1u);
    EXPECT_EQ(Text::LengthInEncoding(Euro, 13), 1u);
    // ISO-8859-1 has no euro sign: nothing converts.
    EXPECT_EQ(Text::LengthInEncoding(Euro, 3), 0u);
}

TEST(TextLengthInEncoding, SurrogatePairsCountTwoUnits)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_EQ(Text::LengthInEncoding(emoji, 0), 4u);
    EXPECT_EQ(Text::LengthInEncoding(emoji, 1), 2u);
    EXPECT_EQ(Text::LengthInEncoding(emoji, 2), 2u);
}

TEST(TextLengthInEncoding, UnknownIdIsAllOnes)
{
    for (const unsigned int id : {15u, 16u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Text::LengthInEncoding("abc", id), 0xFFFFFFFFu) << id;
    }
    EXPECT_EQ(Text::LengthInEncoding("", 1), 0u);
}

} // namespace
