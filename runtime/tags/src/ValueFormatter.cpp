/*
 * Writes tag values as display text by a numeric kind and reads typed text back into them. For
 * display, GetText picks a branch by the value's type and by whether a format entry exists; the
 * entry scales the content before FormatDouble, FormatInteger or FormatMagnitude writes it. For
 * entry, ParseEntered turns the text into a Number, and Apply scales that back, checks its range
 * and either sets the value or writes the result as text. Both entry calls clear m_Error first and
 * describe most failures in it. The free functions at the end convert by the value's type alone,
 * without kind or entry.
 */
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>

#include <tags/Conversion.h>

#include <util/Text.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace Tag {

namespace {

constexpr std::uint64_t SignedMaximum =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// 64-bit values keep all 20 digits: an unsigned one beyond the signed range has 20.
std::size_t DecimalLimit(std::uint32_t size)
{
    // The digit count of the largest unsigned value of that size, such as 255 or 65535; a size
    // other than 1, 2 or 4 counts as 8 bytes.
    return size == 1 ? 3 : size == 2 ? 5 : size == 4 ? 10 : 20;
}
std::size_t HexLimit(std::uint32_t size)
{
    return size == 1 ? 2 : size == 2 ? 4 : size == 4 ? 8 : 16;
}
std::size_t OctalLimit(std::uint32_t size)
{
    return size == 1 ? 3 : size == 2 ? 5 : size == 4 ? 11 : 21;
}

// The digits come out lowest first, so each goes in at the front: 26 in base 16 gives "A", then
// "1A". The loop body runs at least once, so zero is "0" and not empty. The base must lie between
// 2 and 16.
std::string InBase(std::uint64_t magnitude, unsigned base)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), Digits[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    return text;
}

// Cuts from the front, so the low digits survive: 1234 with a limit of 3 becomes "234".
void KeepLast(std::string& text, std::size_t limit)
{
    if (text.size() > limit)
        text.erase(0, text.size() - limit);
}

// Pads the bare digits, then sets the point by counting from the right. Without leading zeros,
// only what the point needs is added: 5 with two decimals becomes "005" and then "0.05". With them
// and five digits it becomes "00005" and then "000.05", as the point is not counted in the digits.
void Complete(std::string& text, bool leadingZeros, std::uint8_t digits, std::uint8_t decimals)
{
    const std::size_t d = text.size();
    // One digit more than the decimals at least, so that a digit stands in front of the point.
    const std::size_t f = digits > decimals ? digits : decimals + 1u;
    if (d < f) {
        if (leadingZeros)
            text.insert(0, f - d, '0');
        else if (decimals >= d)
            text.insert(0, decimals - d + 1, '0');
    }
    if (decimals > 0 && text.size() > decimals)
        text.insert(text.size() - decimals, ".");
}

// The width is a minimum; a longer number is kept whole.
std::string Padded(std::uint64_t value, std::size_t width)
{
    std::string text = InBase(value, 10);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// A text of zeros alone becomes empty, which FillPattern reads as the number zero.
std::string WithoutLeadingZeros(std::string digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    return digits;
}

// The digits of a pattern kind's number, written part by part instead of computed, so that no
// magnitude overflows: kind 8 seconds as hhmmss, kind 10 milliseconds as mmsssss, kinds 11 and 12
// as a number of sixties and the rest; kind 9 and raw numbers as they are. Empty for zero.
std::string PatternDigits(std::uint64_t magnitude, std::uint8_t kind, bool raw)
{
    if (raw)
        return WithoutLeadingZeros(InBase(magnitude, 10));
    switch (kind) {
    // 3725 seconds give "1", "02" and "05", so "10205", which the pattern shows as 01:02:05. Only
    // the inner parts need padding, because the leading zeros are dropped afterwards.
    case 8:
        return WithoutLeadingZeros(InBase(magnitude / 3600, 10) +
                                   Padded((magnitude % 3600) / 60, 2) + Padded(magnitude % 60, 2));
    // 83456 milliseconds are one minute and 23456, so "123456", shown as 01:23.456.
    case 10:
        return WithoutLeadingZeros(InBase(magnitude / 60000, 10) + Padded(magnitude % 60000, 5));
    case 11:
    case 12:
        return WithoutLeadingZeros(InBase(magnitude / 60, 10) + Padded(magnitude % 60, 2));
    default:
        return WithoutLeadingZeros(InBase(magnitude, 10));
    }
}

// Each "#" from the right takes the next digit (a "0" once they are used up); digits left over
// go in front, and "-" before a negative number that is not zero.
std::string FillPattern(bool negative, std::string digits, const char* pattern)
{
    negative = negative && !digits.empty();
    std::string text(pattern);
    // The test comes before the decrement, so the unsigned index reaches 0 and the loop ends
    // without using a wrapped value.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] != '#')
            continue;
        if (digits.empty()) {
            text[i] = '0';
        } else {
            text[i] = digits.back();
            digits.pop_back();
        }
    }
    // Left-over digits widen the first group: "1000000" in "##:##:##" reads 100:00:00.
    return (negative ? "-" : "") + digits + text;
}

