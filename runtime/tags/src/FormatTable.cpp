/*
 * Converts numbers between their stored and displayed form with a gain and an offset, and keeps
 * track of which format entry a conversion has selected. The integer paths calculate in tenths, so
 * that one extra digit survives until the final rounding. A FormatTable resolves a conversion
 * index to an entry number and that to the entry. Label texts come from a process-wide lookup
 * guarded by a mutex.
 */
#include <tags/FormatTable.h>

#include <limits>
#include <mutex>

namespace Tag {

namespace {

__extension__ typedef __int128 Wide;

// Products of large values saturate instead of overflowing.
std::int64_t Clamp(Wide v)
{
    constexpr Wide Max = std::numeric_limits<std::int64_t>::max();
    constexpr Wide Min = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v > Max ? Max : (v < Min ? Min : v));
}

// The result is in tenths, cut toward zero: 7 times 1/4 gives 70 / 4 = 17, which RoundTenths turns
// into 2. A 64-bit by 32-bit product times 10 fits in 128 bits; a zero divisor yields 0.
std::int64_t Scale(std::int64_t x, std::uint32_t multiplier, std::uint32_t divisor)
{
    return divisor != 0 ? Clamp(Wide{x} * multiplier * 10 / divisor) : 0;
}

// Tenths rounded half away from zero.
std::int64_t RoundTenths(std::int64_t y)
{
    // 15 becomes 2 and -15 becomes -2. Widening first keeps the added 5 from overflowing at the
    // limits.
    return Clamp((y < 0 ? Wide{y} - 5 : Wide{y} + 5) / 10);
}

std::mutex g_LabelMutex;
LabelTextLookup g_LabelLookup;

} // namespace

void SetLabelTextLookup(LabelTextLookup lookup)
{
    std::lock_guard lock(g_LabelMutex);
    g_LabelLookup = std::move(lookup);
}

std::string FormatEntry::GetLabel() const
{
    LabelTextLookup lookup;
    {
        // Copied under the lock but called after it is released, so a lookup may itself call
        // SetLabelTextLookup without deadlock.
        std::lock_guard lock(g_LabelMutex);
        lookup = g_LabelLookup;
    }
    return lookup ? lookup(labelTextId) : std::string();
}

// Mode 2 adds the offset before the gain, mode 1 after it; other nonzero modes apply the gain
// alone. With gain 1/10 and offset 5, 200 shows as 25 in mode 1 and 20.5 in mode 2.
double FormatEntry::ToDisplay(double x, bool raw) const
{
    if (raw || scalingMode == 0)
        return x;
    if (scalingMode == 2)
        x += static_cast<double>(offset);
    double y = gainDenominator != 0 ? x * gainNumerator * 10.0 / gainDenominator : 0.0;
    if (scalingMode == 1)
        y += static_cast<double>(offset) * 10.0;
    return y / 10.0;
}

std::int64_t FormatEntry::ToDisplay(std::int64_t x, bool raw) const
{
    if (raw || scalingMode == 0)
        return x;
    if (scalingMode == 2)
        x = Clamp(Wide{x} + offset);
    std::int64_t y = Scale(x, gainNumerator, gainDenominator);
    // y is in tenths here, so the offset is multiplied by 10 to match.
    if (scalingMode == 1)
        y = Clamp(Wide{y} + Wide{offset} * 10);
    return RoundTenths(Clamp(Wide{y}));
}

// Undoes ToDisplay in reverse order: mode 1 takes the offset off before dividing by the gain, mode
// 2 afterwards. A zero numerator cannot be inverted and counts as 0.
double FormatEntry::FromDisplay(double x, bool raw) const
{
    if (raw || scalingMode == 0)
        return x;
    if (scalingMode == 1)
        x -= static_cast<double>(offset);
    double y = gainNumerator != 0 ? x * gainDenominator * 10.0 / gainNumerator : 0.0;
    if (scalingMode == 2)
        y -= static_cast<double>(offset) * 10.0;
    return y / 10.0;
}

// Rounding for display is not recovered: with gain 1/10 and offset 5 in mode 2, 200 shows as 21,
// which reads back as 205.
std::int64_t FormatEntry::FromDisplay(std::int64_t x, bool raw) const
{
    if (raw || scalingMode == 0)
        return x;
    if (scalingMode == 1)
        x = Clamp(Wide{x} - offset);
    std::int64_t y = Scale(x, gainDenominator, gainNumerator);
    if (scalingMode == 2)
        y = Clamp(Wide{y} - Wide{offset} * 10);
    return RoundTenths(y);
}

std::uint64_t FormatEntry::FromDisplayUnsigned(std::uint64_t x, bool raw) const
{
    if (raw || scalingMode == 0)
        return x;
    if (scalingMode == 1)
        x -= static_cast<std::uint64_t>(offset);
    std::uint64_t y = gainNumerator != 0 ? x * gainDenominator * 10 / gainNumerator : 0;
    if (scalingMode == 2)
        y -= static_cast<std::uint64_t>(offset) * 10;
    return (y + 5) / 10;
}

// current is a position in entries, not an entry number; the store callback may be empty.
Conversion::Conversion(Store store, std::vector<std::uint16_t> entries, std::uint16_t current,
                       std::uint16_t id)
    : m_Store(std::move(store)), m_Entries(std::move(entries)), m_Current(current), m_Id(id)
{}

void Conversion::SelectNext()
{
    if (m_Entries.empty())
        return;
    // Wraps after the last position, and also brings a position beyond the end back to 0. Adding
    // 1u computes in unsigned int, so 65535 does not wrap before the comparison.
    m_Current = m_Current + 1u >= m_Entries.size() ? 0 : static_cast<std::uint16_t>(m_Current + 1);
    if (m_Store)
        m_Store(m_Id, m_Current);
}

// Takes the first position holding this number and reports it to the store even if it was already
// current. An unknown number changes nothing.
void Conversion::Select(std::uint16_t entryNumber)
{
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i] == entryNumber) {
            m_Current = static_cast<std::uint16_t>(i);
            if (m_Store)
                m_Store(m_Id, m_Current);
            return;
        }
    }
}

bool Conversion::GetEntryNumber(std::uint16_t& number) const
{
    // Covers an empty list as well as a position out of range; number is then left untouched.
    if (m_Current >= m_Entries.size())
        return false;
    number = m_Entries[m_Current];
    return true;
}

bool FormatTable::GetEntryNumber(std::uint16_t conversionIndex, std::uint16_t& number) const
{
    const Conversion* conversion = GetConversion(conversionIndex);
    // The last test keeps GetEntry from indexing past the table when a conversion names an entry
    // that it lacks.
    return conversion != nullptr && conversion->GetEntryNumber(number) && number < m_Entries.size();
}

FormatEntry* FormatTable::GetEntry(std::uint16_t conversionIndex) const
{
    std::uint16_t number = 0;
    return GetEntryNumber(conversionIndex, number) ? m_Entries[number].get() : nullptr;
}

} // namespace Tag
