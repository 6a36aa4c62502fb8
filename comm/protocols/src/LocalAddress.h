// The local IPv4 address a socket handle is bound to.
#pragma once

namespace kc::Protocol::detail {

// Host byte order; 0 when it cannot be read.
unsigned int LocalIpv4Address(int handle);

} // namespace kc::Protocol::detail
