// Host texts to IPv4 addresses through the system resolver.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace kc::Protocol::detail {

// The first IPv4 result other than 0.0.0.0 for host, with port (host order) put in. False when
// the name does not resolve or has no such result.
bool ResolveFirst(const char* host, unsigned short port, sockaddr_in& address);

// Every IPv4 address of host in the resolver's order, host byte order, 0.0.0.0 left out. False
// when the name does not resolve at all.
bool ResolveAll(const std::string& host, std::vector<uint32_t>& addresses);

// Dotted text of a host-order address.
std::string DottedText(uint32_t address);

} // namespace kc::Protocol::detail
