#include <sf/IncDecTag.h>

#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>
#include <tags/ValueVisitor.h>

#include <services/SystemMessages.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// A display text as a number; the whole text must be the number (spaces around it aside).
bool ParseDisplay(const std::string& text, double& out)
{
    const char* begin = text.c_str();
    char* stop = nullptr;
    out = std::strtod(begin, &stop);
    if (stop == begin) {
        return false;
    }
    while (*stop == ' ') {
        ++stop;
    }
    return *stop == '\0' && std::isfinite(out);
}

// A raw number of the tag's kind in the display units of the format: scaled, with the format's
// decimals (which shift the point of an integer).
template <typename Wide>
bool DisplayValue(Wide raw, const Tag::FormatTable* formats, std::uint16_t format, double& out)
{
    Tag::ValueFormatter formatter(Tag::Value::Create<Wide>(raw), 0, formats, format);
    return ParseDisplay(formatter.GetText(), out);
}

// A limit in display units. A limit at the end of the wide type is no limit of the tag: the
// type's range bounds the step then, and the write-back's conversion keeps the value inside it.
// Such a limit is not formatted, since a scaled format cannot show the end of a 64-bit or
// floating-point range. An unsigned minimum of 0 is shown as it is.
template <typename Wide>
bool DisplayLimit(Wide raw, const Tag::FormatTable* formats, std::uint16_t format, double& out)
{
    constexpr double Unbounded = std::numeric_limits<double>::infinity();
    if (std::numeric_limits<Wide>::is_signed && raw == std::numeric_limits<Wide>::lowest()) {
        out = -Unbounded;
        return true;
    }
    if (raw == std::numeric_limits<Wide>::max()) {
        out = Unbounded;
        return true;
    }
    return DisplayValue(raw, formats, format, out);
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

// Writes the text through the tag's formatter with the tag's limit check on.
bool WriteBack(Tag::Value& tag, Tag::ValueFormatter& formatter, const std::string& text)
{
    const bool previous = tag.EnableLimitCheck(true);
    const bool written = formatter.SetFromText(text);
    tag.EnableLimitCheck(previous);
    return written;
}

// Raw units: exact in the wide type.
template <typename Wide> bool StepRaw(Tag::Value& tag, Wide minimum, Wide maximum, bool up, int s)
{
    Wide current{};
    if constexpr (std::is_floating_point_v<Wide>) {
        current = tag.AsDouble();
    } else if constexpr (std::is_signed_v<Wide>) {
        current = tag.AsInt64();
    } else {
        current = tag.AsUInt64();
    }
    const Wide step = static_cast<Wide>(s);
    if (!CanStep(current, up ? maximum : minimum, step, up)) {
        return false;
    }
    const Wide next = up ? Wide(current + step) : Wide(current - step);
    std::string text;
    if constexpr (std::is_floating_point_v<Wide>) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.17g", next);
        text = digits;
    } else {
        text = std::to_string(next);
    }
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(&tag), 0);
    return WriteBack(tag, formatter, text);
}

// Display units of a format: the values as shown, rounded to the shown decimals.
template <typename Wide>
bool StepDisplayed(Tag::Value& tag, Wide minimum, Wide maximum, const Tag::FormatTable* formats,
                   std::uint16_t format, bool up, int s)
{
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(&tag), 0, formats, format);
    double low = 0;
    double high = 0;
    double current = 0;
    if (!DisplayLimit(minimum, formats, format, low) ||
        !DisplayLimit(maximum, formats, format, high) ||
        !ParseDisplay(formatter.GetText(), current)) {
        return false;
    }
    if (!CanStep(current, up ? high : low, double(s), up)) {
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(formatter.GetDecimals()),
                  up ? current + s : current - s);
    return WriteBack(tag, formatter, text);
}

template <typename Wide>
bool Step(Tag::Value& tag, const Tag::FormatTable* formats, std::uint16_t format, bool up, int s)
{
    LimitsVisitor<Wide> limits;
    tag.Accept(limits);
    if (!limits.found) {
        return false;
    }
    if (formats == nullptr || format == IncDecTag::NoFormat ||
        formats->GetEntry(format) == nullptr) {
        return StepRaw<Wide>(tag, limits.minimum, limits.maximum, up, s);
    }
    return StepDisplayed<Wide>(tag, limits.minimum, limits.maximum, formats, format, up, s);
}

} // namespace

bool IncDecTag::operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t,
                           Caller caller, SpecialFunctions::Completion& completion) const
{
    Tag::Value* tag = first.GetTag();
    const Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    if (caller != Caller::Plc || tag == nullptr || !access.Serves(tag)) {
        const bool stepped = StepTag(id, tag, second);
        if (!stepped && caller == Caller::Plc) {
            // The PLC learns of the failure by the acknowledge it keeps.
            completion = {};
        }
        return stepped;
    }
    // The PLC asked for the step: it learns of the outcome by the handshake, so the step is
    // done only once the PLC holds the new value. The tag's own write would report nothing.
    access.SwitchValueCommand(tag, true);
    const bool stepped = StepTag(id, tag, second);
    access.SwitchValueCommand(tag, false);
    if (!stepped) {
        completion = {};
        return false;
    }
    const std::uint32_t tagId = static_cast<std::uint32_t>(first.number);
    access.WriteValueAsync(tag, [id, tagId, done = std::move(completion)](bool written) {
        if (written) {
            done();
            return;
        }
        // The acknowledge stays set: the PLC sees the request unserved.
        SystemMessage::PostError("PLC request FuncExecute failed: function " + std::to_string(id) +
                                 " could not write tag " + std::to_string(tagId) + " to the PLC");
    });
    completion = {};
    return true;
}

bool IncDecTag::StepTag(std::uint16_t id, Tag::Value* tag, const Param& second) const
{
    if (tag == nullptr || !tag->IsNumeric()) {
        return false;
    }
    const bool up = id == 1683 || id == 1684;
    const bool byTen = id == 1682 || id == 1684;
    const std::uint16_t format = static_cast<std::uint16_t>(second.number & 0xFFFFu);
    const int step = byTen ? 10 : 1;
    if (tag->IsFloatingPoint()) {
        return Step<double>(*tag, formats, format, up, step);
    }
    if (tag->IsSigned()) {
        return Step<std::int64_t>(*tag, formats, format, up, step);
    }
    return Step<std::uint64_t>(*tag, formats, format, up, step);
}

} // namespace SF
