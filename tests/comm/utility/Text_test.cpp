/*
 * Checks the text helpers: conversions between UTF-8, UTF-16 and the ISO-8859 pages, then
 * counting, cutting and validating UTF-8, and last trimming and number texts. Conversions return a
 * flag and write to an output argument, which after a failure holds the text converted so far, so
 * most tests look at both. Round trips feed the output of one converter to its opposite. Broken
 * input is tested as much as good input, because the converters, the validity check and the
 * counting functions treat it differently.
 */
#include <util/Text.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

namespace Text = Tiller::Utility::Text;

namespace {

// A UTF-16BE text as the converters hold it: each unit's bytes in the order iconv wrote them.
std::u16string AsHeldBigEndian(const std::u16string& units)
{
    std::u16string held;
    for (const char16_t unit : units) {
        const auto bytes = static_cast<uint16_t>(unit);
        const unsigned char raw[2] = {static_cast<unsigned char>(bytes >> 8),
                                      static_cast<unsigned char>(bytes & 0xFF)};
        // The first byte goes into the low half, as on a little-endian machine. U+20AC is written
        // as 0x20, 0xAC and so is held as the unit 0xAC20.
        held.push_back(static_cast<char16_t>(raw[0] | (raw[1] << 8)));
    }
    return held;
}

// ---- Conversions ----

TEST(TextConversion, GermanWordToLatin1ShrinksToOneBytePerCharacter)
{
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it. The word has 7 bytes here and 5 in Latin-1.
    const std::string word = "Gr\xC3\xB6\xC3\x9F"
                             "e";
    std::string latin;
    ASSERT_TRUE(Text::Utf8ToIso8859_1(word, latin));
    EXPECT_EQ(latin, "Gr\xF6\xDF"
                     "e");

    std::string back;
    ASSERT_TRUE(Text::Iso8859_1ToUtf8(latin, back));
    EXPECT_EQ(back, word);
}

TEST(TextConversion, EmptyInputSucceedsAndLeavesOutputAlone)
{
    // Other conversions replace the output, but an empty input returns true without touching it. A
    // caller that reuses a string must not take the old contents for the result.
    std::string narrow = "kept";
    std::u16string wide = u"kept";
    EXPECT_TRUE(Text::Utf8ToIso8859_1("", narrow));
    EXPECT_TRUE(Text::Utf8ToUtf16Le("", wide));
    EXPECT_EQ(narrow, "kept");
    EXPECT_EQ(wide, u"kept");

    EXPECT_TRUE(Text::Utf16LeToUtf8(u"", narrow));
    EXPECT_EQ(narrow, "kept");
}

TEST(TextConversion, UnknownEncodingFails)
{
    std::string out;
    std::u16string wide;
    // The unknown name stands once as the target and twice as the source, with narrow and wide
    // strings on either side.
    EXPECT_FALSE(Text::IconvConvert("UTF-8", "abc", "NO-SUCH-CHARSET", out));
    EXPECT_FALSE(Text::IconvConvert("NO-SUCH-CHARSET", "abc", "UTF-16LE", wide));
    EXPECT_FALSE(Text::IconvConvert("NO-SUCH-CHARSET", std::u16string(u"abc"), "UTF-8", out));
}

TEST(TextConversion, UnmappableCharacterFailsWithTheTextBeforeIt)
{
    std::string out;
    EXPECT_FALSE(Text::Utf8ToIso8859_1("ab\xE4\xB8\xAD"
                                       "cd",
                                       out)); // U+4E2D
    // The text before the bad character is delivered, so a filled output is no sign of success;
    // the returned flag is.
    EXPECT_EQ(out, "ab");

    // The euro sign exists on page 15 but not on page 1.
    EXPECT_FALSE(Text::Utf8ToIso8859_1("\xE2\x82\xAC", out));
    ASSERT_TRUE(Text::Utf8ToIso8859_15("\xE2\x82\xAC", out));
    EXPECT_EQ(out, "\xA4");
}

TEST(TextConversion, UndefinedLatinByteFails)
{
    // 0xA5 has no character on page 3.
    std::string out;
    EXPECT_FALSE(Text::Iso8859_3ToUtf8("a\xA5", out));
    EXPECT_EQ(out, "a");
}

struct InvalidUtf8Case
{
    const char* name;
    std::string bytes;
};

class TextInvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case>
{
};

TEST_P(TextInvalidUtf8, EveryConverterFromUtf8Fails)
{
    // The good prefix shows that a converter stops at the bad bytes and keeps what came before
    // them.
    const std::string input = "ok" + GetParam().bytes;
    std::u16string wide;
    std::string narrow;
    EXPECT_FALSE(Text::Utf8ToUtf16Le(input, wide));
    EXPECT_EQ(wide, u"ok");
    EXPECT_FALSE(Text::Utf8ToUtf16Be(input, wide));
    EXPECT_FALSE(Text::Utf8ToIso8859_1(input, narrow));
    EXPECT_EQ(narrow, "ok");
}

// The truncated cases end inside a character, which iconv reports as incomplete input and not as
// an illegal sequence; both must count as failure. \xED\xA0\x80 would be the surrogate U+D800, and
// \xF4\x90\x80\x80 would be U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(All, TextInvalidUtf8,
                         ::testing::Values(InvalidUtf8Case{"LoneContinuation", "\x80"},
                                           InvalidUtf8Case{"TruncatedAtEnd", "\xC3"},
                                           InvalidUtf8Case{"TruncatedThreeByte", "\xE2\x82"},
                                           InvalidUtf8Case{"LeadWithoutContinuation", "\xC3"
                                                                                      "A"},
                                           InvalidUtf8Case{"EncodedSurrogate", "\xED\xA0\x80"},
                                           InvalidUtf8Case{"Overlong", "\xC0\xAF"},
                                           InvalidUtf8Case{"BeyondUnicode", "\xF4\x90\x80\x80"},
                                           InvalidUtf8Case{"ByteFF", "\xFF"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, LoneSurrogatesInUtf16Fail)
{
    std::string out;
    // The first half of a pair ends the text here, and on the next line a second half comes
    // without a first.
    EXPECT_FALSE(Text::Utf16LeToUtf8(std::u16string(u"a") + char16_t(0xD800), out));
    EXPECT_FALSE(Text::Utf16LeToUtf8(std::u16string(u"a") + char16_t(0xDC00) + u"b", out));
    EXPECT_EQ(out, "a");
    EXPECT_FALSE(Text::Utf16BeToUtf8(AsHeldBigEndian(std::u16string(1, char16_t(0xD83D))), out));
}

// The same text in both encodings. The units are in plain numeric order, and the big-endian test
// swaps their bytes before it compares.
struct Utf16Case
{
    const char* name;
    std::string utf8;
    std::u16string units;
};

class TextUtf16RoundTrip : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(TextUtf16RoundTrip, LittleEndian)
{
    std::u16string wide;
    ASSERT_TRUE(Text::Utf8ToUtf16Le(GetParam().utf8, wide));
    EXPECT_EQ(wide, GetParam().units);
    std::string back;
    ASSERT_TRUE(Text::Utf16LeToUtf8(wide, back));
    EXPECT_EQ(back, GetParam().utf8);
}

TEST_P(TextUtf16RoundTrip, BigEndianUnitsHoldTheBytesAsWritten)
{
    std::u16string wide;
    ASSERT_TRUE(Text::Utf8ToUtf16Be(GetParam().utf8, wide));
    // The held units are not the character values: 0x00E4 appears as 0xE400, so such a string must
    // go through Utf16BeToUtf8 and not be read unit by unit.
    EXPECT_EQ(wide, AsHeldBigEndian(GetParam().units));
    std::string back;
    ASSERT_TRUE(Text::Utf16BeToUtf8(wide, back));
    EXPECT_EQ(back, GetParam().utf8);
}

// Characters above U+FFFF take two units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
// upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. The last case is
// U+10FFFF, the highest code point.
INSTANTIATE_TEST_SUITE_P(
    All, TextUtf16RoundTrip,
    ::testing::Values(Utf16Case{"Ascii", "Halyard 1", u"Halyard 1"},
                      Utf16Case{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      Utf16Case{"Latin", "\xC3\xA4\xC3\x9F", {0x00E4, 0x00DF}},
                      Utf16Case{
                          "Bmp", "\xE2\x82\xAC\xE4\xB8\xAD\xEF\xBF\xBD", {0x20AC, 0x4E2D, 0xFFFD}},
                      Utf16Case{"SurrogatePair",
                                "a\xF0\x9F\x98\x80"
                                "b",
                                {u'a', 0xD83D, 0xDE00, u'b'}},
                      Utf16Case{"LastPlane", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// The converters work in 1000-byte steps; these texts need several.
TEST(TextConversion, LongTextsRefillTheBuffer)
{
    // The 3000 letters become 6000 bytes of UTF-16, so both directions need several steps.
    const std::string ascii(3000, 'x');
    std::u16string wide;
    ASSERT_TRUE(Text::Utf8ToUtf16Le(ascii, wide));
    EXPECT_EQ(wide, std::u16string(3000, u'x'));
    std::string back;
    ASSERT_TRUE(Text::Utf16LeToUtf8(wide, back));
    EXPECT_EQ(back, ascii);

    // 3-byte characters do not divide the step, so a character waits for the next one.
    std::string euros;
    // A step of 1000 bytes holds 333 of these characters and one byte of the next, which must not
    // be lost or taken for an error.
    for (int i = 0; i < 1000; ++i) {
        euros += "\xE2\x82\xAC";
    }
    ASSERT_TRUE(Text::Utf8ToUtf16Be(euros, wide));
    EXPECT_EQ(wide.size(), 1000u);
    ASSERT_TRUE(Text::Utf16BeToUtf8(wide, back));
    EXPECT_EQ(back, euros);

    // The leading x moves the pairs off the step boundary: it takes 2 bytes in UTF-16, and the 998
    // that remain of a step hold 249 pairs and half of another. In all there are 1 + 2 * 700 =
    // 1401 units, with the last pair at 1399 and 1400.
    std::string emoji = "x";
    for (int i = 0; i < 700; ++i) {
        emoji += "\xF0\x9F\x98\x80";
    }
    ASSERT_TRUE(Text::Utf8ToUtf16Le(emoji, wide));
    ASSERT_EQ(wide.size(), 1401u);
    EXPECT_EQ(wide[1399], char16_t(0xD83D));
    EXPECT_EQ(wide[1400], char16_t(0xDE00));
    ASSERT_TRUE(Text::Utf16LeToUtf8(wide, back));
    EXPECT_EQ(back, emoji);
}

TEST(TextConversion, FailureAfterARefillKeepsEarlierSteps)
{
    // The bad byte is met after earlier steps have delivered their output. Neither that output nor
    // the good part of the last step may be dropped.
    const std::string input = std::string(2500, 'a') + "\xFF";
    std::u16string wide;
    EXPECT_FALSE(Text::Utf8ToUtf16Le(input, wide));
    EXPECT_EQ(wide, std::u16string(2500, u'a'));
}

// An odd number of bytes produced into a wide output: the last byte has no unit to go into.
TEST(TextConversion, WideOutputDropsAnOddTrailingByte)
{
    std::u16string wide;
    // Three bytes come out: a and b fill the one unit and c is dropped, yet the call returns true.
    ASSERT_TRUE(Text::IconvConvert("UTF-8", "abc", "ISO-8859-1", wide));
    ASSERT_EQ(wide.size(), 1u);
    const auto unit = static_cast<uint16_t>(wide[0]);
    const unsigned char raw[2] = {static_cast<unsigned char>(unit & 0xFF),
                                  static_cast<unsigned char>(unit >> 8)};
    EXPECT_EQ(raw[0], 'a');
    EXPECT_EQ(raw[1], 'b');
}

// ---- ISO-8859 pages ----

TEST(TextIso8859, TableListsTheTwelvePagesInIdOrder)
{
    // There are gaps in the numbers, so a page's position in the table is not its number; 6 is
    // looked up below as one of the gaps.
    const int expected[] = {1, 2, 3, 4, 5, 7, 9, 10, 13, 14, 15, 16};
    const auto pages = Text::Iso8859Pages();
    ASSERT_EQ(pages.size(), std::size(expected));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].number, expected[i]);
        EXPECT_EQ(std::string(pages[i].encoding), "ISO-8859-" + std::to_string(expected[i]));
        // The lookup must return the entry in the table itself, not a copy.
        EXPECT_EQ(Text::FindIso8859Page(expected[i]), &pages[i]);
    }
    EXPECT_EQ(Text::FindIso8859Page(6), nullptr);
    EXPECT_EQ(Text::FindIso8859Page(0), nullptr);
}

struct PageSample
{
    int page;
    unsigned char byte;
    std::string utf8;
};

// One character that only the right page puts on that byte, so a mixed-up page shows.
TEST(TextIso8859, EachConverterUsesItsOwnPage)
{
    // A character may sit on different bytes: U+0104 is 0xA1 on page 10 and 0xC0 on page 13. Both
    // directions are checked, so a page with one right and one wrong converter fails as well.
    const PageSample samples[] = {
        {1, 0xE4, "\xC3\xA4"},      {2, 0xB1, "\xC4\x85"},      {3, 0xA1, "\xC4\xA6"},
        {4, 0xA2, "\xC4\xB8"},      {5, 0xC0, "\xD0\xA0"},      {7, 0xC1, "\xCE\x91"},
        {9, 0xD0, "\xC4\x9E"},      {10, 0xA1, "\xC4\x84"},     {13, 0xC0, "\xC4\x84"},
        {14, 0xA1, "\xE1\xB8\x82"}, {15, 0xA4, "\xE2\x82\xAC"}, {16, 0xAA, "\xC8\x98"},
    };
    for (const auto& sample : samples) {
        // Adds the page number to failure messages from this round of the loop.
        SCOPED_TRACE(sample.page);
        const auto* page = Text::FindIso8859Page(sample.page);
        ASSERT_NE(page, nullptr);
        std::string utf8;
        ASSERT_TRUE(page->toUtf8(std::string(1, static_cast<char>(sample.byte)), utf8));
        EXPECT_EQ(utf8, sample.utf8);
        std::string single;
        ASSERT_TRUE(page->fromUtf8(sample.utf8, single));
        EXPECT_EQ(single, std::string(1, static_cast<char>(sample.byte)));
    }
}

TEST(TextIso8859, EveryPageRoundTripsItsPrintableCharacters)
{
    for (const auto& page : Text::Iso8859Pages()) {
        SCOPED_TRACE(page.encoding);
        std::string printable;
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            // Skips 0x7F to 0x9F, the control characters.
            if (byte > 0x7E && byte < 0xA0) {
                continue;
            }
            const std::string single(1, static_cast<char>(byte));
            std::string decoded;
            // Bytes without a character on this page fail here and are left out; a single one
            // would make the conversion of the whole string below fail.
            if (page.toUtf8(single, decoded)) {
                printable += single;
            }
        }
        // Every page defines ASCII and most of the upper half.
        EXPECT_GE(printable.size(), 95u + 89u);

        std::string utf8;
        ASSERT_TRUE(page.toUtf8(printable, utf8));
        EXPECT_TRUE(Text::IsValidUtf8(utf8));
        // A byte of these pages is one character, so the count must equal the number of bytes
        // collected.
        EXPECT_EQ(Text::Utf8CharCount(utf8.data(), utf8.size()),
                  static_cast<int>(printable.size()));
        std::string back;
        ASSERT_TRUE(page.fromUtf8(utf8, back));
        EXPECT_EQ(back, printable);
    }
}

// ---- UTF-8 counting and cutting ----

struct CountCase
{
    std::string bytes;
    int count;
};

TEST(TextUtf8, CharCountFollowsTheLeadByteRule)
{
    // Counting looks at lead bytes and does not validate. In \x80\x80\x80 the first byte steps
    // over two, and the third then starts a second character, which gives 2.
    const CountCase cases[] = {
        {"", 0},
        {"A\xE2\x82\xAC"
         "B",
         3},
        {"\xF0\x9F\x98\x80", 1},
        {std::string("a\0b", 3), 3},
        {"\x80\x80\x80", 2}, // a stray continuation byte counts as a two-byte lead
        {"A\xE2\x82", 2},    // an incomplete last character still counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::Utf8CharCount(c.bytes.data(), c.bytes.size()), c.count) << c.bytes;
    }
}

TEST(TextUtf8, LongerThanAndAdvanceAgreeWithTheCount)
{
    // The characters start at bytes 0, 1, 4 and 5, and the text is 9 bytes long.
    const std::string text = "A\xE2\x82\xAC"
                             "B\xF0\x9F\x98\x80"; // A € B 😀
    const char* start = text.data();
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 0), start);
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 1), start + 1);
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 2), start + 4);
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 3), start + 5);
    // Going past the last character gives null and not a pointer to the end, so the result must be
    // checked before use.
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 4), nullptr);
    EXPECT_EQ(Text::Utf8Advance(start, text.size(), 100), nullptr);

    // True where Utf8Advance gives a pointer for the same count, and false where it gives null,
    // also for an empty text and a count of 0.
    EXPECT_TRUE(Text::Utf8LongerThan(start, text.size(), 3));
    EXPECT_FALSE(Text::Utf8LongerThan(start, text.size(), 4));
    EXPECT_FALSE(Text::Utf8LongerThan(start, 0, 0));
    EXPECT_EQ(Text::Utf8Advance(start, 0, 0), nullptr);

    // A lead byte that runs past the end does not lead the pointer past it.
    const std::string cut = "A\xF0\x9F";
    EXPECT_EQ(Text::Utf8Advance(cut.data(), cut.size(), 1), cut.data() + 1);
    EXPECT_EQ(Text::Utf8Advance(cut.data(), cut.size(), 2), nullptr);
}

