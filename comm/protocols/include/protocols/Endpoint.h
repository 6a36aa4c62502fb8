// An IPv4 socket address that threads can share, made from a host text or from numbers.
#pragma once

#include <protocols/export.h>

#include <platform/CriticalSection.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <string>

namespace kc::Protocol::Socket {

class KC_PROTOCOLS_EXPORT Endpoint
{
public:
    // Empty: address zero, not valid.
    Endpoint();
    Endpoint(const char* host, unsigned short port);
    Endpoint(const std::string& host, unsigned short port);
    Endpoint(unsigned int address, unsigned short port);
    Endpoint(const Endpoint& other);
    Endpoint& operator=(const Endpoint& other);

    // Resolves host (the first IPv4 result other than 0.0.0.0) and puts in the port. An empty
    // or null host, or one that does not resolve, makes the endpoint invalid and gives false.
    bool Set(const char* host, unsigned short port);
    // Stores a host-order address and port; the valid flag is left as it was, so an endpoint
    // made only from numbers is never connected to or bound.
    bool Set(unsigned int address, unsigned short port);

    bool IsValid() const { return m_Valid.load(); }
    operator sockaddr() const;
    operator sockaddr_in() const;
    // The address in host byte order.
    unsigned int GetIPv4Address() const;
    // Same address and port (the valid flags are not compared).
    bool IsSameAddress(const Endpoint& other) const;

private:
    void Store(const sockaddr_in& address);

    mutable Platform::CriticalSection m_Lock;
    sockaddr_in m_Address;
    std::atomic<bool> m_Valid{false};
};

} // namespace kc::Protocol::Socket
