#include <controls/ItemHead.h>

#include <algorithm>
#include <cstring>

namespace Controls {

namespace {

template <typename T> T Read(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        word |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return static_cast<T>(word);
}

template <typename T> void Write(std::span<std::uint8_t> bytes, std::size_t offset, T value)
{
    const auto word = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

} // namespace

ControlBlock ControlBlock::Parse(std::span<const std::uint8_t, Size> bytes)
{
    ControlBlock block;
    block.xTag = Read<std::int32_t>(bytes, 0);
    block.yTag = Read<std::int32_t>(bytes, 4);
    block.widthTag = Read<std::int32_t>(bytes, 8);
    block.heightTag = Read<std::int32_t>(bytes, 12);
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        block.ruleTags[i] = Read<std::int32_t>(bytes, 16 + 4 * i);
        block.visibilityTags[i] = Read<std::int32_t>(bytes, 32 + 4 * i);
        block.flags[i] = bytes[48 + i];
        block.ruleParameters[i] = Read<std::uint32_t>(bytes, 52 + 4 * i);
        block.ruleKinds[i] = bytes[68 + i];
    }
    block.ruleCount = std::min<std::uint8_t>(bytes[72], MaxEntries);
    block.visibilityCount = std::min<std::uint8_t>(bytes[73], MaxEntries);
    return block;
}

void ControlBlock::Write(std::span<std::uint8_t, Size> bytes) const
{
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    Controls::Write(bytes, 0, xTag);
    Controls::Write(bytes, 4, yTag);
    Controls::Write(bytes, 8, widthTag);
    Controls::Write(bytes, 12, heightTag);
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        Controls::Write(bytes, 16 + 4 * i, ruleTags[i]);
        Controls::Write(bytes, 32 + 4 * i, visibilityTags[i]);
        bytes[48 + i] = flags[i];
        Controls::Write(bytes, 52 + 4 * i, ruleParameters[i]);
        bytes[68 + i] = ruleKinds[i];
    }
    bytes[72] = ruleCount;
    bytes[73] = visibilityCount;
}

ItemHead ItemHead::FromRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                            std::uint8_t appearanceKind, std::uint8_t inputMode)
{
    ItemHead head;
    head.left = x1;
    head.top = y1;
    head.right = x2;
    head.bottom = y2;
    head.appearanceKind = appearanceKind;
    head.inputByte = inputMode & 0x0F;
    return head;
}

ItemHead ItemHead::Parse(std::span<const std::uint8_t, Size> bytes)
{
    ItemHead head;
    head.itemNumber = Read<std::uint32_t>(bytes, 8);
    head.itemType = Read<std::uint16_t>(bytes, 12);
    head.left = Read<std::int16_t>(bytes, 14);
    head.top = Read<std::int16_t>(bytes, 16);
    head.right = Read<std::int16_t>(bytes, 18);
    head.bottom = Read<std::int16_t>(bytes, 20);
    head.appearanceKind = bytes[22];
    head.inputByte = bytes[23];
    head.knobByte = bytes[24];
    head.itemFlags = bytes[25];
    head.control = ControlBlock::Parse(bytes.subspan<ControlBlockOffset, ControlBlock::Size>());
    return head;
}

void ItemHead::Write(std::span<std::uint8_t, Size> bytes) const
{
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    Controls::Write(bytes, 8, itemNumber);
    Controls::Write(bytes, 12, itemType);
    Controls::Write(bytes, 14, left);
    Controls::Write(bytes, 16, top);
    Controls::Write(bytes, 18, right);
    Controls::Write(bytes, 20, bottom);
    bytes[22] = appearanceKind;
    bytes[23] = inputByte;
    bytes[24] = knobByte;
    bytes[25] = itemFlags;
    control.Write(bytes.subspan<ControlBlockOffset, ControlBlock::Size>());
}

} // namespace Controls
