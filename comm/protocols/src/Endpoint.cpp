#include "protocols/Endpoint.h"

#include "Resolver.h"

#include <arpa/inet.h>

#include <cstring>
#include <mutex>

namespace kc::Protocol::Socket {

namespace {

using Lock = std::lock_guard<Platform::CriticalSection>;

sockaddr_in EmptyAddress()
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    return address;
}

sockaddr_in MakeAddress(uint32_t networkAddress, uint16_t networkPort)
{
    sockaddr_in address = EmptyAddress();
    address.sin_family = AF_INET;
    address.sin_port = networkPort;
    address.sin_addr.s_addr = networkAddress;
    return address;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port &&
           a.sin_addr.s_addr == b.sin_addr.s_addr;
}

} // namespace

Endpoint::Endpoint() : m_Address(EmptyAddress()) {}

Endpoint::Endpoint(const char* host, unsigned short port) : Endpoint()
{
    Set(host, port);
}

Endpoint::Endpoint(const std::string& host, unsigned short port) : Endpoint()
{
    Set(host.c_str(), port);
}

Endpoint::Endpoint(unsigned int address, unsigned short port) : Endpoint()
{
    Set(address, port);
}

Endpoint::Endpoint(const Endpoint& other) : m_Address(EmptyAddress())
{
    Lock lock(other.m_Lock);
    m_Address = other.m_Address;
    m_Valid = other.m_Valid.load();
}

Endpoint& Endpoint::operator=(const Endpoint& other)
{
    if (this != &other) {
        // Both locks at once, in an order that cannot deadlock with an assignment the other way.
        std::scoped_lock lock(other.m_Lock, m_Lock);
        m_Address = other.m_Address;
        m_Valid = other.m_Valid.load();
    }
    return *this;
}

void Endpoint::Store(const sockaddr_in& address)
{
    Lock lock(m_Lock);
    if (!SameAddress(m_Address, address)) {
        m_Address = address;
    }
}

bool Endpoint::Set(const char* host, unsigned short port)
{
    if (host == nullptr || *host == '\0') {
        m_Valid = false;
        return false;
    }
    sockaddr_in resolved = EmptyAddress();
    if (!detail::ResolveFirst(host, port, resolved)) {
        m_Valid = false;
        return false;
    }
    Store(MakeAddress(resolved.sin_addr.s_addr, resolved.sin_port));
    m_Valid = true;
    return true;
}

bool Endpoint::Set(unsigned int address, unsigned short port)
{
    Store(MakeAddress(htonl(address), htons(port)));
    return true;
}

Endpoint::operator sockaddr() const
{
    static_assert(sizeof(sockaddr) == sizeof(sockaddr_in));
    sockaddr result;
    Lock lock(m_Lock);
    std::memcpy(&result, &m_Address, sizeof result);
    return result;
}

Endpoint::operator sockaddr_in() const
{
    Lock lock(m_Lock);
    return m_Address;
}

unsigned int Endpoint::GetIPv4Address() const
{
    Lock lock(m_Lock);
    return ntohl(m_Address.sin_addr.s_addr);
}

bool Endpoint::IsSameAddress(const Endpoint& other) const
{
    const sockaddr_in mine = *this;
    const sockaddr_in theirs = other;
    return SameAddress(mine, theirs);
}

} // namespace kc::Protocol::Socket
