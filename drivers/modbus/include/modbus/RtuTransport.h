// Modbus RTU on a serial port: binary frames read field by field.
#pragma once

#include <modbus/SerialTransport.h>

namespace kc::Driver::Modbus {

class RtuTransport final : public SerialTransport
{
public:
    explicit RtuTransport(const SerialSettings& settings,
                          std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port = nullptr);

    bool IsAscii() const override { return false; }
    // Unit and function code first; then the rest of an exception, a write or a read answer.
    int Transact(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t byteCount,
                 bool isRead) override;
};

} // namespace kc::Driver::Modbus
