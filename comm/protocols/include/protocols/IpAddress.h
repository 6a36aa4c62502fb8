// IPv4 address values parsed from and written as dotted text, name resolution and the
// this-computer test.
#pragma once

#include <protocols/export.h>

#include <cstdint>
#include <string>

namespace kc::Protocol {

// One IPv4 address in host byte order: a.b.c.d is a * 2^24 + b * 2^16 + c * 2^8 + d.
// 0 and 255.255.255.255 are the invalid values.
class KC_PROTOCOLS_EXPORT IpAddress
{
public:
    IpAddress() = default;
    explicit IpAddress(uint32_t value) : m_Value(value) {}
    // Exactly four decimal numbers of 0 to 255 joined by "."; leading zeros are accepted. A null
    // text and anything else give 0.
    explicit IpAddress(const char* text);

    explicit operator bool() const { return m_Value != 0 && m_Value != 0xFFFFFFFFu; }
    bool operator!() const { return !static_cast<bool>(*this); }
    bool operator==(const IpAddress& other) const { return m_Value == other.m_Value; }
    bool operator!=(const IpAddress& other) const { return m_Value != other.m_Value; }

    uint32_t GetValue() const { return m_Value; }
    // Replaces text with the dotted form, numbers without leading zeros.
    void GetString(std::string& text) const;

private:
    uint32_t m_Value = 0;
};

// The dotted address itself when host is one; otherwise the first IPv4 address the resolver
// gives for the name; the invalid value 0 when it cannot be resolved.
KC_PROTOCOLS_EXPORT IpAddress GetIPAddress(const std::string& host);

// 0 when host names this computer ("localhost", "127.0.0.1", or an IPv4 address equal to the
// first address of this computer's own name), 1 when it does not, -1 when it cannot be resolved.
KC_PROTOCOLS_EXPORT int IsLocalHost(const std::string& host);

} // namespace kc::Protocol
