// Modbus TCP, RTU and ASCII framing of the request and answer images: build and check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kc::Driver::Modbus {

// Both images share one layout: bytes 0 to 5 the MBAP header (TCP only), 6 the unit identifier,
// 7 the function code, then the PDU. Serial frames are sent from byte 6.
//   read request   8 address, 10 quantity, 12 RTU CRC low / ASCII LRC, 13 RTU CRC high
//   write request  8 address, 10 quantity, 12 byte count n, 13 data, 13 + n RTU CRC,
//                  269 ASCII LRC
//   read answer    8 byte count n, 9 data, 9 + n RTU CRC, 265 ASCII LRC
//   write answer   8 address, 10 quantity, 12 RTU CRC / ASCII LRC
//   exception      7 function code | 0x80, 8 exception code
constexpr std::size_t RequestImageSize = 270;
constexpr std::size_t AnswerImageSize = 267;
using RequestImage = std::array<uint8_t, RequestImageSize>;
using AnswerImage = std::array<uint8_t, AnswerImageSize>;

namespace Frame {
constexpr std::size_t Unit = 6;
constexpr std::size_t Function = 7;
constexpr std::size_t ByteCount = 8;
constexpr std::size_t ReadData = 9;
constexpr std::size_t WriteByteCount = 12;
constexpr std::size_t WriteData = 13;
constexpr std::size_t AsciiWriteLrc = 269;
constexpr std::size_t AsciiReadAnswerLrc = 265;
constexpr uint8_t ExceptionBit = 0x80;
} // namespace Frame

enum class FrameKind
{
    Tcp,
    Rtu,
    Ascii,
};

// What the shared code reads of a frame kind.
struct FrameLayout
{
    FrameKind Kind;
    bool Mbap;              // the image starts with the MBAP header
    unsigned SendOffset;    // first byte sent
    unsigned ChecksumBytes; // after the PDU: 2 CRC-16, 1 LRC, 0 none
};

const FrameLayout& LayoutOf(FrameKind kind);

namespace Framing {

struct RequestHeader
{
    uint8_t Unit = 0;
    uint8_t Function = 0;
    uint16_t Address = 0;
    uint16_t Quantity = 0;
};

// The builders write the fields of the request and its checksum and return the number of bytes
// to send from the layout's SendOffset. The MBAP header is written only for TCP.
int BuildReadRequest(FrameKind kind, RequestImage& request, uint8_t transaction,
                     const RequestHeader& header);
// n data bytes at data; n at most 255.
int BuildWriteRequest(FrameKind kind, RequestImage& request, uint8_t transaction,
                      const RequestHeader& header, const uint8_t* data, int n);

// Each check returns 0 or the number of the error message it stored.
// Transaction and protocol identifier (TCP), unit identifier, function code.
int CheckHeader(FrameKind kind, const RequestImage& request, const AnswerImage& answer);
// An exception answer raises E_MODBUS_EXCEPTION with the tag's description.
int CheckException(const RequestImage& request, const AnswerImage& answer,
                   const std::string& tagDescription);
// MBAP length or checksum, then the byte count against the expected one.
int CheckReadAnswer(FrameKind kind, const AnswerImage& answer, int expectedBytes);
// MBAP length or checksum, then the echoed address and quantity.
int CheckWriteAnswer(FrameKind kind, const RequestImage& request, const AnswerImage& answer);

// "ILLEGAL DATA ADDRESS", ...; "UNDOCUMENTED EXCEPTION CODE" for the codes without a name.
const char* ExceptionName(uint8_t code);

} // namespace Framing

} // namespace kc::Driver::Modbus
