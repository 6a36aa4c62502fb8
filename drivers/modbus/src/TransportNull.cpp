#include "modbus/TransportNull.h"

#include "modbus/ErrorIds.h"

namespace kc::Driver::Modbus {

int TransportNull::Connect()
{
    return Raise<E_TRANSPORT_CREATION_FAILED>();
}

int TransportNull::Request(const uint8_t*, int32_t, uint8_t*, int32_t&, bool)
{
    return Raise<E_TRANSPORT_CREATION_FAILED>();
}

int TransportNull::RequestSized(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t&, bool)
{
    return Raise<E_NOT_SUPPORTED_ERROR>();
}

} // namespace kc::Driver::Modbus
