// Modbus ASCII on a serial port: one text line out, one line back.
#pragma once

#include <modbus/SerialTransport.h>

namespace kc::Driver::Modbus {

class AsciiTransport final : public SerialTransport
{
public:
    // The longest answer line read: ':' and a read answer of 255 data bytes in digits, CR LF.
    static constexpr int32_t MaximumLine = 529;

    explicit AsciiTransport(const SerialSettings& settings,
                            std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port = nullptr);

    bool IsAscii() const override { return true; }
    int Transact(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t byteCount,
                 bool isRead) override;
};

} // namespace kc::Driver::Modbus
