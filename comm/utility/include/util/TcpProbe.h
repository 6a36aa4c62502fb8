// Checks that a TCP port of a host accepts connections, within a time limit; and how many bytes
// a connected TCP socket has received.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tiller::Utility {

class TcpProbe
{
public:
    // The time-out is for the whole probe; each of at most 10 attempts gets a tenth of it.
    TcpProbe(uint16_t port, uint32_t timeoutMs);
    ~TcpProbe();
    TcpProbe(const TcpProbe&) = delete;
    TcpProbe& operator=(const TcpProbe&) = delete;

    // Connects to a dotted IPv4 address or, for any other text, the IPv4 addresses the name
    // resolves to, cycling through them. True once connected, and at once while the connection
    // is open; false when all attempts fail. An object probes once: after a failed probe, and
    // after a success until Close, a further probe gives false.
    bool Connect(const std::string& host);
    // Ends the connection: the result of closing the socket, or -1 when none was open.
    int Close();

private:
    uint16_t m_Port;
    uint32_t m_TimeoutMs;
    uint32_t m_Address = 0xFFFFFFFF;
    int m_Socket = -1;
};

// Every byte the connection has received so far, whatever the reader has taken of it (a TLS
// record or an answer's header line that is not complete yet included); none when the socket is
// no TCP socket or the system does not tell.
std::optional<uint64_t> TcpBytesReceived(int socket);

} // namespace Tiller::Utility