// The groups must match the digits PatternDigits writes for the same kind. The default serves
// kinds 11 and 12.
const char* PatternOf(std::uint8_t kind)
{
    switch (kind) {
    case 8:
        return "##:##:##";
    case 9:
        return "##.###";
    case 10:
        return "##:##.###";
    default:
        return "##:##";
    }
}

// Takes milliseconds and first brings them to the unit PatternDigits expects: seconds for kinds 8
// and 12, milliseconds for 9 and 10, minutes for 11. The division cuts the magnitude, so it rounds
// towards zero: -1500 in kind 12 reads "-00:01", and -500 reads "00:00" without a sign.
std::string FormatDuration(std::int64_t m, std::uint8_t kind)
{
    const bool negative = m < 0;
    // Negated as unsigned, because the lowest signed value has no positive counterpart and
    // negating it as signed would overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(m) : m;
    switch (kind) {
    case 8:
    case 12:
        return FillPattern(negative, PatternDigits(magnitude / 1000, kind, false), PatternOf(kind));
    case 9:
    case 10:
        return FillPattern(negative, PatternDigits(magnitude, kind, false), PatternOf(kind));
    case 11:
        return FillPattern(negative, PatternDigits(magnitude / 60000, kind, false),
                           PatternOf(kind));
    default:
        return {};
    }
}

// a * b + c; false when the result does not fit.
bool MultiplyAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& out)
{
    // The inputs are copies, so out may be the same variable as one of them, which
    // DurationFromEntry makes use of. On failure out holds a wrapped number and must not be read.
    return !__builtin_mul_overflow(a, b, &out) && !__builtin_add_overflow(out, c, &out);
}

// An entered duration in milliseconds: kind 8 hhmmss, 9 milliseconds, 10 mmsssss, 11 hhmm,
// 12 mmss; false when it does not fit.
bool DurationFromEntry(std::uint64_t v, std::uint8_t kind, std::uint64_t& out)
{
    std::uint64_t t = 0;
    switch (kind) {
    case 8:
        // 10205 is 1 hour, 2 minutes and 5 seconds: 1 * 60 + 2 = 62, 62 * 60 + 5 = 3725, times
        // 1000 = 3725000.
        return MultiplyAdd(v / 10000, 60, (v % 10000) / 100, t) && MultiplyAdd(t, 60, v % 100, t) &&
               MultiplyAdd(t, 1000, 0, out);
    case 9:
        out = v;
        return true;
    case 10:
        // 123456 is 1 * 60000 + 23456 = 83456 milliseconds, the reverse of kind 10 in
        // PatternDigits.
        return MultiplyAdd(v / 100000, 60000, v % 100000, out);
    case 11:
        return MultiplyAdd(v / 100, 60, v % 100, t) && MultiplyAdd(t, 60000, 0, out);
    case 12:
        return MultiplyAdd(v / 100, 60, v % 100, t) && MultiplyAdd(t, 1000, 0, out);
    default:
        out = 0;
        return true;
    }
}

// Counts UTF-8 characters and not bytes, so a letter of several bytes gives one star.
std::string MaskText(const std::string& text)
{
    return std::string(
        static_cast<std::size_t>(Tiller::Utility::Text::Utf8CharCount(text.data(), text.size())),
        '*');
}

