// Service 1, which pairs each reply with its waiting request, and the dispatcher that hands
// every other message to the handler of its service id.
#pragma once

#include <h2h/Service.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace H2H::detail {

class NoCompletionHandlerAvailable : public Exception, public std::runtime_error
{
public:
    explicit NoCompletionHandlerAvailable(Token token)
        : std::runtime_error("Cannot find completion handler for given token " +
                             std::to_string(token))
    {}
};

class RequestedServiceNotAvailable : public Exception, public std::runtime_error
{
public:
    explicit RequestedServiceNotAvailable(std::uint8_t id)
        : std::runtime_error("Received request for non-existing service " + std::to_string(id))
    {}
};

class ServiceHandlerCompletion final : public ServiceHandlerAbs
{
public:
    // Tokens run 0, 1, ... 0xFFFFFFFE, then 0 again; NoReply is never handed out.
    void Register(CompletionHandlerAbs& handler);
    // Once it returns, the handler is not running and will not be called. Unknown: nothing.
    void Unregister(CompletionHandlerAbs& handler);
    // Throws NoCompletionHandlerAvailable for a token nobody waits for (late or duplicate).
    void Handle(int connectionId, Token token, const std::uint8_t* payload,
                std::size_t length) override;

    // For tests of the wrap: the token that the next Register follows.
    void SetCounter(Token counter);

private:
    std::mutex m_Lock;
    Token m_Counter = NoReply;
    std::map<Token, CompletionHandlerAbs*> m_Handlers;
};

class ServiceHandlerDispatcher
{
public:
    // A handler of the same id is replaced.
    void Register(std::uint8_t id, std::shared_ptr<ServiceHandlerAbs> handler);
    void Unregister(std::uint8_t id);
    // Throws RequestedServiceNotAvailable for an id without a handler. The handler runs without
    // the dispatcher's lock.
    void Dispatch(int connectionId, std::uint8_t id, Token token, const std::uint8_t* payload,
                  std::size_t length);

private:
    std::mutex m_Lock;
    std::map<std::uint8_t, std::shared_ptr<ServiceHandlerAbs>> m_Handlers;
};

// Runs the step; any exception is posted as system message 1 "H2H: <text>" ("unknown error" for
// one that is no standard exception). False when the step threw.
bool SafeInvoke(const std::function<void()>& step);

// Posts system message 1 with "H2H: " before the text, action continue.
void PostLinkError(const std::string& text);

} // namespace H2H::detail
