// The transport that stands in when none could be built: every exchange fails.
#pragma once

#include <modbus/TransportAbs.h>

namespace kc::Driver::Modbus {

class TransportNull final : public TransportAbs
{
public:
    TransportNull() : TransportAbs(false, false) {}

    int Connect() override;
    void Close() override {}
    int Request(const uint8_t*, int32_t, uint8_t*, int32_t&, bool) override;
    int RequestSized(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t&, bool) override;
    bool IsConnected() const override { return false; }
    bool IsTcp() const override { return false; }
    bool IsAscii() const override { return false; }
};

} // namespace kc::Driver::Modbus
