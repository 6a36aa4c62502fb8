// The 104-byte head that starts every item record of a screen file, with its 76-byte control
// block: the tags of the disable rules, the visibility conditions and the geometry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Controls {

struct ControlBlock
{
    static constexpr std::size_t Size = 76;
    static constexpr std::int32_t NoTag = -1;
    static constexpr std::size_t MaxEntries = 4;

    std::int32_t xTag = NoTag;
    std::int32_t yTag = NoTag;
    std::int32_t widthTag = NoTag;
    std::int32_t heightTag = NoTag;
    std::array<std::int32_t, MaxEntries> ruleTags{NoTag, NoTag, NoTag, NoTag};
    std::array<std::int32_t, MaxEntries> visibilityTags{NoTag, NoTag, NoTag, NoTag};
    // Per index: bit 6 inverts rule i, bit 7 inverts visibility condition i.
    std::array<std::uint8_t, MaxEntries> flags{};
    std::array<std::uint32_t, MaxEntries> ruleParameters{};
    std::array<std::uint8_t, MaxEntries> ruleKinds{};
    std::uint8_t ruleCount = 0;
    std::uint8_t visibilityCount = 0;

    // Counts above 4 are cut to 4.
    static ControlBlock Parse(std::span<const std::uint8_t, Size> bytes);
    void Write(std::span<std::uint8_t, Size> bytes) const;
};

struct ItemHead
{
    static constexpr std::size_t Size = 104;
    static constexpr std::size_t ControlBlockOffset = 28;

    std::uint32_t itemNumber = 0;
    std::uint16_t itemType = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint8_t appearanceKind = 0;
    // Bits 0-3 input mode, bit 6 auto-repeat, bit 7 momentary write.
    std::uint8_t inputByte = 0;
    std::uint8_t knobByte = 0;
    // Bit 0: the item flag.
    std::uint8_t itemFlags = 0;
    ControlBlock control;

    // A head for a control made at run time: the rectangle, the appearance kind and the input
    // mode; everything else cleared.
    static ItemHead FromRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                             std::uint8_t appearanceKind, std::uint8_t inputMode);
    static ItemHead Parse(std::span<const std::uint8_t, Size> bytes);
    void Write(std::span<std::uint8_t, Size> bytes) const;

    std::uint8_t InputMode() const { return inputByte & 0x0F; }
    bool AutoRepeat() const { return (inputByte & 0x40) != 0; }
    bool ItemFlag() const { return (itemFlags & 0x01) != 0; }
};

} // namespace Controls
