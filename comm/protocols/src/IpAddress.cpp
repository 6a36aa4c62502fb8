#include "protocols/IpAddress.h"

#include "Resolver.h"

#include <netinet/in.h>
#include <unistd.h>

#include <vector>

namespace kc::Protocol {

IpAddress::IpAddress(const char* text)
{
    if (text == nullptr) {
        return;
    }
    uint32_t value = 0;
    const char* at = text;
    for (int part = 0; part < 4; ++part) {
        if (*at < '0' || *at > '9') {
            return;
        }
        unsigned number = 0;
        while (*at >= '0' && *at <= '9') {
            number = number * 10 + static_cast<unsigned>(*at - '0');
            // A part above 255 makes the whole text invalid rather than wrapping to its low byte.
            if (number > 255) {
                return;
            }
            ++at;
        }
        value = (value << 8) | number;
        if (part < 3) {
            if (*at != '.') {
                return;
            }
            ++at;
        }
    }
    if (*at != '\0') {
        return;
    }
    m_Value = value;
}

void IpAddress::GetString(std::string& text) const
{
    text = detail::DottedText(m_Value);
}

IpAddress GetIPAddress(const std::string& host)
{
    IpAddress parsed(host.c_str());
    if (parsed) {
        return parsed;
    }
    sockaddr_in address{};
    if (!detail::ResolveFirst(host.c_str(), 0, address)) {
        return parsed;
    }
    return IpAddress(detail::DottedText(ntohl(address.sin_addr.s_addr)).c_str());
}

int IsLocalHost(const std::string& host)
{
    if (host == "localhost" || host == "127.0.0.1") {
        return 0;
    }
    // Only the first address of this computer's own name counts. When the name has none, no
    // other host text is taken for this computer.
    std::string own;
    char name[256] = {};
    std::vector<uint32_t> addresses;
    if (gethostname(name, sizeof name - 1) == 0 && detail::ResolveAll(name, addresses) &&
        !addresses.empty()) {
        own = detail::DottedText(addresses.front());
    }
    if (!detail::ResolveAll(host, addresses)) {
        return -1;
    }
    for (uint32_t address : addresses) {
        if (!own.empty() && detail::DottedText(address) == own) {
            return 0;
        }
    }
    return 1;
}

} // namespace kc::Protocol
