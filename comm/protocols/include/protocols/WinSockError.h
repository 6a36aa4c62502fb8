// WinSock error numbers of the socket classes: the mapping from errno and the texts.
#pragma once

#include <protocols/export.h>

namespace kc::Protocol {

// The WinSock numbers that rules of the socket classes depend on.
namespace WinSock {
constexpr int WouldBlock = 10035;
constexpr int NotSocket = 10038;
constexpr int ConnectionReset = 10054;
constexpr int IsConnected = 10056;
constexpr int NotConnected = 10057;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int SystemCallFailure = 10107;
} // namespace WinSock

// The WinSock number of an errno value from a socket call. 0 stays 0; an errno without a
// WinSock counterpart gives WinSock::SystemCallFailure.
KC_PROTOCOLS_EXPORT int WinSockErrorFromErrno(int error);

// The static text of a WinSock number; "WSA:Unspecified Winsock failure" for any number
// outside the table.
KC_PROTOCOLS_EXPORT const char* WinSockErrorText(int code);

} // namespace kc::Protocol
