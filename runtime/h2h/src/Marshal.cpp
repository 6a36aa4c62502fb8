/*
 * Writes and reads the link's messages as little-endian fields, moving a position through a buffer
 * while counting the bytes left. The public functions for numbers go through two templates that
 * check the room first, and the header and text functions are built on those. Reading must follow
 * the order of writing, since the fields carry no names or types.
 */
#include <h2h/Marshal.h>

#include <boost/numeric/conversion/cast.hpp>

#include <cstring>

namespace H2H::detail {

void WriteStream::Advance(std::size_t count)
{
    // A step past the end leaves a null position and nothing left, so the next number written or
    // read throws instead of touching memory beyond the buffer.
    if (count > left) {
        position = nullptr;
        left = 0;
        return;
    }
    position += count;
    left -= count;
}

void ReadStream::Advance(std::size_t count)
{
    if (count > left) {
        position = nullptr;
        left = 0;
        return;
    }
    position += count;
    left -= count;
}

namespace {

template <typename T> void WriteLittleEndian(WriteStream& stream, T value)
{
    // Checked before the first byte, so a number is never written in part. The 16-bit value 0x1234
    // goes out as 34 12.
    if (stream.left < sizeof(T)) {
        throw MarshallWriteBufferOverflow();
    }
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        stream.position[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    stream.Advance(sizeof(T));
}

template <typename T> void ReadLittleEndian(ReadStream& stream, T& value)
{
    if (stream.left < sizeof(T)) {
        throw MarshallReadBufferUnderflow();
    }
    T read = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Shifting a narrow type gives an int, hence the casts back to T. The bytes 34 12 give
        // 0x34 | 0x12 << 8 = 0x1234.
        read = static_cast<T>(read | static_cast<T>(static_cast<T>(stream.position[i]) << (8 * i)));
    }
    value = read;
    stream.Advance(sizeof(T));
}

} // namespace

void MarshallWriteUInt8(WriteStream& stream, std::uint8_t value)
{
    WriteLittleEndian(stream, value);
}

void MarshallWriteUInt16(WriteStream& stream, std::uint16_t value)
{
    WriteLittleEndian(stream, value);
}

void MarshallWriteUInt32(WriteStream& stream, std::uint32_t value)
{
    WriteLittleEndian(stream, value);
}

void MarshallWriteUInt32From(WriteStream& stream, const std::uint32_t* value)
{
    WriteLittleEndian(stream, *value);
}

void MarshallWriteBytes(WriteStream& stream, const std::uint8_t* first, const std::uint8_t* last)
{
    for (; first != last; ++first) {
        MarshallWriteUInt8(stream, *first);
    }
}

void MarshallWriteText(WriteStream& stream, const std::string& text)
{
    // The length field has 16 bits: numeric_cast throws for a text over 65535 bytes before
    // anything is written, where a plain cast would cut the length. The text abc takes 2 + 3 = 5
    // bytes: 03 00 61 62 63.
    const auto length = boost::numeric_cast<std::uint16_t>(text.size());
    MarshallWriteUInt16(stream, length);
    if (stream.left < text.size()) {
        throw MarshallWriteBufferOverflow();
    }
    if (!text.empty()) {
        std::memcpy(stream.position, text.data(), text.size());
    }
    stream.Advance(text.size());
}

void MarshallHeader(const Header& header, WriteStream& stream)
{
    // The fields take 2 + 1 + 1 + 4 + 4 = 12 bytes. The payload length does not count them.
    MarshallWriteUInt16(stream, Magic);
    MarshallWriteUInt8(stream, Version);
    MarshallWriteUInt8(stream, header.serviceId);
    MarshallWriteUInt32(stream, header.token);
    MarshallWriteUInt32(stream, header.payloadLength);
}

void MarshallReadUInt8(ReadStream& stream, std::uint8_t& value)
{
    ReadLittleEndian(stream, value);
}

void MarshallReadUInt16(ReadStream& stream, std::uint16_t& value)
{
    ReadLittleEndian(stream, value);
}

void MarshallReadUInt32(ReadStream& stream, std::uint32_t& value)
{
    ReadLittleEndian(stream, value);
}

void MarshallReadString(ReadStream& stream, std::vector<std::uint8_t>& bytes)
{
    std::uint16_t count = 0;
    MarshallReadUInt16(stream, count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        // Bytes are appended one by one, so an underflow leaves those already read in the vector.
        MarshallReadUInt8(stream, byte);
        bytes.push_back(byte);
    }
}

void MarshallReadText(ReadStream& stream, std::string& text)
{
    std::uint16_t length = 0;
    MarshallReadUInt16(stream, length);
    // The whole length is checked first, so on an underflow the text is unchanged.
    if (stream.left < length) {
        throw MarshallReadBufferUnderflow();
    }
    text.append(reinterpret_cast<const char*>(stream.position), length);
    stream.Advance(length);
}

void UnmarshallHeader(Header& header, ReadStream& stream)
{
    std::uint16_t magic = 0;
    MarshallReadUInt16(stream, magic);
    // A wrong magic or version throws before header is changed. The payload length is passed on
    // unchecked, and its limit is the caller's to apply.
    if (magic != Magic) {
        throw MarshallReadIntegralConstMismatch();
    }
    std::uint8_t version = 0;
    MarshallReadUInt8(stream, version);
    if (version != Version) {
        throw MarshallReadIntegralConstMismatch();
    }
    MarshallReadUInt8(stream, header.serviceId);
    MarshallReadUInt32(stream, header.token);
    MarshallReadUInt32(stream, header.payloadLength);
}

} // namespace H2H::detail
