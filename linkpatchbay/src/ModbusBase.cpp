#include "ModbusBase.h"

#include <linkpatchbay/Exception.h>

#include <protocols/IpAddress.h>

namespace KCJ::Modbus {

void Base::SetDefaultRemoteIP3(const std::string& host)
{
    kc::Protocol::IpAddress address(host.c_str());
    if (!address) {
        address = kc::Protocol::GetIPAddress(host);
        if (!address) {
            throw CannotResolveHostname(host);
        }
    }
    m_RemoteIP3 = static_cast<uint8_t>(address.GetValue() & 0xFF);
}

} // namespace KCJ::Modbus
