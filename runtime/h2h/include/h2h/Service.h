// The two kinds of receivers of the link: a service that handles the messages of its id, and the
// completion handler of one request that waits for its reply.
#pragma once

#include <h2h/Marshal.h>

#include <cstddef>
#include <cstdint>

namespace H2H {

// Service ids of the link. 0 is the link's own hello, never handed to a service.
namespace ServiceId {
constexpr std::uint8_t Hello = 0;
constexpr std::uint8_t Reply = 1;
constexpr std::uint8_t TagExchange = 2;
constexpr std::uint8_t SpecialFunctions = 3;
constexpr std::uint8_t Alarms = 4;
constexpr std::uint8_t CommEmulation = 5;
constexpr std::uint8_t SystemMessages = 6;
} // namespace ServiceId

// The connection id that a web-server process's handlers receive.
constexpr int ClientConnection = -1;

class ServiceHandlerAbs
{
public:
    virtual ~ServiceHandlerAbs() = default;
    // Runs on the link's I/O thread with the payload of one message; an exception is reported
    // by the link, which goes on with the next message.
    virtual void Handle(int connectionId, Token token, const std::uint8_t* payload,
                        std::size_t length) = 0;
};

class CompletionHandlerAbs
{
public:
    virtual ~CompletionHandlerAbs() = default;
    // Runs on the I/O thread, at most once, with the reply's payload.
    virtual void OnReply(const std::uint8_t* payload, std::size_t length) = 0;
    virtual void SetToken(Token token) = 0;
    virtual Token GetToken() const = 0;
};

} // namespace H2H