// Accepts digits alone: from_chars takes neither a sign for an unsigned target nor blanks, and the
// check of the end pointer refuses a tail such as the "a" in "12a". A number beyond 64 bits fails
// too.
bool ParseDecimal(const std::string& digits, std::uint64_t& out)
{
    if (digits.empty())
        return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// A leading "+" is taken as from_chars takes a "-".
enum class ParsedDouble
{
    Number,
    NotANumber,
    NotFinite,  // "inf", "nan" and their kin, which from_chars reads
    OutOfRange, // digits beyond what a double holds
};

ParsedDouble ParseDouble(const std::string& text, double& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, out);
    // The unread tail is checked before the range, so "1e999x" is not a number while "1e999" is
    // out of range. Empty text ends up here as well, through invalid_argument.
    if (result.ptr != end ||
        (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
        return ParsedDouble::NotANumber;
    if (result.ec == std::errc::result_out_of_range)
        return ParsedDouble::OutOfRange;
    return std::isfinite(out) ? ParsedDouble::Number : ParsedDouble::NotFinite;
}

// Text from other programs and files: infinities and NaN spelt out are taken as they are.
bool ParseDoubleText(const std::string& text, double& out)
{
    const ParsedDouble parsed = ParseDouble(text, out);
    return parsed == ParsedDouble::Number || parsed == ParsedDouble::NotFinite;
}

} // namespace

namespace {

// The integer rules on a sign and a magnitude, so that unsigned values beyond the signed range
// get every kind as well.
std::string FormatMagnitude(bool negative, std::uint64_t magnitude, std::uint8_t kind,
                            std::uint32_t size, std::uint8_t digits, std::uint8_t decimals,
                            bool leadingZeros, bool raw)
{
    // A raw number is shown unpadded in these kinds; kind 5 still follows the flag.
    if (raw && (kind <= 4 || kind == 13))
        leadingZeros = false;
    std::string text;
    switch (kind) {
    // Reads each group of four bits as one decimal digit: 18 is 0x12 and becomes 2 * 1 + 1 * 10 =
    // 12. A group above 9 carries into the next place, so 0x1A becomes 10 + 10 = 20. The result is
    // then written like a plain decimal number.
    case 4: {
        std::uint64_t decimal = 0;
        std::uint64_t power = 1;
        for (int i = 0; i < 16 && magnitude != 0; ++i, magnitude >>= 4, power *= 10)
            decimal += (magnitude & 0xF) * power;
        magnitude = decimal;
        [[fallthrough]];
    }
    case 0:
    case 13:
        text = InBase(magnitude, 10);
        KeepLast(text, DecimalLimit(size));
        Complete(text, leadingZeros, digits, decimals);
        break;
    case 1:
        text = InBase(magnitude, 16);
        KeepLast(text, HexLimit(size));
        Complete(text, leadingZeros, digits, decimals);
        break;
    case 2:
        text = InBase(magnitude, 8);
        KeepLast(text, OctalLimit(size));
        Complete(text, leadingZeros, digits, decimals);
        break;
    case 3: {
        // The bits the value has, which also cap the padding: 40 digits asked of a 2-byte value
        // give 16.
        const std::size_t bits = 8u * std::min<std::uint32_t>(size, 8);
        text = InBase(magnitude, 2);
        KeepLast(text, bits);
        std::size_t g = text.size();
        if (leadingZeros && g < digits)
            g = digits;
        if (g < decimals)
            g = decimals + 1u;
        g = std::min(g, bits);
        if (text.size() < g)
            text.insert(0, g - text.size(), '0');
        if (decimals > 0 && text.size() >= decimals)
            text.insert(text.size() - decimals, ".");
        break;
    }
    case 5: {
        // Minutes and seconds from seconds: (s / 60) * 100 + s % 60, written part by part.
        std::string number =
            raw ? InBase(magnitude, 10)
                : WithoutLeadingZeros(InBase(magnitude / 60, 10) + Padded(magnitude % 60, 2));
        // Below a minute the minutes place is filled with zeros whatever the flag says: 45 becomes
        // "045" and then "0:45". From a minute up, 125 becomes "205" and then "2:05", and a wider
        // field is filled with blanks unless leading zeros are on.
        const bool below = magnitude < 60;
        const bool sign = negative && magnitude != 0;
        // Three characters at least, so that one is left in front of the colon, which goes in two
        // places from the end.
        const std::size_t width = std::max<std::size_t>(3, digits);
        if (number.size() < width)
            number.insert(0, width - number.size(), leadingZeros || below ? '0' : ' ');
        number.insert(number.size() - 2, ":");
        return (sign ? "-" : "") + number;
    }
    // The pattern fixes the width, so size, digits, decimals and leadingZeros have no effect on
    // these kinds.
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return FillPattern(negative, PatternDigits(magnitude, kind, raw), PatternOf(kind));
    default:
        return {};
    }
    // The sign is added after cutting and padding, so it takes no digit place: -5 with three
    // digits and leading zeros is "-005". Other bases show sign and magnitude too, not two's
    // complement: -1 in kind 1 is "-1".
    return (negative ? "-" : "") + text;
}

} // namespace

std::string FormatInteger(std::int64_t value, std::uint8_t kind, std::uint32_t size,
                          std::uint8_t digits, std::uint8_t decimals, bool leadingZeros, bool raw)
{
    // Splits off the sign with an unsigned negation, so the lowest signed value keeps its full
    // magnitude.
    const bool negative = value < 0;
    return FormatMagnitude(negative, negative ? 0 - static_cast<std::uint64_t>(value) : value, kind,
                           size, digits, decimals, leadingZeros, raw);
}

// Kind 13 shifts the point by the decimals, in float precision: 1234 with two decimals reads
// 12.34. Kinds 1 to 5 and the time kinds have no floating-point form and give "0"; an unknown kind
// gives empty text.
std::string FormatDouble(double value, std::uint8_t kind, std::uint8_t digits,
                         std::uint8_t decimals, bool leadingZeros)
{
    if (kind == 13)
        value = static_cast<float>(value) / std::pow(10.0f, static_cast<float>(decimals));
    else if ((kind >= 1 && kind <= 5) || ValueFormatter::IsTimeKind(kind))
        return "0";
    else if (kind != 0)
        return {};
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(decimals);
    if (leadingZeros) {
        // The extra place is for the point: five digits and two decimals make a width of 6, so
        // 3.14159 reads "003.14". A negative value gets one more place for its sign, and
        // std::internal puts the zeros after that sign.
        std::size_t width = decimals == 0 ? digits : std::max(digits, decimals) + 1u;
        // signbit also catches a negative zero, which the stream writes with a minus that a test
        // for below zero would miss.
        if (std::signbit(value))
            ++width;
        stream << std::setfill('0') << std::internal << std::setw(static_cast<int>(width));
    }
    stream << value;
    return stream.str();
}

// What ParseEntered hands to Apply, still in display units and before the entry's scaling.
// dashOnly overrides the rest; otherwise isFloat selects real, and without it negative and
// magnitude hold an integer.
struct ValueFormatter::Number
{
    bool isFloat = false;
    double real = 0.0;
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool dashOnly = false;
};

// The formatter takes over the value. The table is kept as a plain pointer and must outlive the
// formatter and its clones; null means that there is no entry.
ValueFormatter::ValueFormatter(Value::OwnedPtr value, std::uint8_t kind, const FormatTable* table,
                               std::uint16_t conversionIndex, std::uint8_t labelPosition)
    : m_Value(std::move(value)), m_Table(table), m_ConversionIndex(conversionIndex), m_Kind(kind),
      m_LabelPosition(labelPosition)
{}

// The value is shared here, so other holders see what an entry sets and the formatter shows what
// they set.
ValueFormatter::ValueFormatter(std::shared_ptr<Value> value, std::uint8_t kind,
                               const FormatTable* table, std::uint16_t conversionIndex,
                               std::uint8_t labelPosition)
    : m_SharedValue(std::move(value)), m_Table(table), m_ConversionIndex(conversionIndex),
      m_Kind(kind), m_LabelPosition(labelPosition)
{}

// Looks the entry up anew on each call, because the table may select another one in the meantime.
// It also records the number for SelectionChanged, although the method is const, so reading a text
// or label marks the current selection as seen. When the lookup fails, the recorded number stays
// as it was.
const FormatEntry* ValueFormatter::GetEntry() const
{
    if (m_Table == nullptr)
        return nullptr;
    std::uint16_t number = 0;
    if (!m_Table->GetEntryNumber(m_ConversionIndex, number))
        return nullptr;
    m_SelectedEntry = number;
    return m_Table->GetEntry(m_ConversionIndex);
}

// Leaves m_SelectedEntry alone, so the answer stays true until a call that goes through GetEntry.
// A failed lookup counts as no change.
bool ValueFormatter::SelectionChanged() const
{
    std::uint16_t number = 0;
    return m_Table != nullptr && m_Table->GetEntryNumber(m_ConversionIndex, number) &&
           number != m_SelectedEntry;
}

// The reference points to m_Text, which the next call overwrites; a caller that needs the text
// longer must copy it.
const std::string& ValueFormatter::GetText(bool unmasked)
{
    const Value* value = GetValue();
    if (value == nullptr) {
        m_Text.clear();
        return m_Text;
    }
    const FormatEntry* entry = GetEntry();
    // Truth values and strings are settled before the numeric branches, so kind and entry do not
    // affect their text.
    if (value->IsBool()) {
        m_Text = value->AsBool() ? "1" : "0";
    } else if (value->IsString()) {
        m_Text = ValueToText(*value);
    } else if (entry != nullptr && value->IsFloatingPoint()) {
        // FormatDouble knows nothing of raw, so the padding is switched off here.
        m_Text = FormatDouble(entry->ToDisplay(value->AsDouble(), raw), m_Kind, entry->digits,
                              entry->decimals, entry->HasLeadingZeros() && !raw);
    } else if (entry != nullptr && value->IsNumeric()) {
        // A signed value reads as 0 here, so it fails the test below and takes the signed path.
        const std::uint64_t unsignedContent = value->IsSigned() ? 0 : value->AsUInt64();
        if (unsignedContent > SignedMaximum && (raw || entry->scalingMode == 0)) {
            // Unscaled, an unsigned value beyond the signed range keeps its own digits.
            m_Text = FormatMagnitude(false, unsignedContent, m_Kind, 8, entry->digits,
                                     entry->decimals, entry->HasLeadingZeros(), raw);
        } else {
            const std::int64_t content =
                value->IsSigned() ? value->AsInt64() : static_cast<std::int64_t>(unsignedContent);
            // The size is given as 8 and not as the value's own, because scaling can lengthen the
            // number: a one-byte value shown as 2000 would otherwise be cut to "000".
            m_Text = FormatInteger(entry->ToDisplay(content, raw), m_Kind, 8, entry->digits,
                                   entry->decimals, entry->HasLeadingZeros(), raw);
        }
    } else if (value->IsFloatingPoint()) {
        // Without an entry there are no decimals, so the text is rounded to a whole number: 2.7
        // reads "3".
        m_Text = FormatDouble(value->AsDouble(), m_Kind, 0, 0, false);
    } else if (value->IsDuration()) {
        // Has to come before the numeric branch: a duration counts milliseconds, while the integer
        // rules take kind 8 as seconds.
        if (m_Kind >= 8 && m_Kind <= 12)
            m_Text = FormatDuration(value->AsInt64(), m_Kind);
    } else if (value->IsNumeric()) {
        if (value->IsSigned()) {
            m_Text = FormatInteger(value->AsInt64(), m_Kind, value->GetSize(), 0, 0, false, raw);
        } else {
            // Goes past FormatInteger, whose signed parameter would turn a value above the signed
            // range negative.
            m_Text = FormatMagnitude(false, value->AsUInt64(), m_Kind, value->GetSize(), 0, 0,
                                     false, raw);
        }
    }
    if (password && !unmasked)
        m_Text = MaskText(m_Text);
    return m_Text;
}

std::string ValueFormatter::GetLabel() const
{
    const FormatEntry* entry = GetEntry();
    return entry != nullptr ? entry->GetLabel() : std::string();
}

// Kind 5 reports the two digits behind its colon, whatever the entry says.
std::uint8_t ValueFormatter::GetDecimals() const
{
    if (m_Kind == 5)
        return 2;
    const FormatEntry* entry = GetEntry();
    return entry != nullptr ? entry->decimals : 0;
}

// The text comes masked if password is set. Positions 2 and 3 keep the line break even with an
// empty label, while 4 and 5 then leave out the blank.
std::string ValueFormatter::GetTextWithLabel()
{
    const bool hasEntry = GetEntry() != nullptr;
    const std::string label = GetLabel();
    const std::string text = GetText(false);
    // Without an entry there is no label, so the position for the label alone gives empty text and
    // the others give the value's text.
    if (!hasEntry)
        return m_LabelPosition == 1 ? std::string() : text;
    switch (m_LabelPosition) {
    case 1:
        return label;
    case 2:
        return label + "\n" + text;
    case 3:
        return text + "\n" + label;
    case 4:
        return label.empty() ? text : text + " " + label;
    case 5:
        return label.empty() ? text : label + " " + text;
    default:
        return text;
    }
}

// Integer fields read the entered fraction by the digits the operator typed: "12.3" into two
// decimals is 12.30. More fraction digits than the field has are refused, not cut.
bool ValueFormatter::ParseEntered(const std::string& text, Number& number)
{
    Value* value = GetValue();
    const FormatEntry* entry = GetEntry();
    const std::uint8_t decimals = entry != nullptr ? entry->decimals : 0;
    // A lone sign or point carries no number; Apply decides by the field what becomes of it.
    if (text == "-" || (text == "." && entry != nullptr && value->IsFloatingPoint())) {
        number.dashOnly = true;
        return true;
    }
    if (value->IsFloatingPoint()) {
        number.isFloat = true;
        if (m_Kind >= 1 && m_Kind <= 4)
            return true;
        if (m_Kind != 0 && m_Kind != 5 && !IsTimeKind(m_Kind))
            return true;
        // An operator's entry of infinity or NaN is out of range, as digits beyond the type are.
        switch (ParseDouble(text, number.real)) {
        case ParsedDouble::Number:
            return true;
        case ParsedDouble::NotFinite:
        case ParsedDouble::OutOfRange:
            m_Error = "Out of range";
            return false;
        case ParsedDouble::NotANumber:
            break;
        }
        m_Error = "Not a number";
        return false;
    }
    std::string body = text;
    // The sign is taken off first, so the checks below see digits and separators only and the
    // magnitude may use all 64 bits.
    number.negative = !body.empty() && body[0] == '-';
    if (number.negative || (!body.empty() && body[0] == '+'))
        body.erase(0, 1);
    std::uint64_t v = 0;
    if (m_Kind != 3 && body.find_first_of(m_Kind == 1 ? "0123456789ABCDEFabcdef" : "0123456789") ==
                           std::string::npos) {
        m_Error = "No digits";
        return false;
    }
    if (IsTimeKind(m_Kind) || value->IsDuration()) {
        // Keeps the digits only, so separators are optional: "1:02:05" and "010205" both give
        // 10205.
        std::string digits;
        std::copy_if(body.begin(), body.end(), std::back_inserter(digits),
                     [](char c) { return c >= '0' && c <= '9'; });
        if (!ParseDecimal(digits, v)) {
            m_Error = digits.empty() ? "No digits" : "Out of range";
            return false;
        }
        // A duration without an entry is stored in milliseconds, and that multiplication can
        // overflow. Otherwise the number stays in the unit the integer rules display for the kind.
        if (value->IsDuration() && entry == nullptr) {
            if (!DurationFromEntry(v, m_Kind, v)) {
                m_Error = "Out of range";
                return false;
            }
        } else if (!raw) {
            // These sums cannot overflow, as each group weighs less than it did in the typed
            // digits: an hour counts 3600 instead of 10000. 10205 in kind 8 gives 3725.
            switch (m_Kind) {
            case 8:
                v = ((v / 10000) * 60 + (v % 10000) / 100) * 60 + v % 100;
                break;
            case 10:
                v = (v / 100000) * 60000 + v % 100000;
                break;
            case 11:
            case 12:
                v = (v / 100) * 60 + v % 100;
                break;
            default:
                break;
            }
        }
        number.magnitude = v;
        return true;
    }
    switch (m_Kind) {
    case 0:
    case 4: {
        const std::size_t point = body.find('.');
        // Without a point the position is npos, and substr then takes the whole text.
        std::string whole = body.substr(0, point);
        std::string fraction = point == std::string::npos ? std::string() : body.substr(point + 1);
        if (whole.empty() && fraction.empty()) {
            m_Error = "No digits";
            return false;
        }
        // This check also keeps the subtraction below from wrapping round.
        if (fraction.size() > decimals) {
            m_Error = "Too many decimals";
            return false;
        }
        fraction.append(decimals - fraction.size(), '0');
        // With the point gone and the fraction filled up, "12.3" in a field with two decimals is
        // read as 1230. A second point stays in the fraction and is refused here.
        if (!ParseDecimal(whole + fraction, v)) {
            m_Error = "Not a number";
            return false;
        }
        // Packs each decimal digit into four bits, the reverse of kind 4 in FormatMagnitude: 12
        // becomes 0x12, which is 18. Sixteen digits fill the 64 bits, so a longer number is
        // refused.
        if (m_Kind == 4) {
            const std::string digits = std::to_string(v);
            if (digits.size() > 16) {
                m_Error = "Out of range";
                return false;
            }
            std::uint64_t bcd = 0;
            for (char c : digits)
                bcd = (bcd << 4) | static_cast<std::uint64_t>(c - '0');
            v = bcd;
        }
        break;
    }
    case 1:
    case 2: {
        // The first point is dropped without any scaling: "1A.F" in kind 1 is read as 1AF, which
        // is 431. A second one stops from_chars early, and the entry is refused.
        std::string digits = body;
        const std::size_t point = digits.find('.');
        if (point != std::string::npos)
            digits.erase(point, 1);
        const auto result =
            std::from_chars(digits.data(), digits.data() + digits.size(), v, m_Kind == 1 ? 16 : 8);
        if (digits.empty() || result.ec != std::errc() ||
            result.ptr != digits.data() + digits.size()) {
            m_Error = digits.empty() ? "No digits" : "Not a number";
            return false;
        }
        break;
    }
    case 3:
        // At most 64 digits, since the shift below would push further ones out at the top.
        if (body.empty() || body.size() > 64 || body.find_first_not_of("01") != std::string::npos) {
            m_Error = body.empty() ? "No digits" : "Not a number";
            return false;
        }
        for (char c : body)
            v = (v << 1) | (c == '1' ? 1u : 0u);
        break;
    case 5: {
        std::string digits = body;
        const std::size_t colon = digits.find(':');
        if (colon != std::string::npos)
            digits.erase(colon, 1);
        if (!ParseDecimal(digits, v)) {
            m_Error = digits.empty() ? "No digits" : "Not a number";
            return false;
        }
        // "2:05" becomes 205 and then 2 * 60 + 5 = 125 seconds. Seconds above 59 are accepted:
        // "1:75" gives 135.
        if (!raw)
            v = (v / 100) * 60 + v % 100;
        break;
    }
    default:
        v = 0;
        break;
    }
    number.magnitude = v;
    return true;
}

// With out null the value is set; otherwise the value stays untouched and out receives the scaled
// content as text. The value must not be null, which both callers check beforehand.
bool ValueFormatter::Apply(const Number& number, std::string* out)
{
    Value* value = GetValue();
    const FormatEntry* entry = GetEntry();
    if (number.dashOnly) {
        // A lone sign is zero only for a plain integer field; elsewhere it is refused, and a
        // refused entry leaves the value as it was.
        const bool integerWithoutEntry = entry == nullptr && !value->IsFloatingPoint();
        if (out != nullptr) {
            *out = "0";
            return integerWithoutEntry;
        }
        if (!integerWithoutEntry) {
            m_Error = "No digits";
            return false;
        }
        return value->Set(std::int64_t{0});
    }
    std::ostringstream text;
    bool result = true;
    if (number.isFloat) {
        const double x = entry != nullptr ? entry->FromDisplay(number.real, raw) : number.real;
        // Typed digits beyond the largest float, or a scaling beyond the largest double, would
        // be stored as an infinity.
        if (!std::isfinite(x) || (value->IsFloatingPoint() && value->GetSize() == 4 &&
                                  std::isinf(ConvertNumber<float>(x)))) {
            m_Error = "Out of range";
            return false;
        }
        // With max_digits10 digits the text reads back as the same double. When the value is set
        // instead, a 4-byte one without an entry is given a float and any other a double.
        if (out != nullptr)
            text << std::setprecision(std::numeric_limits<double>::max_digits10) << x;
        else
            result = value->GetSize() == 4 && entry == nullptr ? value->Set(ConvertNumber<float>(x))
                                                               : value->Set(x);
    } else if (number.negative) {
        // The negative side reaches one further than the positive, so a magnitude of 2^63 is still
        // allowed. A negative entry for an unsigned value also comes this way, and Set decides on
        // it.
        if (number.magnitude >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
            m_Error = "Out of range";
            return false;
        }
        std::int64_t x = static_cast<std::int64_t>(0 - number.magnitude);
        if (entry != nullptr)
            x = entry->FromDisplay(x, raw);
        if (out != nullptr)
            text << x;
        else
            result = value->Set(x);
    } else if (value->IsSigned() || value->IsDuration()) {
        if (number.magnitude >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            m_Error = "Out of range";
            return false;
        }
        std::int64_t x = static_cast<std::int64_t>(number.magnitude);
        if (entry != nullptr)
            x = entry->FromDisplay(x, raw);
        if (out != nullptr)
            text << x;
        else
            result = value->Set(x);
    } else {
        // Has a scaling call of its own, so a number beyond the signed range is not forced through
        // a signed type.
        std::uint64_t x = number.magnitude;
        if (entry != nullptr)
            x = entry->FromDisplayUnsigned(x, raw);
        if (out != nullptr)
            text << x;
        else
            result = value->Set(x);
    }
    // Set was not called on this path, so an entry it would refuse still succeeds here.
    if (out != nullptr) {
        *out = text.str();
        return true;
    }
    if (!result)
        m_Error = "Refused by the limits";
    return result;
}

bool ValueFormatter::SetFromText(const std::string& text)
{
    m_Error.clear();
    Value* value = GetValue();
    if (value == nullptr) {
        m_Error = "No value";
        return false;
    }
    if (!value->IsNumeric()) {
        const bool result = TextToValue(*value, text);
        if (!result)
            m_Error = "Refused";
        return result;
    }
    Number number;
    // Apply runs only after a complete parse, so text that cannot be read leaves the value
    // unchanged.
    return ParseEntered(text, number) && Apply(number, nullptr);
}

bool ValueFormatter::SetFromTextInto(const std::string& text, std::string& out)
{
    m_Error.clear();
    Value* value = GetValue();
    if (value == nullptr) {
        m_Error = "No value";
        return false;
    }
    if (!value->IsNumeric()) {
        // Text for a value that is not numeric is passed on as typed.
        out = text;
        return true;
    }
    Number number;
    return ParseEntered(text, number) && Apply(number, &out);
}

// The copy owns a value of its own even where this formatter shares one, but uses the same table.
// Null when there is no value.
std::unique_ptr<ValueFormatter> ValueFormatter::Clone() const
{
    const Value* value = GetValue();
    if (value == nullptr)
        return nullptr;
    return std::make_unique<ValueFormatter>(Value::OwnedPtr(value->Clone()), m_Kind, m_Table,
                                            m_ConversionIndex, m_LabelPosition);
}

// Transfers the content only; kind, table and label position stay. False if either side has no
// value.
bool ValueFormatter::AssignFrom(const ValueFormatter& other)
{
    Value* target = GetValue();
    const Value* source = other.GetValue();
    return target != nullptr && source != nullptr && source->AssignTo(*target);
}

std::string ValueToText(const Value& value)
{
    if (value.IsBool())
        return value.AsBool() ? "1" : "0";
    if (value.IsString())
        return value.ToText();
    // The stream keeps its default of six significant digits, so a floating-point 1234567 reads
    // "1.23457e+06".
    std::ostringstream stream;
    if (value.IsFloatingPoint()) {
        if (value.GetSize() == 4)
            stream << value.AsFloat();
        else
            stream << value.AsDouble();
    } else if (value.IsSigned()) {
        stream << value.AsInt64();
    } else {
        stream << value.AsUInt64();
    }
    return stream.str();
}

bool TextToValue(Value& value, const std::string& text)
{
    // The cast relies on IsString being true for a StringValue only.
    if (value.IsString())
        return static_cast<StringValue&>(value).SetText(text);
    if (value.IsBool()) {
        if (text == "0")
            return value.Set(false);
        if (text == "1")
            return value.Set(true);
        return false;
    }
    if (!value.IsNumeric())
        return false;
    if (text == "-")
        return false;
    if (value.IsFloatingPoint()) {
        double x = 0.0;
        return ParseDoubleText(text, x) && value.Set(x);
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (value.IsSigned()) {
        std::int64_t x = 0;
        // The whole text must be an integer: "-5" passes, "+5", " 5" and "5.0" do not. Whether it
        // fits a narrower value is left to Set.
        const auto result = std::from_chars(begin, end, x);
        return result.ec == std::errc() && result.ptr == end && value.Set(x);
    }
    std::uint64_t x = 0;
    const auto result = std::from_chars(begin, end, x);
    return result.ec == std::errc() && result.ptr == end && value.Set(x);
}

// The text decides the type passed to Set, not the value: "42" goes in as a signed integer,
// "18446744073709551615" as an unsigned one, "4.2" as a double. The order matters, because a
// double would round large integers; only those beyond 64 bits get that far. True means that the
// text could be read, not that Set accepted it.
bool AssignTextLexical(Value& value, const std::string& text)
{
    if (value.IsString()) {
        value.Set(text);
        return true;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::int64_t integer = 0;
    const auto asInteger = std::from_chars(begin, end, integer);
    if (asInteger.ec == std::errc() && asInteger.ptr == end) {
        value.Set(integer);
        return true;
    }
    std::uint64_t large = 0;
    const auto asLarge = std::from_chars(begin, end, large);
    if (asLarge.ec == std::errc() && asLarge.ptr == end) {
        value.Set(large);
        return true;
    }
    double real = 0.0;
    if (ParseDoubleText(text, real)) {
        value.Set(real);
        return true;
    }
    return false;
}

} // namespace Tag
