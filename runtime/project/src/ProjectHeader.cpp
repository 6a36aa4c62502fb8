/*
 * Gives typed access to the raw header bytes, low byte first. Reads and writes go through U8 and
 * SetU8, which hold the range check: a byte beyond Size reads as 0 and is not written. Get, Set,
 * Section and SetSection take their offsets and widths from layout rows, so a change of position
 * belongs in the layout tables.
 */
#include "project/ProjectHeader.h"

namespace Project {

uint8_t ProjectHeader::U8(std::size_t offset) const
{
    return offset < Size ? m_Bytes[offset] : 0;
}

uint16_t ProjectHeader::U16(std::size_t offset) const
{
    return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8));
}

uint32_t ProjectHeader::U32(std::size_t offset) const
{
    // The cast comes before the shift because a 16-bit value would be promoted to signed int,
    // where a high half of 0x8000 or more does not fit.
    return U16(offset) | (static_cast<uint32_t>(U16(offset + 2)) << 16);
}

void ProjectHeader::SetU8(std::size_t offset, uint8_t value)
{
    if (offset < Size) {
        m_Bytes[offset] = value;
    }
}

void ProjectHeader::SetU16(std::size_t offset, uint16_t value)
{
    SetU8(offset, static_cast<uint8_t>(value));
    SetU8(offset + 1, static_cast<uint8_t>(value >> 8));
}

void ProjectHeader::SetU32(std::size_t offset, uint32_t value)
{
    SetU16(offset, static_cast<uint16_t>(value));
    SetU16(offset + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t ProjectHeader::Get(const HeaderField& field) const
{
    if (field.bit >= 0) {
        return (U8(field.offset) >> field.bit) & 1u;
    }
    switch (field.width) {
    case 1:
        return U8(field.offset);
    case 2:
        return U16(field.offset);
    default:
        return U32(field.offset);
    }
}

void ProjectHeader::Set(const HeaderField& field, uint32_t value)
{
    if (field.bit >= 0) {
        const uint8_t mask = static_cast<uint8_t>(1u << field.bit);
        // The other bits of the byte can belong to other fields, so only the masked one changes:
        // setting bit 1 in 0x05 gives 0x07. Any non-zero value sets the bit.
        const uint8_t old = U8(field.offset);
        SetU8(field.offset, static_cast<uint8_t>(value != 0 ? (old | mask) : (old & ~mask)));
        return;
    }
    switch (field.width) {
    case 1:
        SetU8(field.offset, static_cast<uint8_t>(value));
        break;
    case 2:
        SetU16(field.offset, static_cast<uint16_t>(value));
        break;
    default:
        SetU32(field.offset, value);
        break;
    }
}

SectionRef ProjectHeader::Section(SectionId id) const
{
    const SectionField& field = SectionFieldOf(id);
    SectionRef ref;
    ref.offset = U32(field.offsetOffset);
    switch (field.countWidth) {
    case 1:
        ref.count = U8(field.countOffset);
        break;
    case 2:
        ref.count = U16(field.countOffset);
        break;
    default:
        ref.count = U32(field.countOffset);
        break;
    }
    return ref;
}

// The count must fit the section's width, as the casts keep only the low bits: 300 in the one-byte
// ClassIds count becomes 44.
void ProjectHeader::SetSection(SectionId id, SectionRef ref)
{
    const SectionField& field = SectionFieldOf(id);
    SetU32(field.offsetOffset, ref.offset);
    switch (field.countWidth) {
    case 1:
        SetU8(field.countOffset, static_cast<uint8_t>(ref.count));
        break;
    case 2:
        SetU16(field.countOffset, static_cast<uint16_t>(ref.count));
        break;
    default:
        SetU32(field.countOffset, ref.count);
        break;
    }
}

uint16_t ProjectHeader::TransitionDuration() const
{
    const uint16_t stored = U16(214);
    // A stored 0 means the default 650, so a duration of 0 cannot be expressed. Get on the same
    // field gives the stored 0.
    return stored == 0 ? 650 : stored;
}

} // namespace Project
