// The code and reason with which the daemon closes a browser's WebSocket.
#pragma once

#include <cstddef>
#include <string>

namespace WebInterface {

enum CloseCode : int
{
    CloseLimitReached = 4000,
    CloseNotStarted = 4001,   // too little memory, or the web-server process did not start
    CloseProcessEnded = 4002, // reason: the process's exit code
    CloseLogout = 4005,       // sent by the browser: the session is forgotten
    CloseDisconnectAll = 4006,
};

// A close frame holds at most 125 bytes: the code and 123 of reason.
constexpr std::size_t MaxCloseReason = 123;

struct CloseRequest
{
    int code = 0;
    std::string reason;

    // Writes the reason cut to 123 bytes into an area of at least 124 and returns its length.
    std::size_t WriteReason(char* area) const;
};

// 4002 with the exit code in decimal.
CloseRequest ProcessEndedClose(int exitCode);

} // namespace WebInterface
