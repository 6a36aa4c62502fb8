// The screen-file writer: a screen described in memory (list head, displayable texts, item
// records with their bodies) turned into the bytes the item readers read. Tests build their
// screen fixtures with it; mgfgen feeds it from JSON.
#pragma once

#include <controls/ItemHead.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MgfTools {

struct ListHeadFields
{
    uint16_t firstTimeout = 0;
    uint16_t secondTimeout = 0;
    uint32_t listWord = 0;
    uint8_t listFlag = 0;
    std::array<int16_t, 4> rect{0, 0, 800, 480};
    uint16_t timeoutScreen = 0xFFFF;
    uint8_t kind = 0;
    std::array<uint16_t, 4> propertyWords{};
    std::string name;
};

struct TextReference
{
    uint32_t tag = 0xFFFFFFFFu;
    uint16_t parameter = 0;
    uint8_t mode = 0;
};

struct DisplayTextEntry
{
    uint32_t textId = 0;
    std::vector<TextReference> references;
};

// The shared sub-records, with the defaults a creator would use.
struct TextFormatFields
{
    uint32_t formatWord = 0;
    uint8_t fontId = 0;
    uint8_t formatByte = 0;
    uint16_t fontSize = 12;
    uint32_t textColour = 0xFF000000u;
    uint32_t colour2 = 0xFFFFFFFFu;
    uint32_t colour3 = 0xFFC0C0C0u;
    uint8_t alignment = 5;
    uint16_t styleFlags = 0;
};

struct ImageFields
{
    uint16_t image = 0;
    uint16_t secondImage = 0;
    uint8_t byte1 = 0;
    uint8_t byte2 = 1;
    uint32_t border1 = 0xFFC0C0C0u;
    uint32_t border2 = 0xFFC0C0C0u;
    uint16_t word1 = 0;
    uint16_t word2 = 0;
    uint8_t flags = 1;
    uint16_t word3 = 0;
    uint32_t tagWord = 0xFFFFFFFFu;
};

struct ColourFields
{
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    uint8_t flags = 0;
};

// Little-endian bytes of a record body, field after field.
class BodyBuilder
{
public:
    BodyBuilder& U8(uint8_t value);
    BodyBuilder& U16(uint16_t value);
    BodyBuilder& I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }
    BodyBuilder& U32(uint32_t value);
    BodyBuilder& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    BodyBuilder& F64(double value);
    BodyBuilder& Zeros(size_t count);
    BodyBuilder& Bytes(const std::vector<uint8_t>& bytes);
    BodyBuilder& Text(const TextFormatFields& format);
    BodyBuilder& Image(const ImageFields& image);
    BodyBuilder& Colour(const ColourFields& colour);
    // Writes a 16-bit or 8-bit value at an offset already written (a count filled in later).
    BodyBuilder& PatchU16(size_t offset, uint16_t value);
    BodyBuilder& PatchU8(size_t offset, uint8_t value);

    const std::vector<uint8_t>& Get() const { return m_Bytes; }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

struct ItemRecord
{
    Controls::ItemHead head;
    std::vector<uint8_t> body;
    // The record's length word as written; absent: the head and the body, rounded up to 16 bits.
    std::optional<uint32_t> lengthWords;
};

// What a screen file is read as by the runtime; each needs its own list kind.
enum class FileType
{
    Unspecified,
    Screen,   // a screen of the screen cache: kind 0
    Popup,    // a pop-up or a screen shown inside a button: kind 34
    Keyboard, // a keyboard: its value kind, 2 and up
};

struct ScreenDescription
{
    // Not written into the file: what the file is meant for, so that its kind can be checked.
    FileType fileType = FileType::Unspecified;
    ListHeadFields head;
    std::vector<DisplayTextEntry> texts;
    std::vector<ItemRecord> items;
    // The head's record count; absent: the number of items.
    std::optional<uint16_t> recordCount;
};

// A head for an item of the type at the rectangle, with no tags bound.
Controls::ItemHead MakeHead(uint16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The file: list head, displayable-text table, list name, then the records one after another.
std::vector<uint8_t> EncodeScreen(const ScreenDescription& screen);
// False with a reason when the file cannot be written.
bool WriteScreenFile(const ScreenDescription& screen, const std::string& path, std::string& error);

} // namespace MgfTools
