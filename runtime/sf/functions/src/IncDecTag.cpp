#include <sf/IncDecTag.h>

#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>
#include <tags/ValueVisitor.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

namespace SF {

namespace {

// The minimum and maximum of a numeric tag, in the wide type of its kind.
template <typename Wide> class LimitsVisitor final : public Tag::ValueVisitor
{
public:
    Wide minimum{};
    Wide maximum{};
    bool found = false;

    void Visit(Tag::StringValue&) override {}
    void Visit(Tag::AlarmValue&) override {}
    void Visit(Tag::NumericValue<bool>&) override { Take(false, true); }
    void Visit(Tag::NumericValue<double>& value) override { Read(value); }
    void Visit(Tag::NumericValue<float>& value) override { Read(value); }
    void Visit(Tag::NumericValue<std::int64_t>& value) override { Read(value); }
    void Visit(Tag::NumericValue<std::uint64_t>& value) override { Read(value); }
    void Visit(Tag::NumericValue<int>& value) override { Read(value); }
    void Visit(Tag::NumericValue<unsigned int>& value) override { Read(value); }
    void Visit(Tag::NumericValue<short>& value) override { Read(value); }
    void Visit(Tag::NumericValue<unsigned short>& value) override { Read(value); }
    void Visit(Tag::NumericValue<signed char>& value) override { Read(value); }
    void Visit(Tag::NumericValue<unsigned char>& value) override { Read(value); }

private:
    template <typename T> void Read(Tag::NumericValue<T>& value)
    {
        Take(value.GetMinimum(), value.GetMaximum());
    }
    template <typename T> void Take(T low, T high)
    {
        minimum = static_cast<Wide>(low);
        maximum = static_cast<Wide>(high);
        found = true;
    }
};

template <typename Wide> bool Parse(const std::string& text, Wide& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && *begin == ' ') {
        ++begin;
    }
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if constexpr (std::is_floating_point_v<Wide>) {
        // from_chars for doubles is not in g++ 12's library for every target; strtod is.
        std::string copy(begin, end);
        char* stop = nullptr;
        out = std::strtod(copy.c_str(), &stop);
        return stop != copy.c_str();
    } else {
        const auto [stop, error] = std::from_chars(begin, end, out);
        return error == std::errc{} && stop != begin;
    }
}

// A number of the wide type in display units: through the format's scaling and decimals when
// there is a format, the raw number otherwise.
template <typename Wide>
bool DisplayValue(Wide raw, const Tag::FormatTable* formats, std::uint16_t format, Wide& out)
{
    if (formats == nullptr || format == IncDecTag::NoFormat) {
        out = raw;
        return true;
    }
    Tag::ValueFormatter formatter(Tag::Value::Create<Wide>(raw), 0, formats, format);
    return Parse(formatter.GetText(), out);
}

// Formatted: the displayed decimals; raw: every digit the double needs.
template <typename Wide> std::string Text(Wide value, bool formatted, std::uint8_t decimals)
{
    if constexpr (std::is_floating_point_v<Wide>) {
        char text[64];
        if (formatted) {
            std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value);
        } else {
            std::snprintf(text, sizeof text, "%.17g", value);
        }
        return text;
    } else {
        return std::to_string(value);
    }
}

// Overflow-safe: whether value - step stays at or above the minimum, value + step at or below
// the maximum.
template <typename Wide> bool CanStep(Wide value, Wide limit, Wide step, bool up)
{
    if constexpr (std::is_floating_point_v<Wide>) {
        return up ? value + step <= limit : value - step >= limit;
    } else {
        using Unsigned = std::make_unsigned_t<Wide>;
        if (up ? value > limit : value < limit) {
            return false;
        }
        const Unsigned room = up ? Unsigned(Unsigned(limit) - Unsigned(value))
                                 : Unsigned(Unsigned(value) - Unsigned(limit));
        return room >= Unsigned(step);
    }
}

template <typename Wide>
bool Step(Tag::Value& tag, const Tag::FormatTable* formats, std::uint16_t format, bool up,
          Wide step)
{
    LimitsVisitor<Wide> limits;
    tag.Accept(limits);
    if (!limits.found) {
        return false;
    }
    const bool formatted = formats != nullptr && format != IncDecTag::NoFormat;
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(&tag), 0,
                                  formatted ? formats : nullptr,
                                  formatted ? format : Tag::FormatTable::NoConversion);
    Wide minimum{};
    Wide maximum{};
    Wide current{};
    if (!DisplayValue(limits.minimum, formats, format, minimum) ||
        !DisplayValue(limits.maximum, formats, format, maximum)) {
        return false;
    }
    if (formatted) {
        if (!Parse(formatter.GetText(), current)) {
            return false;
        }
    } else if constexpr (std::is_floating_point_v<Wide>) {
        current = tag.AsDouble();
    } else if constexpr (std::is_signed_v<Wide>) {
        current = tag.AsInt64();
    } else {
        current = tag.AsUInt64();
    }
    if (!CanStep(current, up ? maximum : minimum, step, up)) {
        return false;
    }
    const Wide next = up ? Wide(current + step) : Wide(current - step);
    const std::uint8_t decimals = formatted ? formatter.GetDecimals() : 0;
    const bool previous = tag.EnableLimitCheck(true);
    const bool written = formatter.SetFromText(Text(next, formatted, decimals));
    tag.EnableLimitCheck(previous);
    return written;
}

} // namespace

bool IncDecTag::operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t,
                           Caller, SpecialFunctions::Completion&) const
{
    Tag::Value* tag = first.GetTag();
    if (tag == nullptr || !tag->IsNumeric()) {
        return false;
    }
    const bool up = id == 1683 || id == 1684;
    const bool byTen = id == 1682 || id == 1684;
    const std::uint16_t format = static_cast<std::uint16_t>(second.number & 0xFFFFu);
    if (tag->IsFloatingPoint()) {
        return Step<double>(*tag, formats, format, up, byTen ? 10.0 : 1.0);
    }
    if (tag->IsSigned()) {
        return Step<std::int64_t>(*tag, formats, format, up, byTen ? 10 : 1);
    }
    return Step<std::uint64_t>(*tag, formats, format, up, byTen ? 10 : 1);
}

} // namespace SF
