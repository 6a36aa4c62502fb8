#include "modbus/Framing.h"

#include "modbus/ErrorIds.h"

#include <protocols/Checksum.h>

#include <algorithm>

namespace kc::Driver::Modbus {

namespace {

constexpr FrameLayout Layouts[] = {
    {FrameKind::Tcp, true, 0, 0},
    {FrameKind::Rtu, false, 6, 2},
    {FrameKind::Ascii, false, 6, 1},
};

constexpr const char* ExceptionNames[] = {
    "UNDOCUMENTED EXCEPTION CODE", "ILLEGAL FUNCTION",
    "ILLEGAL DATA ADDRESS",        "ILLEGAL DATA VALUE",
    "SERVER DEVICE FAILURE",       "ACKNOWLEDGE",
    "SLAVE DEVICE BUSY",           "NEGATIVE ACKNOWLEDGE",
    "MEMORY PARITY ERROR",         "UNDOCUMENTED EXCEPTION CODE",
    "GATEWAY PATH UNAVAILABLE",    "GATEWAY TARGET DEVICE FAILED TO RESPONSE",
};

void Put16(uint8_t* at, unsigned value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

unsigned Get16(const uint8_t* at)
{
    return (unsigned(at[0]) << 8) | at[1];
}

void WriteMbap(RequestImage& request, uint8_t transaction, unsigned length)
{
    request[0] = transaction;
    request[1] = 0;
    Put16(&request[2], 0);
    Put16(&request[4], length);
}

void WritePdu(RequestImage& request, const Framing::RequestHeader& header)
{
    request[Frame::Unit] = header.Unit;
    request[Frame::Function] = header.Function;
    Put16(&request[8], header.Address);
    Put16(&request[10], header.Quantity);
}

void PutCrc(uint8_t* begin, uint8_t* end)
{
    unsigned char high = 0;
    unsigned char low = 0;
    kc::Protocol::Checksum::Crc16(begin, end, high, low, 0xFF, 0xFF);
    end[0] = low;
    end[1] = high;
}

// The CRC over [begin, end) against the low and high byte that follow it.
bool CrcMatches(const uint8_t* begin, const uint8_t* end)
{
    unsigned char high = end[1];
    unsigned char low = end[0];
    return kc::Protocol::Checksum::Crc16(begin, end, high, low, 0xFF, 0xFF);
}

bool LrcMatches(const uint8_t* begin, const uint8_t* end, uint8_t lrc)
{
    return kc::Protocol::Checksum::Lrc(begin, end) == lrc;
}

} // namespace

const FrameLayout& LayoutOf(FrameKind kind)
{
    return *std::find_if(std::begin(Layouts), std::end(Layouts),
                         [kind](const FrameLayout& layout) { return layout.Kind == kind; });
}

namespace Framing {

const char* ExceptionName(uint8_t code)
{
    return code < std::size(ExceptionNames) ? ExceptionNames[code] : ExceptionNames[0];
}

int BuildReadRequest(FrameKind kind, RequestImage& request, uint8_t transaction,
                     const RequestHeader& header)
{
    if (kind == FrameKind::Tcp) {
        WriteMbap(request, transaction, 6);
    }
    WritePdu(request, header);
    uint8_t* pdu = &request[Frame::Unit];
    if (kind == FrameKind::Ascii) {
        request[12] = kc::Protocol::Checksum::Lrc(pdu, &request[12]);
    } else if (kind == FrameKind::Rtu) {
        PutCrc(pdu, &request[12]);
    }
    return kind == FrameKind::Tcp ? 12 : 8;
}

int BuildWriteRequest(FrameKind kind, RequestImage& request, uint8_t transaction,
                      const RequestHeader& header, const uint8_t* data, int n)
{
    if (kind == FrameKind::Tcp) {
        WriteMbap(request, transaction, static_cast<unsigned>(n) + 7);
    }
    WritePdu(request, header);
    request[Frame::WriteByteCount] = static_cast<uint8_t>(n);
    std::copy(data, data + n, &request[Frame::WriteData]);
    uint8_t* pdu = &request[Frame::Unit];
    uint8_t* end = &request[Frame::WriteData] + n;
    if (kind == FrameKind::Ascii) {
        request[Frame::AsciiWriteLrc] = kc::Protocol::Checksum::Lrc(pdu, end);
    } else if (kind == FrameKind::Rtu) {
        PutCrc(pdu, end);
    }
    return kind == FrameKind::Tcp ? 13 + n : 9 + n;
}

int CheckHeader(FrameKind kind, const RequestImage& request, const AnswerImage& answer)
{
    if (kind == FrameKind::Tcp) {
        const unsigned answered = answer[0] | (unsigned(answer[1]) << 8);
        const unsigned asked = request[0] | (unsigned(request[1]) << 8);
        if (answered != asked) {
            return Raise<E_ACK_HEADER_TRANSACTION_NUMBER_MISMATCH>(answered, asked);
        }
        if (Get16(&answer[2]) != 0) {
            return Raise<E_ACK_HEADER_PROTOCOL_MISMATCH>();
        }
    }
    if (answer[Frame::Unit] != request[Frame::Unit]) {
        return Raise<E_ACK_HEADER_UNITID_MISMATCH>();
    }
    if ((answer[Frame::Function] & ~Frame::ExceptionBit) != request[Frame::Function]) {
        return Raise<E_FUNCTION_CODE_ERROR>();
    }
    return 0;
}

int CheckException(const RequestImage& request, const AnswerImage& answer,
                   const std::string& tagDescription)
{
    if (answer[Frame::Function] != (request[Frame::Function] | Frame::ExceptionBit)) {
        return 0;
    }
    return Raise<E_MODBUS_EXCEPTION>(tagDescription, ExceptionName(answer[8]));
}

int CheckReadAnswer(FrameKind kind, const AnswerImage& answer, int expectedBytes)
{
    const unsigned count = answer[Frame::ByteCount];
    const uint8_t* pdu = &answer[Frame::Unit];
    const uint8_t* end = &answer[Frame::ReadData] + count;
    switch (kind) {
    case FrameKind::Tcp:
        if (static_cast<int>(Get16(&answer[4])) - 3 != static_cast<int>(count)) {
            return Raise<E_READ_LENGTH_MISMATCH>();
        }
        break;
    case FrameKind::Ascii:
        if (!LrcMatches(pdu, end, answer[Frame::AsciiReadAnswerLrc])) {
            return Raise<E_CHECKSUMM_ERROR>();
        }
        break;
    case FrameKind::Rtu:
        if (!CrcMatches(pdu, end)) {
            return Raise<E_CHECKSUMM_ERROR>();
        }
        break;
    }
    if (static_cast<int>(count) != expectedBytes) {
        return Raise<E_PROTOCOL_ERROR>();
    }
    return 0;
}

int CheckWriteAnswer(FrameKind kind, const RequestImage& request, const AnswerImage& answer)
{
    const uint8_t* pdu = &answer[Frame::Unit];
    const uint8_t* end = &answer[12];
    switch (kind) {
    case FrameKind::Tcp:
        if (answer[4] != 0 || answer[5] != 6) {
            return Raise<E_WRITE_LENGTH_MISMATCH>();
        }
        break;
    case FrameKind::Ascii:
        if (!LrcMatches(pdu, end, answer[12])) {
            return Raise<E_CHECKSUMM_ERROR>();
        }
        break;
    case FrameKind::Rtu:
        if (!CrcMatches(pdu, end)) {
            return Raise<E_CHECKSUMM_ERROR>();
        }
        break;
    }
    if (!std::equal(&answer[8], &answer[12], &request[8])) {
        return Raise<E_WRITE_DATA_MISMATCH>();
    }
    return 0;
}

} // namespace Framing

} // namespace kc::Driver::Modbus
