// Texts of the connect result codes.
#pragma once

#include <protocols/ConnectError.h>

#include <string>

namespace kc::Protocol::Socket::detail {

// The table text; "Unknown error (N)" for any other value.
std::string ConnectErrorText(ConnectError code);

} // namespace kc::Protocol::Socket::detail
