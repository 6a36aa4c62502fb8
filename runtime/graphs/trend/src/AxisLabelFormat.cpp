/*
 * Turns axis values into label text: plain numbers with an optional label, entries of a text list,
 * texts looked up by id, and dates or times. Each formatter writes into its own result string and
 * returns a reference to it, so a caller that needs a text longer must copy it before the next
 * call on the same object. The time formatters share one path: Format limits the value, FormatTime
 * splits it into local calendar fields, and the Print of the concrete class lays them out.
 * MakeTimeLabelFormat chooses that class from the format name.
 */
#include <trend/AxisLabelFormat.h>

#include <graphs/GraphArchive.h>
#include <services/SystemMessages.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Graphs {

namespace {

std::string TwoDigits(long long value)
{
    // Keeps the last two digits without a sign, so the year 2024 gives "24" and 5 gives "05".
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", value % 100 < 0 ? -(value % 100) : value % 100);
    return text;
}

std::string Year(long long year)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04lld", year);
    return text;
}

} // namespace

AxisLabelFormatNumber::AxisLabelFormatNumber(int mode, std::string label)
    : m_Mode(mode), m_Label(std::move(label))
{
    m_Result.reserve(18 + m_Label.size() + 2);
}

const std::string& AxisLabelFormatNumber::Format(double value)
{
    // An unknown mode gives an empty label, so the default case below stands for mode 2 alone.
    if (m_Mode < 0 || m_Mode > 2) {
        m_Result.clear();
        return m_Result;
    }
    // Round to five decimals first, so values that come to zero there show as 0. The buffer
    // holds any double in fixed notation: a shorter one would cut large numbers.
    char fixed[400];
    // The largest double needs 309 digits before the point; with sign, point, five decimals and
    // terminator that is 317 characters.
    std::snprintf(fixed, sizeof fixed, "%.5f", value);
    const char* start = fixed;
    // -0.000001 prints as "-0.00000"; skipping the sign makes it parse as plain zero, so the label
    // is "0" and not "-0".
    if (std::string(fixed) == "-0.00000")
        ++start;
    const double rounded = std::strtod(start, nullptr);
    char general[64];
    // Drops the trailing zeros of the rounded value: 12.50000 becomes 12.5. From 1E+15 upwards,
    // and below 0.0001, this notation switches to an exponent.
    std::snprintf(general, sizeof general, "%.15G", rounded);
    const std::string number = WithThreeDigitExponent(general);
    switch (m_Mode) {
    case 0:
        m_Result = number;
        break;
    case 1:
        // With the label "bar", 12.5 reads "12.5 bar" here; mode 2 puts "bar" on a line above the
        // number.
        m_Result = number + " " + m_Label;
        break;
    default:
        m_Result = m_Label + "\n" + number;
        break;
    }
    return m_Result;
}

const std::string& AxisLabelFormatTextList::Format(double value)
{
    m_Result.clear();
    // The negated comparison also catches NaN, which must not reach the index cast. Fractions are
    // cut: 2.9 picks entry 2, and a list of three gives an empty text from 3.0 on.
    if (m_List == nullptr || !(value >= 0) || value >= static_cast<double>(m_List->size()))
        return m_Result;
    m_Result = (*m_List)[static_cast<std::size_t>(value)];
    return m_Result;
}

const std::string& AxisLabelFormatTextId::Format(double value)
{
    m_Result.clear();
    // The bound is 2 to the power 32; converting a larger, negative or NaN value to a 32-bit id
    // would be undefined.
    if (m_Texts && value >= 0 && value < 4294967296.0)
        m_Result = m_Texts(static_cast<std::uint32_t>(value));
    return m_Result;
}

const std::string& AxisLabelFormatTime::Format(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return FormatTime(0);
    // Just below the 64-bit signed maximum of about 9.22e18, beyond which the cast would be
    // undefined.
    if (value >= 9.2e18)
        return FormatTime(static_cast<std::int64_t>(9.2e18));
    return FormatTime(static_cast<std::int64_t>(value));
}