TEST(TextUtf8, IsValidUtf8ChecksStructureOnly)
{
    // Overlong forms pass here but are refused by the converters, so a true result does not
    // promise that a conversion will succeed.
    const std::string valid[] = {
        "",
        "abc",
        std::string("\0", 1),
        "\xC3\xA4",
        "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80",
        "\xED\x9F\xBF", // last character before the surrogates
        "\xC0\x80",     // overlong forms pass
    };
    for (const auto& text : valid) {
        EXPECT_TRUE(Text::IsValidUtf8(text)) << testing::PrintToString(text);
    }
    // The first two are U+D800 and U+DFFF, the ends of the surrogate range. \xF8 would lead a
    // five-byte form, which is refused.
    const std::string invalid[] = {
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\x80",
        "a\xBF",
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xC3"
        "A",
        "\xE2\x82"
        "A",
        "\xF8\x80\x80\x80\x80",
        "\xFF",
        "\xC3\xA4\xC3",
    };
    for (const auto& text : invalid) {
        EXPECT_FALSE(Text::IsValidUtf8(text)) << testing::PrintToString(text);
    }
}

// Input and expected result, shared by the tests for removing the last character, dropping a cut
// tail and trimming blanks.
struct CutCase
{
    std::string text;
    std::string expected;
};

