/*
 * Feeds graphs with samples as doubles, taken either from one tag's buffer or from the time stamps
 * of a shared ring, and supplies the value ranges to scale against. The base class answers block
 * requests by looping over its single-sample calls, while the ring-backed sources pass whole spans
 * on to the ring. Positions are logical, and the ring turns them into physical slots. Ranges are
 * worked out anew on each call from the limits of the tag's value object; nothing is cached here.
 */
#include <graphs/GraphDataSource.h>

#include <graphs/GraphBuffers.h>

#include <tags/NumericValue.h>

#include <algorithm>
#include <limits>

namespace Graphs {

namespace {

// The defaults span the whole float range and stay in force when no numeric type matches. The tag
// pointers are borrowed and stay null unless a limit entry refers to a value object.
struct Limits
{
    double minimum = -std::numeric_limits<float>::max();
    double maximum = std::numeric_limits<float>::max();
    double low = -std::numeric_limits<float>::max();
    double high = std::numeric_limits<float>::max();
    Tag::Value* minimumTag = nullptr;
    Tag::Value* maximumTag = nullptr;
};

// The cast is the type test. It gives null for another numeric type and for a null value, and out
// is then left untouched so that the next type can be tried.
template <typename T> bool TryLimits(Tag::Value* value, Limits& out)
{
    auto* numeric = dynamic_cast<Tag::NumericValue<T>*>(value);
    if (numeric == nullptr) {
        return false;
    }
    out.minimum = static_cast<double>(numeric->GetMinimum());
    out.maximum = static_cast<double>(numeric->GetMaximum());
    out.low = static_cast<double>(numeric->GetLowLimit());
    out.high = static_cast<double>(numeric->GetHighLimit());
    const Tag::LimitEntries<T>& entries = numeric->GetLimits();
    // The entry's pointer counts only when isValue is set; otherwise the limit has no tag behind
    // it.
    auto tagOf = [](const Tag::LimitEntry<T>& entry) -> Tag::Value* {
        return entry.isValue ? const_cast<Tag::NumericValue<T>*>(entry.value) : nullptr;
    };
    out.minimumTag = tagOf(entries.minimum);
    out.maximumTag = tagOf(entries.maximum);
    return true;
}

Limits LimitsOf(Tag::Value* value)
{
    Limits limits;
    if (value != nullptr && value->IsBool()) {
        limits = {0, 1, 0, 1, nullptr, nullptr};
        return limits;
    }
    // The chain stops at the first type that matches. A null value or a type not listed here falls
    // through it and keeps the float-range defaults.
    TryLimits<std::int8_t>(value, limits) || TryLimits<std::int16_t>(value, limits) ||
        TryLimits<std::int32_t>(value, limits) || TryLimits<std::uint8_t>(value, limits) ||
        TryLimits<std::uint16_t>(value, limits) || TryLimits<std::uint32_t>(value, limits) ||
        TryLimits<float>(value, limits);
    return limits;
}

// Clamps before the cast, because converting a double beyond the float range is undefined. 1e300
// becomes the largest float; NaN fails both comparisons and passes through.
float ToSingle(double value)
{
    constexpr double Largest = std::numeric_limits<float>::max();
    return static_cast<float>(value > Largest ? Largest : value < -Largest ? -Largest : value);
}

} // namespace

void TagLimitRange(Tag::Value* value, float& lower, float& upper)
{
    Limits limits = LimitsOf(value);
    lower = ToSingle(limits.minimum);
    upper = ToSingle(limits.maximum);
}

void GraphDataSource::GetValues(std::uint32_t first, std::uint32_t count, double* out) const
{
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = GetValue(first + i);
    }
}

// Packs the runs one after another: runs of 3 and 2 samples fill out[0..2] and out[3..4], so out
// needs room for the sum of the counts.
void GraphDataSource::GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const
{
    // out has to move on before k does, since the step is the length of the run just written.
    for (std::size_t k = 0; k < count; out += runs[k].count, ++k) {
        GetValues(runs[k].first, runs[k].count, out);
    }
}

void GraphDataSource::GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                                       std::uint8_t* out) const
{
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = IsSegmentStart(first + i) ? 1 : 0;
    }
}

void GraphDataSource::GetRange(float& lower, float& upper) const
{
    lower = -std::numeric_limits<float>::max();
    upper = std::numeric_limits<float>::max();
}

