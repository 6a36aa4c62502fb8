#include "modbus/TransportCreator.h"

#include "modbus/ErrorIds.h"
#include "modbus/TcpTransport.h"
#include "modbus/TransportNull.h"

#include <protocols/IpAddress.h>

namespace kc::Driver::Modbus {

TcpTransportCreator::TcpTransportCreator(std::string address, uint16_t port, bool addressOffset,
                                         bool twisted, bool deviceCheck, std::string deviceKey)
    : m_Address(std::move(address)), m_Port(port), m_AddressOffset(addressOffset),
      m_Twisted(twisted), m_DeviceCheck(deviceCheck), m_DeviceKey(std::move(deviceKey))
{}

std::shared_ptr<TransportAbs> TcpTransportCreator::Create(uint8_t remoteIP3, int& errorNumber)
{
    const kc::Protocol::IpAddress resolved = kc::Protocol::GetIPAddress(m_Address);
    if (!resolved) {
        errorNumber = Raise<E_INVALID_IP_ADDRESS>(m_Address);
        return std::make_shared<TransportNull>();
    }
    const kc::Protocol::IpAddress station((resolved.GetValue() & 0xFFFFFF00u) | remoteIP3);
    std::string text;
    station.GetString(text);
    auto transport = std::make_shared<TcpTransport>(text, m_Port, m_AddressOffset, m_Twisted,
                                                    m_DeviceCheck, m_DeviceKey);
    transport->SetStopSignal(GetStopSignal());
    return transport;
}

} // namespace kc::Driver::Modbus
