// The fixed records that screen items carry in a screen file's item stream (text format, image,
// fill, polygon header), read into the forms the controls keep. Font and image references are
// resolved to kit ids through the runner GUI on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tiller::Utility {
class TextFile;
}

// Every Read takes its whole record from the stream or fails: a record cut short leaves the
// target unchanged and returns false, so the item reader can report the damaged file instead of
// building an item of zeros.

struct TextFormat
{
    static constexpr size_t RecordSize = 24;

    // Flag bits of the record.
    static constexpr uint16_t SecondBackground = 0x0002;
    static constexpr uint16_t NoBackground = 0x0004;
    static constexpr uint16_t Bold = 0x0008;
    static constexpr uint16_t Italic = 0x0010;
    static constexpr uint16_t Underline = 0x0020;
    static constexpr uint16_t TextObjectFlag = 0x0080; // handed to the text object inverted
    static constexpr uint16_t RotationMask = 0x0300;

    uint32_t textId = 0;
    int32_t kitFont = 0;
    uint32_t textColour = 0;
    uint32_t backgroundColour = 0;
    uint32_t secondBackgroundColour = 0;
    uint8_t alignment = 0; // bits 0-1 horizontal, bits 2-3 vertical
    uint16_t flags = 0;
    uint16_t fontSize = 0;
    uint8_t textSource = 0; // 1 and 2: the element fetches its text itself

    bool Read(Tiller::Utility::TextFile& stream);
    // The same conversion from a record in memory, except that the second background colour
    // keeps its value.
    TextFormat& FromItemBlock(const uint8_t* block);

    // Quarter turns clockwise: 0 none, 1 = 90 degrees, 2 = 180, 3 = 270.
    uint8_t RotationQuarters() const { return static_cast<uint8_t>((flags & RotationMask) >> 8); }
    uint8_t HorizontalAlignment() const { return alignment & 0x03; }
    uint8_t VerticalAlignment() const { return (alignment >> 2) & 0x03; }
};

struct ImageFormat
{
    static constexpr size_t RecordSize = 28;
    // Image flag bit 0 set: the image index names an image sequence (an animation).
    static constexpr uint8_t AnimationFlag = 0x01;

    int32_t kitImage = 0;
    int32_t secondKitImage = 0;
    uint8_t attributeA = 0;
    uint32_t firstColour = 0xFFC0C0C0;
    uint32_t secondColour = 0xFFC0C0C0;
    uint16_t firstValue = 0;
    uint16_t secondValue = 0;
    uint8_t attributeB = 1;
    uint8_t imageFlags = 0;
    uint16_t attribute16 = 0;
    uint32_t attribute32 = 0xFFFFFFFF;

    bool Read(Tiller::Utility::TextFile& stream);
    void FromItemBlock(const uint8_t* block);
    bool IsAnimation() const { return (imageFlags & AnimationFlag) != 0; }
};

struct FillFormat
{
    static constexpr size_t RecordSize = 12;

    uint32_t fillColour = 0;
    uint32_t secondFillColour = 0;
    uint8_t useSecondColour = 0; // 0 or 1

    bool Read(Tiller::Utility::TextFile& stream);
};

// The header of a polygon item and the points that follow it in the stream (two 16-bit
// coordinates each). The polygon shape control closes the outline itself.
struct PolygonHeader
{
    static constexpr size_t RecordSize = 16;
    static constexpr uint16_t NotFilled = 0x0004;

    struct Point
    {
        int16_t x = 0;
        int16_t y = 0;
    };

    uint32_t lineWidth = 0;
    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
    uint16_t flags = 0;
    uint16_t pointCount = 0;
    std::vector<Point> points;

    // Reads the header and its points; the stream is then 16 + 4 x count bytes further on.
    bool Read(Tiller::Utility::TextFile& stream);
    bool IsFilled() const { return (flags & NotFilled) == 0; }
};
