#include "modbus/RtuTransport.h"

#include "modbus/ErrorIds.h"
#include "modbus/Framing.h"

#include <protocols/SerialPortAbs.h>

namespace kc::Driver::Modbus {

RtuTransport::RtuTransport(const SerialSettings& settings,
                           std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port)
    : SerialTransport(settings, std::move(port))
{}

int RtuTransport::Transact(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t,
                           bool isRead)
{
    if (const int error = Write(request + Frame::Unit, requestLength); error != 0) {
        return error;
    }
    if (const int error = Read(answer + Frame::Unit, 2); error != 0) {
        return error;
    }
    if (answer[Frame::Unit] != request[Frame::Unit]) {
        return Raise<E_ACK_HEADER_UNITID_MISMATCH_2>(request[Frame::Unit], answer[Frame::Unit]);
    }
    const uint8_t function = answer[Frame::Function];
    if ((function & ~Frame::ExceptionBit) != request[Frame::Function]) {
        return Raise<E_FUNCTION_CODE_ERROR>();
    }
    if ((function & Frame::ExceptionBit) != 0) {
        // Exception code and CRC; the client reports the exception.
        return Read(answer + Frame::ByteCount, 3);
    }
    if (!isRead) {
        return Read(answer + Frame::ByteCount, 6);
    }
    if (const int error = Read(answer + Frame::ByteCount, 1); error != 0) {
        return error;
    }
    return Read(answer + Frame::ReadData, answer[Frame::ByteCount] + 2);
}

} // namespace kc::Driver::Modbus
