// A tag row of the project file: how one PLC-bound tag reaches the communications, with the
// descriptions of its elements when it is a structure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Plc {

constexpr std::uint8_t MaxCommunications = 8;
// An index (tag row, address record) that names nothing.
constexpr std::uint32_t NoIndex = 0xFFFFFFFF;

struct ElementDescription
{
    static constexpr std::size_t Size = 40;
    std::array<std::uint8_t, Size> bytes{};

    // The member's name per communication; NoIndex on the reference communication marks a
    // begin-substructure entry.
    std::uint32_t NameId(std::uint8_t communication) const;
    std::uint8_t Level() const { return bytes[32]; }
    bool StartsArray() const { return (bytes[33] & 0x02) != 0; }
    // 2147483647 when the member has none.
    std::int32_t ArrayIndex() const;
};

struct TagRow
{
    static constexpr std::size_t Size = 48;
    // The first word of a row without element descriptions.
    static constexpr std::uint16_t PlainMarker = 48;

    // The row's own bytes, kept whole: the fields not read here belong to the engineering tool.
    std::array<std::uint8_t, Size> bytes{};
    // Present (possibly empty) when the file had element descriptions: a structure row.
    std::optional<std::vector<ElementDescription>> elements;

    std::uint16_t Marker() const;
    std::uint16_t ElementCount() const;
    std::uint32_t NameId() const;
    std::uint16_t Cycle() const;
    std::uint8_t Flags() const { return bytes[10]; }
    bool Flag(unsigned bit) const { return ((Flags() >> bit) & 1u) != 0; }
    // NoIndex when the tag has no address on that communication.
    std::uint32_t AddressIndex(std::uint8_t communication) const;
    // Only whether the file had element descriptions counts, not the first word's value.
    bool IsStructure() const { return elements.has_value(); }
};

// An address record of the project, in the form that the communication's creator uses.
struct NumericAddress
{
    std::array<std::uint16_t, 4> words{};
    std::uint8_t bit = 0;
    std::uint8_t area = 0;
    std::uint32_t textId = 0;
    std::uint32_t active = 0;
};

struct SymbolicAddress
{
    std::uint32_t deviceId = 0;
    std::uint32_t programId = 0;
    std::uint32_t structureId = 0;
    std::uint32_t tagId = 0;
    std::int32_t arrayIndex = 0;
    std::uint32_t active = 0;
};

struct AddressRecord
{
    NumericAddress numeric;
    SymbolicAddress symbolic;

    bool IsActive(bool numericForm) const
    {
        return ((numericForm ? numeric.active : symbolic.active) & 1u) != 0;
    }
};

} // namespace Plc