TEST(TextUtf8, RemoveLastCharTakesAWholeCharacter)
{
    const CutCase cases[] = {
        {"", ""},
        {"a", ""},
        {"\xE2\x82\xAC", ""},
        {"A\xE2\x82\xAC", "A"},
        {"ab\xF0\x9F\x98\x80", "ab"},
        {"\xC3\xA4\xC3\xB6", "\xC3\xA4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::RemoveLastUtf8Char(c.text), c.expected) << testing::PrintToString(c.text);
    }
}

TEST(TextUtf8, RemoveCharBeforeCursor)
{
    const std::string text = "A\xE2\x82\xAC"
                             "B"; // A € B
    // The cursor is a byte offset, not a character count. Offset 4 lies just behind the euro sign,
    // so its bytes 1 to 3 go.
    EXPECT_EQ(Text::RemoveUtf8CharBefore(text, 4), "AB");
    EXPECT_EQ(Text::RemoveUtf8CharBefore(text, 1), "\xE2\x82\xAC"
                                                   "B");
    EXPECT_EQ(Text::RemoveUtf8CharBefore(text, 0), text);
    EXPECT_EQ(Text::RemoveUtf8CharBefore(text, text.size()), "");
    EXPECT_EQ(Text::RemoveUtf8CharBefore(text, 99), "");
    EXPECT_EQ(Text::RemoveUtf8CharBefore("\xE2\x82\xAC", 1), ""); // one character only
}

TEST(TextUtf8, LeftKeepsWholeCharacters)
{
    const std::string text = "A\xE2\x82\xAC"
                             "B";
    EXPECT_EQ(Text::Utf8Left(text, 0), "");
    // The limit counts characters, so 2 keeps four bytes here. A limit beyond the end, as with 5
    // for two characters, returns the whole text.
    EXPECT_EQ(Text::Utf8Left(text, 2), "A\xE2\x82\xAC");
    EXPECT_EQ(Text::Utf8Left(text, 3), text);
    EXPECT_EQ(Text::Utf8Left("\xC3\xA4\xC3\xB6", 5), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(Text::Utf8Left("", 1), "");
}

TEST(TextUtf8, DropIncompleteTailAfterAByteCut)
{
    // A complete last character stays, which sets this apart from RemoveLastUtf8Char.
    const CutCase cases[] = {
        {"\x41\xE2\x82", "\x41"},
        {"A\xF0\x9F\x98", "A"},
        {"\xC3", ""},
        {"A\xE2\x82\xAC", "A\xE2\x82\xAC"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::DropIncompleteUtf8Tail(c.text), c.expected)
            << testing::PrintToString(c.text);
    }
    // Cutting a long text at every byte count leaves only whole characters.
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";
    // At size 5, for example, the cut leaves a, \xC3\xA4 and the first two bytes of the euro sign;
    // those two must go and the first three bytes stay.
    for (std::size_t size = 0; size <= text.size(); ++size) {
        EXPECT_TRUE(Text::IsValidUtf8(Text::DropIncompleteUtf8Tail(text.substr(0, size)))) << size;
    }
}

// ---- Trimming and numbers ----

TEST(TextMisc, TrimSpacesRemovesBlanksOnly)
{
    // Tabs are kept, and they also shield the blanks inside them: in the second text the blank is
    // followed by a tab and so is not at the end.
    const CutCase cases[] = {
        {"  a b  ", "a b"}, {"\ta \t", "\ta \t"}, {"   ", ""}, {"", ""}, {"x", "x"},
    };
    for (const auto& c : cases) {
        // TrimSpaces changes its argument in place, so it gets a copy of the constant case.
        std::string text = c.text;
        Text::TrimSpaces(text);
        EXPECT_EQ(text, c.expected) << testing::PrintToString(c.text);
    }
}

TEST(TextMisc, NumberTexts)
{
    EXPECT_EQ(Text::IntToString(0), "0");
    EXPECT_EQ(Text::IntToString(-42), "-42");
    // The smallest int has no positive counterpart, so a conversion that negates first would
    // overflow; the 64-bit check below covers the same edge.
    EXPECT_EQ(Text::IntToString(std::numeric_limits<int>::min()), "-2147483648");
    // The cast wraps -1 to 4294967295, the largest 32-bit value, which must not come out with a
    // sign.
    EXPECT_EQ(Text::UnsignedToString(static_cast<uint32_t>(-1)), "4294967295");
    EXPECT_EQ(Text::Int64ToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

} // namespace
