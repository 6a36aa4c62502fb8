/*
 * Checks ValueFormatter in both directions: content to display text and entered text to content,
 * per kind of display and with or without a format entry. Two large tables hold the cases;
 * FormatFixture builds the format table that a case needs, and the formatter borrows the value and
 * reads the table. Further tests cover passwords, limits, labels, switching between entries and
 * cloning. Label texts come from a lookup shared by all formatters, so a test that installs one
 * has to remove it again. The final test covers the conversion functions that work without a
 * formatter.
 */
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tag {
namespace {

// Links the two helpers below: the lookup answers this id with "bar" and the fixture's entry
// carries it.
constexpr std::uint32_t LabelTextId = 6;

// The runner GUI's texts for the length of a test: "bar" for the label's text id.
class ScopedLabelTexts
{
public:
    ScopedLabelTexts()
    {
        SetLabelTextLookup([](std::uint32_t id) { return id == LabelTextId ? "bar" : "?"; });
    }
    // Installs an empty lookup instead of the previous one, so two of these must not be nested:
    // the end of the inner one would also take the texts from the outer.
    ~ScopedLabelTexts() { SetLabelTextLookup({}); }
    // The end of a copy would remove the lookup while the original is still in use.
    ScopedLabelTexts(const ScopedLabelTexts&) = delete;
    ScopedLabelTexts& operator=(const ScopedLabelTexts&) = delete;
};

// The case tables fill this by position, so the order of the fields matters: {0, 2} means two
// decimals and {0, 0, false, 1, 1, 10} means scaling mode 1 with a gain of 1/10. The defaults
// describe an entry that changes nothing.
struct EntryOptions
{
    std::uint8_t digits = 0;
    std::uint8_t decimals = 0;
    bool leadingZeros = false;
    std::uint8_t scalingMode = 0;
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    std::int64_t offset = 0;
};

// One format table with one conversion that selects the single entry.
class FormatFixture
{
public:
    explicit FormatFixture(const EntryOptions& options)
    {
        auto entry = std::make_unique<FormatEntry>();
        entry->digits = options.digits;
        entry->decimals = options.decimals;
        entry->leadingZeros = options.leadingZeros ? 1 : 0;
        entry->scalingMode = options.scalingMode;
        entry->gainNumerator = options.numerator;
        entry->gainDenominator = options.denominator;
        entry->offset = options.offset;
        entry->labelTextId = LabelTextId;
        table.AddEntry(std::move(entry));
        // The null callback fits a conversion that has a single position and never switches. The
        // list holds indexes into the entries, here just entry 0.
        table.AddConversion(
            std::make_unique<Conversion>(nullptr, std::vector<std::uint16_t>{0}, 0, 0));
    }

    // The formatter gets a pointer to the table and a borrowed value, so the fixture and the value
    // must outlive it. The 0 after the table picks the conversion added by the constructor.
    ValueFormatter Make(Value* value, std::uint8_t kind, std::uint8_t labelPosition = 0)
    {
        return ValueFormatter(Value::OwnedPtr::Borrow(value), kind, &table, 0, labelPosition);
    }

    // Public so that a test can add entries and conversions later on.
    FormatTable table;
};

// make returns a new object that the test loop takes over. options has an effect only when
// withEntry is true.
struct ShowCase
{
    const char* what;
    std::function<Value*()> make;
    std::uint8_t kind;
    bool withEntry;
    EntryOptions options;
    std::string expected;
};

// Copies the content into the function, which creates a fresh value on every call.
template <typename T> std::function<Value*()> Num(T content)
{
    return [content] { return new NumericValueImpl<T>(content); };
}

// Integers count in the smallest unit the kind shows: seconds for hh:mm:ss (45296 = 12*3600 +
// 34*60 + 56), minutes for hh:mm and milliseconds for ss.mmm. A DurationValue holds milliseconds
// in every kind, so mm:ss shows 125000 as 02:05. Excess goes into the leading field, as in
// 123:45:56, and a negative time keeps its sign even when that field is zero: -30 gives -00:30.
TEST(ValueFormatterTest, ShowsEveryKindWithAndWithoutAnEntry)
{
    // The digits option counts digits only, neither sign nor separator: 1234 with six digits and
    // two decimals is 0012.34. Scaling rounds halves away from zero: 15/10 gives 2 and -15/10
    // gives -2. With a divisor of 0, mode 1 yields the offset and mode 2 yields 0. Octal may drop
    // leading digits: 65535 is 177777 in octal and shows as 77777. The rows with int64 min matter
    // because its magnitude, 2^63, does not fit into int64, so a plain negation would overflow.
    const ShowCase cases[] = {
        {"decimals", Num<short>(1234), 0, true, {0, 2}, "12.34"},
        {"leading zeros", Num<short>(1234), 0, true, {6, 2, true}, "0012.34"},
        {"small with decimals", Num<short>(5), 0, true, {0, 2}, "0.05"},
        {"negative decimals", Num<int>(-5), 0, true, {0, 2}, "-0.05"},
        {"scaling rounds away from zero", Num<int>(15), 0, true, {0, 0, false, 1, 1, 10}, "2"},
        {"negative scaling", Num<int>(-15), 0, true, {0, 0, false, 1, 1, 10}, "-2"},
        {"zero divisor mode 1 gives offset", Num<int>(7), 0, true, {0, 0, false, 1, 1, 0, 3}, "3"},
        {"zero divisor mode 2 gives 0", Num<int>(7), 0, true, {0, 0, false, 2, 1, 0, 3}, "0"},
        {"hex of -1", Num<short>(-1), 1, true, {}, "-1"},
        {"hex upper", Num<unsigned short>(0xBEEF), 1, false, {}, "BEEF"},
        {"octal keeps 5 digits", Num<unsigned short>(65535), 2, false, {}, "77777"},
        {"decimal keeps 3 digits of int8", Num<unsigned char>(200), 0, false, {}, "200"},
        {"binary", Num<unsigned char>(5), 3, false, {}, "101"},
        {"binary with digits", Num<int>(5), 3, true, {6, 0, true}, "000101"},
        {"bcd", Num<int>(0x1234), 4, false, {}, "1234"},
        {"m:ss", Num<int>(125), 5, false, {}, "2:05"},
        {"m:ss below a minute", Num<int>(45), 5, false, {}, "0:45"},
        {"m:ss padded with blanks", Num<int>(125), 5, true, {5}, "  2:05"},
        {"empty kind", Num<int>(125), 6, false, {}, ""},
        {"hh:mm:ss", Num<int>(45296), 8, false, {}, "12:34:56"},
        {"hh:mm:ss overflow digits in front",
         Num<int>(123 * 3600 + 45 * 60 + 56),
         8,
         false,
         {},
         "123:45:56"},
        {"zero pattern", Num<int>(0), 8, false, {}, "00:00:00"},
        {"mm:ss", Num<int>(125), 12, false, {}, "02:05"},
        {"ss.mmm", Num<int>(1234), 9, false, {}, "01.234"},
        {"float without entry rounds", Num<float>(3.7f), 0, false, {}, "4"},
        {"float fixed decimals", Num<double>(3.14159), 0, true, {0, 2}, "3.14"},
        {"float leading zeros", Num<double>(-3.5), 0, true, {6, 1, true}, "-00003.5"},
        {"float kind 13", Num<float>(1234.0f), 13, true, {0, 2}, "12.34"},
        {"float as hex", Num<float>(3.0f), 1, false, {}, "0"},
        {"float as time", Num<double>(3.0), 8, false, {}, "0"},
        {"bool", Num<bool>(true), 1, true, {}, "1"},
        {"duration mm:ss", [] { return new DurationValue(0, 125000); }, 12, false, {}, "02:05"},
        {"duration hh:mm", [] { return new DurationValue(0, 3600000); }, 11, false, {}, "01:00"},
        {"duration mm:ss.mmm",
         [] { return new DurationValue(0, 61234); },
         10,
         false,
         {},
         "01:01.234"},
        {"uint64 above int64",
         Num<std::uint64_t>(~std::uint64_t{0}),
         0,
         false,
         {},
         "18446744073709551615"},
        {"uint64 above int64 in hex",
         Num<std::uint64_t>(~std::uint64_t{0}),
         1,
         false,
         {},
         "FFFFFFFFFFFFFFFF"},
        {"uint64 above int64 in octal",
         Num<std::uint64_t>(~std::uint64_t{0}),
         2,
         false,
         {},
         "777777777777777777777"},
        {"uint64 above int64 in binary",
         Num<std::uint64_t>(std::uint64_t{1} << 63),
         3,
         false,
         {},
         "1" + std::string(63, '0')},
        {"uint64 above int64 as hh:mm:ss",
         Num<std::uint64_t>(~std::uint64_t{0}),
         8,
         false,
         {},
         "5124095576030431:00:15"},
        {"uint64 above int64 as mm:ss",
         Num<std::uint64_t>(std::uint64_t{1} << 63),
         12,
         false,
         {},
         "153722867280912930:08"},
        {"uint64 above int64 in hex with an unscaled entry",
         Num<std::uint64_t>(~std::uint64_t{0}),
         1,
         true,
         {},
         "FFFFFFFFFFFFFFFF"},
        {"binary with as many bits as decimals", Num<int>(3), 3, true, {0, 2}, ".11"},
        {"binary with fewer bits than decimals", Num<int>(1), 3, true, {0, 2}, "0.01"},
        {"int64 max as m:ss", Num<std::int64_t>(INT64_MAX), 5, false, {}, "153722867280912930:07"},
        {"int64 min as m:ss", Num<std::int64_t>(INT64_MIN), 5, false, {}, "-153722867280912930:08"},
        {"int64 max as hh:mm:ss",
         Num<std::int64_t>(INT64_MAX),
         8,
         false,
         {},
         "2562047788015215:30:07"},
        {"int64 min as hh:mm:ss",
         Num<std::int64_t>(INT64_MIN),
         8,
         false,
         {},
         "-2562047788015215:30:08"},
        {"int64 min as ss.mmm",
         Num<std::int64_t>(INT64_MIN),
         9,
         false,
         {},
         "-9223372036854775.808"},
        {"int64 max as mm:ss.mmm",
         Num<std::int64_t>(INT64_MAX),
         10,
         false,
         {},
         "153722867280912:55.807"},
        {"int64 max as hh:mm",
         Num<std::int64_t>(INT64_MAX),
         11,
         false,
         {},
         "153722867280912930:07"},
        {"int64 min as hh:mm:ss with an entry",
         Num<std::int64_t>(INT64_MIN),
         8,
         true,
         {},
         "-2562047788015215:30:08"},
        {"negative below a minute as mm:ss", Num<int>(-30), 12, false, {}, "-00:30"},
        {"duration of int64 min as hh:mm:ss",
         [] { return new DurationValue(0, INT64_MIN); },
         8,
         false,
         {},
         "-2562047788015:12:55"},
        {"string", [] { return new StringValue(std::string("abc"), 8); }, 0, true, {}, "abc"},
    };
    for (const ShowCase& c : cases) {
        // Declared before the fixture and the formatter and therefore destroyed after them, which
        // keeps the borrowed pointer valid.
        std::unique_ptr<Value> value(c.make());
        FormatFixture fixture(c.options);
        // Without an entry the formatter gets no table at all, which is a different case from an
        // entry with default options: a float in hex or a dash as input depends on it.
        ValueFormatter formatter =
            c.withEntry ? fixture.Make(value.get(), c.kind)
                        : ValueFormatter(Value::OwnedPtr::Borrow(value.get()), c.kind);
        EXPECT_EQ(formatter.GetText(), c.expected) << c.what;
    }
}

TEST(ValueFormatterTest, RawSwitchesOffLeadingZerosAndPasswordsMask)
{
    NumericValueImpl<short> value(1234);
    FormatFixture fixture({6, 2, true});
    ValueFormatter formatter = fixture.Make(&value, 0);
    // Only the padding goes away; the two decimals stay, since they are part of the number's
    // meaning.
    formatter.raw = true;
    EXPECT_EQ(formatter.GetText(), "12.34");
    // The literal is split because a hex escape takes every hex digit that follows, and c is one.
    // The two bytes C3 A4 are one character in UTF-8, so the mask below has three stars for four
    // bytes.
    StringValue secret(std::string("a\xC3\xA4"
                                   "c"),
                       8);
    ValueFormatter masked(Value::OwnedPtr::Borrow(&secret), 0);
    masked.password = true;
    // The argument decides whether the password is shown: false gives the mask, true the plain
    // text.
    EXPECT_EQ(masked.GetText(false), "***");
    EXPECT_EQ(masked.GetText(true), "a\xC3\xA4"
                                    "c");
}

// stored is the content after the attempt. For a refused text it equals the content that make
// started with, which proves that nothing was assigned.
struct ParseCase
{
    const char* what;
    std::function<Value*()> make;
    std::uint8_t kind;
    bool withEntry;
    EntryOptions options;
    std::string text;
    bool result;
    std::string stored;
};

// Integers that can be read but do not fit saturate: "300" into int8 stores 127. Text beyond 64
// bits, too many decimals and trailing characters are refused. A float above its largest value is
// refused as well, while 3.4028235e38 is accepted because it rounds to the largest float. Text too
// long for a string is cut and still counts as success.
TEST(ValueFormatterTest, ParsesEnteredTextPerKind)
{
    // Parsing undoes the display: with two decimals "12.3" stores 1230, and with a gain of 1/10
    // "2" stores 20. BCD "1234" stores 0x1234, which is 4660. The duration rows guard the step to
    // milliseconds: 5124095576031 hours are 18446744073711600000 ms, just above 2^64, and would
    // wrap to the harmless looking 2048384. 2562047788015216 hours already exceed int64 when
    // counted in seconds.
    const ParseCase cases[] = {
        {"typed decimals are scaled", Num<int>(0), 0, true, {0, 2}, "12.3", true, "1230"},
        {"full decimals", Num<int>(0), 0, true, {0, 2}, "12.34", true, "1234"},
        {"no fraction", Num<int>(0), 0, true, {0, 2}, "12", true, "1200"},
        {"too many decimals refused", Num<int>(7), 0, true, {0, 2}, "1.234", false, "7"},
        {"no digits refused", Num<int>(7), 0, true, {0, 2}, "abc", false, "7"},
        {"empty refused", Num<int>(7), 0, false, {}, "", false, "7"},
        {"trailing junk refused", Num<int>(7), 0, false, {}, "12x", false, "7"},
        {"negative", Num<int>(0), 0, false, {}, "-42", true, "-42"},
        {"saturates into the type", Num<signed char>(0), 0, false, {}, "300", true, "127"},
        {"beyond 64 bits refused",
         Num<std::int64_t>(7),
         0,
         false,
         {},
         "99999999999999999999",
         false,
         "7"},
        {"negative into unsigned saturates", Num<unsigned short>(9), 0, false, {}, "-5", true, "0"},
        {"inverse scaling", Num<int>(0), 0, true, {0, 0, false, 1, 1, 10}, "2", true, "20"},
        {"dash with entry refused", Num<int>(5), 0, true, {}, "-", false, "5"},
        {"dash without entry", Num<int>(5), 0, false, {}, "-", true, "0"},
        {"hex", Num<unsigned short>(0), 1, false, {}, "BEEF", true, "48879"},
        {"octal", Num<int>(0), 2, false, {}, "17", true, "15"},
        {"binary", Num<int>(0), 3, false, {}, "101", true, "5"},
        {"binary junk refused", Num<int>(7), 3, false, {}, "102", false, "7"},
        {"bcd", Num<int>(0), 4, false, {}, "1234", true, "4660"},
        {"m:ss", Num<int>(0), 5, false, {}, "1:05", true, "65"},
        {"hh:mm:ss", Num<int>(0), 8, false, {}, "12:34:56", true, "45296"},
        {"mm:ss", Num<int>(0), 12, false, {}, "02:05", true, "125"},
        {"float", Num<double>(0), 0, true, {0, 2}, "12.3", true, "12.3"},
        {"float dot with entry refused", Num<double>(1), 0, true, {}, ".", false, "1"},
        {"float dash refused", Num<float>(2), 0, false, {}, "-", false, "2.000000e+00"},
        {"float junk refused", Num<double>(1), 0, false, {}, "1.2.3", false, "1"},
        {"largest float stays", Num<float>(0), 0, false, {}, "3.4028235e38", true, "3.402823e+38"},
        {"largest float with an entry",
         Num<float>(0),
         0,
         true,
         {},
         "-3.4028235e38",
         true,
         "-3.402823e+38"},
        {"above the largest float refused",
         Num<float>(2),
         0,
         false,
         {},
         "3.5e38",
         false,
         "2.000000e+00"},
        {"above the largest float with an entry refused",
         Num<float>(2),
         0,
         true,
         {},
         "-1e39",
         false,
         "2.000000e+00"},
        {"duration mm:ss",
         [] { return new DurationValue(4, 0); },
         12,
         false,
         {},
         "02:05",
         true,
         "125000"},
        {"duration hh:mm:ss",
         [] { return new DurationValue(4, 0); },
         8,
         false,
         {},
         "01:00:01",
         true,
         "3601000"},
        {"duration that wraps refused",
         [] { return new DurationValue(4, 7); },
         8,
         false,
         {},
         "5124095576031:00:00",
         false,
         "7"},
        {"duration beyond int64 refused",
         [] { return new DurationValue(4, 7); },
         8,
         false,
         {},
         "2562047788015216:00:00",
         false,
         "7"},
        {"duration hh:mm that wraps refused",
         [] { return new DurationValue(4, 7); },
         11,
         false,
         {},
         "307445734561826:00",
         false,
         "7"},
        {"duration mm:ss that wraps refused",
         [] { return new DurationValue(4, 7); },
         12,
         false,
         {},
         "18446744073709552:00",
         false,
         "7"},

        {"string",
         [] { return new StringValue(std::string("x"), 3); },
         0,
         false,
         {},
         "abcd",
         true,
         "abc"},
    };
    for (const ParseCase& c : cases) {
        std::unique_ptr<Value> value(c.make());
        FormatFixture fixture(c.options);
        ValueFormatter formatter =
            c.withEntry ? fixture.Make(value.get(), c.kind)
                        : ValueFormatter(Value::OwnedPtr::Borrow(value.get()), c.kind);
        EXPECT_EQ(formatter.SetFromText(c.text), c.result) << c.what;
        // Reads the value directly, so an error in the formatter's own output cannot hide a wrong
        // content.
        EXPECT_EQ(value->ToText(), c.stored) << c.what;
        // The error text is empty exactly when the entry succeeded.
        EXPECT_EQ(formatter.GetError().empty(), c.result) << c.what;
    }
}

TEST(ValueFormatterTest, EntryRoundTripShowsWhatTheOperatorTyped)
{
    NumericValueImpl<int> value(0);
    FormatFixture fixture({0, 2});
    ValueFormatter formatter = fixture.Make(&value, 0);
    ASSERT_TRUE(formatter.SetFromText("12.3"));
    // The missing decimal is filled up: "12.3" is stored as 1230 and shown with both decimals.
    EXPECT_EQ(formatter.GetText(), "12.30");
    // Limits apply to the stored number, not to the shown one: "99" becomes 9900 and exceeds 1000.
    // The present content of 1230 stays although it is above the new maximum, as the limit is
    // checked only on assignment.
    value.SetMaximum(1000);
    value.EnableLimitCheck(true);
    EXPECT_FALSE(formatter.SetFromText("99"));
    EXPECT_EQ(formatter.GetError(), "Refused by the limits");
    EXPECT_EQ(value.Get(), 1230);
    std::string out;
    // Converts like an entry but delivers the raw content as text and leaves the value alone.
    EXPECT_TRUE(formatter.SetFromTextInto("1.5", out));
    EXPECT_EQ(out, "150");
    EXPECT_EQ(value.Get(), 1230);
}

TEST(ValueFormatterTest, LabelsComeFromTheTextsOfTheCurrentLanguage)
{
    NumericValueImpl<int> value(3);
    FormatFixture fixture({});
    // Needs a state without a lookup, so it depends on earlier tests having removed theirs and has
    // to come before the texts are installed.
    EXPECT_EQ(fixture.Make(&value, 0, 4).GetTextWithLabel(), "3") << "no texts: no label";
    ScopedLabelTexts texts;
    // GetLabel delivers the label even at position 0, where the combined text leaves it out.
    EXPECT_EQ(fixture.Make(&value, 0).GetLabel(), "bar");
    EXPECT_EQ(fixture.Make(&value, 0, 4).GetTextWithLabel(), "3 bar");
    // Replaces the lookup while the scope object lives; its destructor clears whichever one is
    // installed by then.
    SetLabelTextLookup([](std::uint32_t) { return std::string("kPa"); });
    EXPECT_EQ(fixture.Make(&value, 0, 5).GetTextWithLabel(), "kPa 3") << "a language switch";
}

TEST(ValueFormatterTest, LabelsConversionsAndClone)
{
    ScopedLabelTexts texts;
    NumericValueImpl<int> value(3);
    FormatFixture fixture({});
    // Position 0 shows no label and 1 the label alone; 2 and 3 put it above and below the value, 4
    // and 5 to its right and left.
    const std::pair<std::uint8_t, std::string> positions[] = {
        {0, "3"}, {1, "bar"}, {2, "bar\n3"}, {3, "3\nbar"}, {4, "3 bar"}, {5, "bar 3"}};
    for (const auto& [position, expected] : positions)
        EXPECT_EQ(fixture.Make(&value, 0, position).GetTextWithLabel(), expected);
    // Without a table there is no label, and position 1 does not fall back to the value.
    EXPECT_EQ(ValueFormatter(Value::OwnedPtr::Borrow(&value), 0, nullptr, 0, 1).GetTextWithLabel(),
              "");

    // Collects what the conversion reports on each switch: its id and the new position.
    std::vector<std::pair<int, int>> stored;
    auto second = std::make_unique<FormatEntry>();
    second->decimals = 1;
    fixture.table.AddEntry(std::move(second));
    // Selects between entries 0 and 1, starts at position 0 and reports under id 7. It becomes
    // conversion 1 of the table, the index that the formatter below uses.
    fixture.table.AddConversion(std::make_unique<Conversion>(
        [&stored](std::uint16_t id, std::uint16_t position) { stored.emplace_back(id, position); },
        std::vector<std::uint16_t>{0, 1}, 0, 7));
    ValueFormatter switching(Value::OwnedPtr::Borrow(&value), 0, &fixture.table, 1, 0);
    EXPECT_EQ(switching.GetText(), "3");
    // Switches to the entry with one decimal, so the unchanged content 3 now reads 0.3. The
    // formatter notices through the shared table and reports the change once.
    fixture.table.GetConversion(1)->SelectNext();
    EXPECT_TRUE(switching.SelectionChanged());
    EXPECT_EQ(switching.GetText(), "0.3");
    EXPECT_FALSE(switching.SelectionChanged());
    // The step after the last position leads back to the first. Entry 0 has no decimals, which is
    // why the "9" typed below is stored as 9 and not as 90.
    fixture.table.GetConversion(1)->SelectNext();
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{7, 1}, {7, 0}}));

    std::unique_ptr<ValueFormatter> clone = switching.Clone();
    ASSERT_NE(clone, nullptr);
    // The clone owns a value of its own, so text can be tried there without touching the original
    // until AssignFrom takes the content over.
    EXPECT_NE(clone->GetValue(), &value);
    clone->SetFromText("9");
    EXPECT_EQ(value.Get(), 3);
    EXPECT_TRUE(switching.AssignFrom(*clone));
    EXPECT_EQ(value.Get(), 9);
    // A formatter without a value gives an empty text.
    EXPECT_EQ(ValueFormatter(Value::OwnedPtr(), 0).GetText(), "");
}