void GraphDataSource::GetSecondRange(float& lower, float& upper) const
{
    // The qualified name binds to the base range even when a derived class has its own GetRange.
    GraphDataSource::GetRange(lower, upper);
}

GraphTagSource::GraphTagSource(const GraphRing& ring, std::size_t tag, Tag::Value* value, bool live)
    : m_Ring(ring), m_Tag(tag), m_Value(value), m_Live(live)
{}

double GraphTagSource::GetValue(std::uint32_t logical) const
{
    return m_Ring.ValueAt(m_Tag, logical);
}

void GraphTagSource::GetValues(std::uint32_t first, std::uint32_t count, double* out) const
{
    m_Ring.ValuesAt(m_Tag, first, count, out);
}

void GraphTagSource::GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const
{
    m_Ring.ValuesOfRuns(m_Tag, runs, count, out);
}

// Null when the minimum does not come from a value object, which includes bools and a null value.
Tag::Value* GraphTagSource::GetLowerLimitTag() const
{
    return LimitsOf(m_Value).minimumTag;
}

Tag::Value* GraphTagSource::GetUpperLimitTag() const
{
    return LimitsOf(m_Value).maximumTag;
}

void GraphTagSource::GetRange(float& lower, float& upper) const
{
    TagLimitRange(m_Value, lower, upper);
}

// Uses the low and high limits where GetRange uses minimum and maximum; for a bool both pairs are
// 0 and 1.
void GraphTagSource::GetSecondRange(float& lower, float& upper) const
{
    Limits limits = LimitsOf(m_Value);
    lower = ToSingle(limits.low);
    upper = ToSingle(limits.high);
}

std::uint32_t GraphTagSource::GetCount() const
{
    return m_Ring.Count();
}

std::uint32_t GraphTagSource::GetCapacity() const
{
    return m_Ring.Capacity();
}

bool GraphTagSource::IsSegmentStart(std::uint32_t logical) const
{
    return m_Live && m_Ring.IsSegmentStart(logical);
}

void GraphTagSource::GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                                      std::uint8_t* out) const
{
    if (m_Live) {
        m_Ring.SegmentStartsAt(first, count, out);
    } else {
        // The flags are cleared rather than left alone, to agree with IsSegmentStart, which is
        // false for each sample of a source that is not live.
        std::fill(out, out + count, std::uint8_t{0});
    }
}

std::uint32_t GraphTagSource::GetLabelTextId() const
{
    return m_Ring.Tag(m_Tag).LabelTextId();
}

std::uint32_t GraphTagSource::ToPhysicalIndex(std::uint32_t logical) const
{
    return m_Ring.ToPhysical(logical);
}

std::uint32_t GraphTagSource::GetTagId() const
{
    return m_Ring.Tag(m_Tag).TagId();
}

double GraphTimeSource::GetValue(std::uint32_t logical) const
{
    // A double holds whole numbers exactly up to 2^53, so millisecond stamps lose nothing here.
    return static_cast<double>(m_Ring.TimeAt(logical));
}

void GraphTimeSource::GetValues(std::uint32_t first, std::uint32_t count, double* out) const
{
    m_Ring.TimesAt(first, count, out);
}

void GraphTimeSource::GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const
{
    m_Ring.TimesOfRuns(runs, count, out);
}

std::uint32_t GraphTimeSource::GetCount() const
{
    return m_Ring.Count();
}

std::uint32_t GraphTimeSource::GetCapacity() const
{
    return m_Ring.Capacity();
}

bool GraphTimeSource::IsSegmentStart(std::uint32_t logical) const
{
    return m_Live && m_Ring.IsSegmentStart(logical);
}

void GraphTimeSource::GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                                       std::uint8_t* out) const
{
    if (m_Live) {
        m_Ring.SegmentStartsAt(first, count, out);
    } else {
        std::fill(out, out + count, std::uint8_t{0});
    }
}

std::uint32_t GraphTimeSource::ToPhysicalIndex(std::uint32_t logical) const
{
    return m_Ring.ToPhysical(logical);
}

std::vector<std::uint32_t> GraphTimeSource::GetRunStarts() const
{
    return m_Ring.RunStarts();
}

} // namespace Graphs
