// The defaults that a Modbus creator takes from the connection for its tag addresses.
#pragma once

#include <cstdint>
#include <string>

namespace KCJ::Modbus {

class Base
{
public:
    static constexpr uint8_t NotGivenRemote = 255;
    static constexpr uint16_t NotGivenUnit = 0xFFFF;

    void SetDefaultUnitId(uint8_t unit) { m_DefaultUnitId = unit; }
    // Keeps the last byte of the host's IPv4 address; throws CannotResolveHostname.
    void SetDefaultRemoteIP3(const std::string& host);

    uint8_t RemoteByte(uint8_t given) const
    {
        return given == NotGivenRemote ? m_RemoteIP3 : given;
    }
    uint8_t UnitId(uint16_t given) const
    {
        return given == NotGivenUnit ? m_DefaultUnitId : static_cast<uint8_t>(given & 0xFF);
    }

private:
    uint8_t m_DefaultUnitId = 0;
    uint8_t m_RemoteIP3 = NotGivenRemote;
};

} // namespace KCJ::Modbus