TEST(TextConversionTest, PlainAndLexicalForms)
{
    NumericValueImpl<int> number(5);
    // A lone dash is refused here, whereas a formatter without an entry takes it as 0 for an
    // integer.
    EXPECT_FALSE(TextToValue(number, "-"));
    EXPECT_EQ(number.Get(), 5) << "a refused text leaves the value";
    NumericValueImpl<double> fraction(1.5);
    EXPECT_FALSE(TextToValue(fraction, "-"));
    EXPECT_EQ(fraction.Get(), 1.5);
    NumericValueImpl<bool> flag(false);
    // A bool takes the digit form only, not the word.
    EXPECT_FALSE(TextToValue(flag, "true"));
    EXPECT_TRUE(TextToValue(flag, "1"));
    EXPECT_TRUE(flag.Get());
    NumericValueImpl<double> real(0);
    EXPECT_TRUE(AssignTextLexical(real, "123456.789"));
    EXPECT_EQ(real.Get(), 123456.789);
    // ValueToText keeps six significant digits, so it does not suit storing and reading back;
    // ToText, used at the end, does.
    EXPECT_EQ(ValueToText(real), "123457");
    NumericValueImpl<std::uint64_t> big(0);
    EXPECT_TRUE(AssignTextLexical(big, "18446744073709551615"));
    EXPECT_EQ(big.Get(), ~std::uint64_t{0});
    NumericValueImpl<std::int64_t> exact(0);
    // 2^53+1 is the first integer that a double cannot hold; parsing by way of double would store
    // 9007199254740992.
    EXPECT_TRUE(AssignTextLexical(exact, "9007199254740993"));
    EXPECT_EQ(exact.Get(), 9007199254740993);
    EXPECT_FALSE(AssignTextLexical(exact, "twelve"));
    EXPECT_EQ(exact.Get(), 9007199254740993);
    EXPECT_TRUE(AssignTextLexical(real, real.ToText()));
    EXPECT_EQ(real.Get(), 123456.789);
}

} // namespace
} // namespace Tag