const std::string& AxisLabelFormatTime::FormatTime(std::int64_t ms)
{
    // A negative time becomes 0, because the unsigned conversion would wrap it into a huge one.
    const CivilTime civil = LocalCivilFromMs(ms < 0 ? 0 : static_cast<std::uint64_t>(ms));
    m_Result.clear();
    Print({static_cast<long long>(civil.year), civil.month, civil.day, civil.hour, civil.minute,
           civil.second},
          m_Result);
    return m_Result;
}

void AxisLabelFormatTimeHms::Print(const Fields& t, std::string& out) const
{
    // The flag changes only the separator before the seconds: "14:05:09" or "14:05.09".
    out =
        TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + (m_Colon ? ":" : ".") + TwoDigits(t.second);
}

void AxisLabelFormatTimeHm::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

void AxisLabelFormatDateShort::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + TwoDigits(t.year);
}

void AxisLabelFormatDateShortHm::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + TwoDigits(t.year) + " " +
          TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

void AxisLabelFormatDateShortHms::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + TwoDigits(t.year) + " " +
          TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + (m_Colon ? ":" : ".") +
          TwoDigits(t.second);
}

void AxisLabelFormatDateLong::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + Year(t.year);
}

void AxisLabelFormatDateLongHm::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + Year(t.year) + " " +
          TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

void AxisLabelFormatDateLongHms::Print(const Fields& t, std::string& out) const
{
    out = TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + Year(t.year) + " " +
          TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + (m_Colon ? ":" : ".") +
          TwoDigits(t.second);
}

void AxisLabelFormatDateDashed::Print(const Fields& t, std::string& out) const
{
    const char* separator = m_Dash ? "-" : "/";
    // Year first, unlike the dotted dates: 7 March 2024 gives "24-03-07" or "24/03/07".
    out = TwoDigits(t.year) + separator + TwoDigits(t.month) + separator + TwoDigits(t.day);
}

// Names must match exactly, including case and spaces. The result is never null, since an unknown
// name falls back to a usable format after the error is posted.
std::unique_ptr<AxisLabelFormat> MakeTimeLabelFormat(const std::string& name)
{
    if (name == "hh:mm:ss")
        return std::make_unique<AxisLabelFormatTimeHms>(true);
    if (name == "hh:mm.ss")
        return std::make_unique<AxisLabelFormatTimeHms>(false);
    if (name == "hh:mm")
        return std::make_unique<AxisLabelFormatTimeHm>();
    if (name == "DD.MM.YY")
        return std::make_unique<AxisLabelFormatDateShort>();
    if (name == "DD.MM.YY hh:mm")
        return std::make_unique<AxisLabelFormatDateShortHm>();
    if (name == "DD.MM.YY hh:mm:ss")
        return std::make_unique<AxisLabelFormatDateShortHms>(true);
    if (name == "DD.MM.YY hh:mm.ss")
        return std::make_unique<AxisLabelFormatDateShortHms>(false);
    if (name == "DD.MM.YYYY")
        return std::make_unique<AxisLabelFormatDateLong>();
    if (name == "DD.MM.YYYY hh:mm")
        return std::make_unique<AxisLabelFormatDateLongHm>();
    if (name == "DD.MM.YYYY hh:mm:ss")
        return std::make_unique<AxisLabelFormatDateLongHms>(true);
    if (name == "DD.MM.YYYY hh:mm.ss")
        return std::make_unique<AxisLabelFormatDateLongHms>(false);
    if (name == "YY/MM/DD")
        return std::make_unique<AxisLabelFormatDateDashed>(false);
    if (name == "YY-MM-DD")
        return std::make_unique<AxisLabelFormatDateDashed>(true);
    SystemMessage::PostError("Graph time format not found. Using hh:mm:ss instead.",
                             SystemMessage::Action::Continue);
    return std::make_unique<AxisLabelFormatTimeHms>(true);
}

} // namespace Graphs
