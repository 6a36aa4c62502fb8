#include "Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace kc::Protocol::detail {

namespace {

// Stream sockets over TCP of any family, as the connecting code asks; IPv6 results are skipped.
addrinfo* Lookup(const char* host)
{
    if (host == nullptr || *host == '\0') {
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) {
        return nullptr;
    }
    return list;
}

const sockaddr_in* UsableIpv4(const addrinfo* entry)
{
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
        entry->ai_addrlen < sizeof(sockaddr_in)) {
        return nullptr;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    return address->sin_addr.s_addr == 0 ? nullptr : address;
}

} // namespace

bool ResolveFirst(const char* host, unsigned short port, sockaddr_in& address)
{
    addrinfo* list = Lookup(host);
    bool found = false;
    for (const addrinfo* entry = list; entry != nullptr && !found; entry = entry->ai_next) {
        if (const sockaddr_in* ipv4 = UsableIpv4(entry)) {
            std::memcpy(&address, ipv4, sizeof address);
            address.sin_port = htons(port);
            found = true;
        }
    }
    if (list != nullptr) {
        freeaddrinfo(list);
    }
    return found;
}

bool ResolveAll(const std::string& host, std::vector<uint32_t>& addresses)
{
    addresses.clear();
    addrinfo* list = Lookup(host.c_str());
    if (list == nullptr) {
        return false;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (const sockaddr_in* ipv4 = UsableIpv4(entry)) {
            addresses.push_back(ntohl(ipv4->sin_addr.s_addr));
        }
    }
    freeaddrinfo(list);
    return true;
}

std::string DottedText(uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFFu);
        if (shift > 0) {
            text += '.';
        }
    }
    return text;
}

} // namespace kc::Protocol::detail
