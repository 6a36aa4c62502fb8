// Settings from which a TCP/IP transport takes its server addresses and port.
#pragma once

#include <string>

namespace kc::Protocol {

class TcpIpDefinition
{
public:
    virtual ~TcpIpDefinition() = default;
    virtual std::string GetAddress() const = 0;
    virtual std::string GetAlternateAddress() const = 0;
    virtual unsigned short GetPort() const = 0;
};

} // namespace kc::Protocol
