// The link's message header and the primitives with which every payload is written and read:
// little-endian integers, byte strings and texts over a byte range that the caller owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace H2H {

using Token = std::uint32_t;
// The token of a message that wants no reply; never handed to a waiting request.
constexpr Token NoReply = 0xFFFFFFFF;

namespace detail {

constexpr std::uint16_t Magic = 0xD842;
constexpr std::uint8_t Version = 1;
constexpr std::size_t HeaderSize = 12;

// Magic and version are constants of the wire and are not kept.
struct Header
{
    std::uint8_t serviceId = 0;
    Token token = NoReply;
    std::uint32_t payloadLength = 0;
};

// A stream is a position and the number of bytes left; copied by value, advanced by the
// primitives. Advancing past the end empties it.
struct WriteStream
{
    std::uint8_t* position = nullptr;
    std::size_t left = 0;

    WriteStream() = default;
    WriteStream(std::uint8_t* data, std::size_t size) : position(data), left(size) {}
    void Advance(std::size_t count);
};

struct ReadStream
{
    const std::uint8_t* position = nullptr;
    std::size_t left = 0;

    ReadStream() = default;
    ReadStream(const std::uint8_t* data, std::size_t size) : position(data), left(size) {}
    void Advance(std::size_t count);
};

// The marker base of every exception of the link.
class Exception
{
public:
    virtual ~Exception() = default;
};

class MarshallWriteBufferOverflow : public Exception, public std::runtime_error
{
public:
    MarshallWriteBufferOverflow()
        : std::runtime_error(
              "Marshalling: buffer overflow in writing to stream, i.e. too much data")
    {}
};

class MarshallReadBufferUnderflow : public Exception, public std::runtime_error
{
public:
    MarshallReadBufferUnderflow()
        : std::runtime_error(
              "Demarshalling: buffer underflow in reading from stream, i.e. too less data")
    {}
};

class MarshallReadIntegralConstMismatch : public Exception, public std::runtime_error
{
public:
    MarshallReadIntegralConstMismatch()
        : std::runtime_error("Demarshalling: expected integral constant not found")
    {}
};

// Writers throw MarshallWriteBufferOverflow when the room left is too small; what they wrote
// before is then of no use.
void MarshallWriteUInt8(WriteStream& stream, std::uint8_t value);
void MarshallWriteUInt16(WriteStream& stream, std::uint16_t value);
void MarshallWriteUInt32(WriteStream& stream, std::uint32_t value);
void MarshallWriteUInt32From(WriteStream& stream, const std::uint32_t* value);
// The bytes with no count; a byte string is a MarshallWriteUInt16 count followed by these.
void MarshallWriteBytes(WriteStream& stream, const std::uint8_t* first, const std::uint8_t* last);
// A 16-bit length, then the bytes. A text over 65535 bytes throws the numeric conversion's
// positive overflow before anything is written.
void MarshallWriteText(WriteStream& stream, const std::string& text);
void MarshallHeader(const Header& header, WriteStream& stream);

// Readers throw MarshallReadBufferUnderflow when fewer bytes are left than the field needs; an
// integer reader then leaves its destination as it was.
void MarshallReadUInt8(ReadStream& stream, std::uint8_t& value);
void MarshallReadUInt16(ReadStream& stream, std::uint16_t& value);
void MarshallReadUInt32(ReadStream& stream, std::uint32_t& value);
// Appends a byte string (16-bit count, then the bytes) to the vector.
void MarshallReadString(ReadStream& stream, std::vector<std::uint8_t>& bytes);
// Appends a text (16-bit length, then the bytes) to the destination.
void MarshallReadText(ReadStream& stream, std::string& text);
// MarshallReadIntegralConstMismatch when magic or version differ.
void UnmarshallHeader(Header& header, ReadStream& stream);

// The size of a text or byte string field of n bytes.
constexpr std::size_t TextFieldSize(std::size_t n)
{
    return 2 + n;
}

} // namespace detail
} // namespace H2H
