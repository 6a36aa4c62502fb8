/*
 * Turns a screen description into the bytes of a screen file and writes them to disk. BodyBuilder
 * calls append fields to one growing byte vector, which supplies the body of an item record.
 * EncodeScreen then lays out the list head, text table, name and records in that order, filling in
 * each offset in the head when the section it points to is about to begin. Multi-byte values are
 * stored low byte first throughout, through the same two Put helpers.
 */
#include "ScreenWriter.h"

#include <screens/ScreenFileLayout.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <span>

namespace MgfTools {

namespace {

namespace Head = ScreenFile::ListHead;

// Overwrites bytes that already exist and checks no bounds, so the caller must have sized the
// vector to at least offset + 2.
void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first: 0xff000000 is stored as 00 00 00 ff.
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Append16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.resize(bytes.size() + 2);
    Put16(bytes, bytes.size() - 2, value);
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

} // namespace

BodyBuilder& BodyBuilder::U8(uint8_t value)
{
    m_Bytes.push_back(value);
    return *this;
}

BodyBuilder& BodyBuilder::U16(uint16_t value)
{
    Append16(m_Bytes, value);
    return *this;
}

BodyBuilder& BodyBuilder::U32(uint32_t value)
{
    Append32(m_Bytes, value);
    return *this;
}

// The low half goes first, so the eight bytes are the double's bit pattern in little-endian order:
// 1.0 ends in f0 3f.
BodyBuilder& BodyBuilder::F64(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    U32(static_cast<uint32_t>(bits));
    return U32(static_cast<uint32_t>(bits >> 32));
}

BodyBuilder& BodyBuilder::Zeros(size_t count)
{
    m_Bytes.resize(m_Bytes.size() + count, 0);
    return *this;
}

BodyBuilder& BodyBuilder::Bytes(const std::vector<uint8_t>& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Appends 24 bytes: 8 up to the font size, 12 of colours, 4 for the rest. The zero byte keeps
// styleFlags on an even offset within the sub-record.
BodyBuilder& BodyBuilder::Text(const TextFormatFields& format)
{
    U32(format.formatWord).U8(format.fontId).U8(format.formatByte).U16(format.fontSize);
    U32(format.textColour).U32(format.colour2).U32(format.colour3);
    return U8(format.alignment).Zeros(1).U16(format.styleFlags);
}

// Appends 28 bytes in three rows of 8, 12 and 8, the zero fillers included.
BodyBuilder& BodyBuilder::Image(const ImageFields& image)
{
    U16(image.image).U16(image.secondImage).U8(image.byte1).U8(image.byte2).Zeros(2);
    U32(image.border1).U32(image.border2).U16(image.word1).U16(image.word2);
    return U8(image.flags).Zeros(1).U16(image.word3).U32(image.tagWord);
}

// Appends 12 bytes, the last three of them filler.
BodyBuilder& BodyBuilder::Colour(const ColourFields& colour)
{
    return U32(colour.colour1).U32(colour.colour2).U8(colour.flags).Zeros(3);
}

// Changes a field already appended; the offset counts from the start of the body, not of the
// record. A patch that would run past the end is dropped silently and never grows the body.
BodyBuilder& BodyBuilder::PatchU16(size_t offset, uint16_t value)
{
    if (offset + 2 <= m_Bytes.size())
        Put16(m_Bytes, offset, value);
    return *this;
}

BodyBuilder& BodyBuilder::PatchU8(size_t offset, uint8_t value)
{
    if (offset < m_Bytes.size())
        m_Bytes[offset] = value;
    return *this;
}

Controls::ItemHead MakeHead(uint16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    Controls::ItemHead head = Controls::ItemHead::FromRect(x1, y1, x2, y2, 0, 0);
    head.itemType = type;
    return head;
}

std::vector<uint8_t> EncodeScreen(const ScreenDescription& screen)
{
    std::vector<uint8_t> bytes(Head::Size, 0);
    const ListHeadFields& head = screen.head;
    Put16(bytes, Head::FirstTimeout, head.firstTimeout);
    Put16(bytes, Head::SecondTimeout, head.secondTimeout);
    Put32(bytes, Head::ListWord, head.listWord);
    bytes[Head::ListFlag] = head.listFlag;
    for (size_t i = 0; i < 4; ++i) {
        // The cast keeps the bit pattern of a negative coordinate: -1 is stored as 0xffff.
        Put16(bytes, Head::Rect + 2 * i, static_cast<uint16_t>(head.rect[i]));
        Put16(bytes, Head::PropertyWords + 2 * i, head.propertyWords[i]);
    }
    Put16(bytes, Head::TimeoutScreen, head.timeoutScreen);
    bytes[Head::Kind] = head.kind;

    // The current size is the offset of whatever is appended next, so this must run before the
    // first text entry is added.
    Put32(bytes, Head::TextTableOffset, static_cast<uint32_t>(bytes.size()));
    Put16(bytes, Head::TextCount, static_cast<uint16_t>(screen.texts.size()));
    for (const DisplayTextEntry& entry : screen.texts) {
        Append32(bytes, entry.textId);
        bytes.push_back(static_cast<uint8_t>(entry.references.size()));
        // Three filler bytes bring the entry head to 8 bytes; each reference adds 8 more, so an
        // entry with one reference takes 16.
        bytes.resize(bytes.size() + 3, 0);
        for (const TextReference& reference : entry.references) {
            Append32(bytes, reference.tag);
            Append16(bytes, reference.parameter);
            bytes.push_back(reference.mode);
            bytes.push_back(0);
        }
    }

    Put32(bytes, Head::NameOffset, static_cast<uint32_t>(bytes.size()));
    Put16(bytes, Head::NameLength, static_cast<uint16_t>(head.name.size()));
    bytes.insert(bytes.end(), head.name.begin(), head.name.end());
    // Makes the first record start on an even offset. The stored name length leaves this pad byte
    // out.
    if (bytes.size() % 2 != 0)
        bytes.push_back(0);

    Put32(bytes, Head::FirstRecordOffset, static_cast<uint32_t>(bytes.size()));
    // A count given in the description wins over the number of items, even when the two differ.
    Put16(bytes, Head::RecordCount,
          screen.recordCount.value_or(static_cast<uint16_t>(screen.items.size())));
    for (const ItemRecord& item : screen.items) {
        const size_t start = bytes.size();
        bytes.resize(start + ScreenFile::Record::HeadSize, 0);
        // The pointer is taken after the resize and used at once, because later appends may move
        // the vector's storage.
        item.head.Write(std::span<uint8_t, Controls::ItemHead::Size>(bytes.data() + start,
                                                                     Controls::ItemHead::Size));
        bytes.insert(bytes.end(), item.body.begin(), item.body.end());
        if ((bytes.size() - start) % 2 != 0)
            bytes.push_back(0);
        // The length is in 16-bit words and covers head, body and pad: 61 bytes are padded to 62
        // and give 31. It can only be set once the body is in, and a length given in the
        // description replaces it.
        const auto words = static_cast<uint32_t>((bytes.size() - start) / 2);
        Put32(bytes, start + ScreenFile::Record::LengthWord, item.lengthWords.value_or(words));
    }
    return bytes;
}

bool WriteScreenFile(const ScreenDescription& screen, const std::string& path, std::string& error)
{
    const std::vector<uint8_t> bytes = EncodeScreen(screen);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out buffered write errors before success is reported; a failed open also
    // ends here, since the stream stays in its failed state.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace MgfTools
