/*
 * Decodes single fields of a tag row and its element descriptions from their raw bytes at fixed
 * offsets, on each call.
 */
#include <plc/TagRow.h>

#include <project/SectionStream.h>

namespace Plc {

// Ids lie 4 bytes apart, so communication 1 starts at byte 4; a number out of range gives NoIndex
// instead of reading other fields.
std::uint32_t ElementDescription::NameId(std::uint8_t communication) const
{
    return communication < MaxCommunications ? Project::Le32(bytes.data() + 4 * communication)
                                             : NoIndex;
}

std::int32_t ElementDescription::ArrayIndex() const
{
    return static_cast<std::int32_t>(Project::Le32(bytes.data() + 36));
}

std::uint16_t TagRow::Marker() const
{
    return Project::Le16(bytes.data());
}

std::uint16_t TagRow::ElementCount() const
{
    return Project::Le16(bytes.data() + 2);
}

std::uint32_t TagRow::NameId() const
{
    return Project::Le32(bytes.data() + 4);
}

std::uint16_t TagRow::Cycle() const
{
    return Project::Le16(bytes.data() + 8);
}

// The indexes start at byte 16: communication 1 is at 20.
std::uint32_t TagRow::AddressIndex(std::uint8_t communication) const
{
    return communication < MaxCommunications ? Project::Le32(bytes.data() + 16 + 4 * communication)
                                             : NoIndex;
}

} // namespace Plc
