/*
 * Decodes fixed-size little-endian records from a stream into the formats used to draw screen
 * items. Text and image records are read whole into a local block and passed to FromItemBlock,
 * which can also be given a block already in memory. A record that comes up short makes Read
 * return false before a member changes. Font and image numbers are turned into runner handles
 * during decoding, so the runner must already exist, or the handles stay 0.
 */
#include <screens/ItemFormats.h>

#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>
#include <services/TextFile.h>

namespace {

uint16_t U16(const uint8_t* p)
{
    // Assembled byte by byte, so neither host byte order nor alignment matters: 34 12 gives
    // 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    // Widened before the shift, because a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The whole record or nothing.
template <size_t N> bool ReadRecord(Tiller::Utility::TextFile& stream, uint8_t (&buffer)[N])
{
    size_t count = 0;
    return stream.Read(buffer, N, &count) && count == N;
}

int32_t ResolveFont(const uint8_t* block)
{
    const uint16_t flags = U16(block + 22);
    FontSpec spec;
    spec.fontId = block[4];
    spec.italic = (flags & TextFormat::Italic) ? 1 : 0;
    spec.bold = (flags & TextFormat::Bold) ? 1 : 0;
    spec.underline = (flags & TextFormat::Underline) ? 1 : 0;
    spec.size = U16(block + 6);
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner ? runner->GetFont(spec) : 0;
}

int32_t ResolveImage(uint16_t index)
{
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner ? runner->GetImage(index, false) : 0;
}

} // namespace

bool TextFormat::Read(Tiller::Utility::TextFile& stream)
{
    uint8_t block[RecordSize];
    if (!ReadRecord(stream, block))
        return false;
    FromItemBlock(block);
    // Set only here: FromItemBlock leaves this member alone, so a caller that decodes from memory
    // has to fill it in itself.
    secondBackgroundColour = U32(block + 16);
    return true;
}

TextFormat& TextFormat::FromItemBlock(const uint8_t* block)
{
    textId = U32(block);
    kitFont = ResolveFont(block);
    textColour = U32(block + 8);
    backgroundColour = U32(block + 12);
    alignment = block[20];
    flags = U16(block + 22);
    fontSize = U16(block + 6);
    textSource = block[5];
    return *this;
}

bool ImageFormat::Read(Tiller::Utility::TextFile& stream)
{
    uint8_t block[RecordSize];
    if (!ReadRecord(stream, block))
        return false;
    FromItemBlock(block);
    return true;
}

void ImageFormat::FromItemBlock(const uint8_t* block)
{
    kitImage = ResolveImage(U16(block));
    secondKitImage = ResolveImage(U16(block + 2));
    attributeA = block[4];
    firstColour = U32(block + 8);
    secondColour = U32(block + 12);
    firstValue = U16(block + 16);
    secondValue = U16(block + 18);
    attributeB = block[5];
    imageFlags = block[20];
    attribute16 = U16(block + 22);
    attribute32 = U32(block + 24);
}

bool FillFormat::Read(Tiller::Utility::TextFile& stream)
{
    uint8_t block[RecordSize];
    if (!ReadRecord(stream, block))
        return false;
    fillColour = U32(block);
    secondFillColour = U32(block + 4);
    useSecondColour = block[8] & 0x01;
    return true;
}

bool PolygonHeader::Read(Tiller::Utility::TextFile& stream)
{
    uint8_t block[RecordSize];
    if (!ReadRecord(stream, block))
        return false;
    const uint16_t count = U16(block + 14);
    // The points follow the header, four bytes each. They are collected aside so that a stream
    // ending halfway leaves the old polygon whole.
    std::vector<Point> read;
    read.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t point[4];
        if (!ReadRecord(stream, point))
            return false;
        // Coordinates are signed: the bytes FE FF give -2.
        read.push_back({static_cast<int16_t>(U16(point)), static_cast<int16_t>(U16(point + 2))});
    }
    lineWidth = U32(block);
    firstColour = U32(block + 4);
    secondColour = U32(block + 8);
    flags = U16(block + 12);
    pointCount = count;
    points = std::move(read);
    return true;
}
