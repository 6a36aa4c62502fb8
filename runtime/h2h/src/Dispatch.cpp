/*
 * Routes an incoming message to its receiver: by service id to a registered handler, and for a
 * reply by token to the waiter of that call. ServiceHandlerCompletion is itself a service handler,
 * so a reply passes through the dispatcher first and then through the token map. An unknown id or
 * token throws, and SafeInvoke turns exceptions into posted messages for its callers.
 */
#include <h2h/Dispatch.h>

#include <services/SystemMessages.h>

namespace H2H::detail {

void ServiceHandlerCompletion::Register(CompletionHandlerAbs& handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // After NoReply - 1 comes 0 again, so no waiter is given the value that marks a message
    // without a reply.
    const Token token = m_Counter >= NoReply - 1 ? 0 : m_Counter + 1;
    m_Counter = token;
    handler.SetToken(token);
    m_Handlers[token] = &handler;
}

void ServiceHandlerCompletion::Unregister(CompletionHandlerAbs& handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Handlers.find(handler.GetToken());
    // The entry may be gone after a reply, or the token may have passed to another handler, whose
    // entry must stay.
    if (found != m_Handlers.end() && found->second == &handler) {
        m_Handlers.erase(found);
    }
}

void ServiceHandlerCompletion::Handle(int, Token token, const std::uint8_t* payload,
                                      std::size_t length)
{
    // The reply is read under the lock, so that an Unregister that has returned means that the
    // waiter is neither running nor called later.
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Handlers.find(token);
    if (found == m_Handlers.end()) {
        throw NoCompletionHandlerAvailable(token);
    }
    CompletionHandlerAbs* handler = found->second;
    // Removed before the call, so a second reply with this token throws instead of reaching the
    // waiter again.
    m_Handlers.erase(found);
    handler->OnReply(payload, length);
}

void ServiceHandlerCompletion::SetCounter(Token counter)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Counter = counter;
}

void ServiceHandlerDispatcher::Register(std::uint8_t id, std::shared_ptr<ServiceHandlerAbs> handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Handlers[id] = std::move(handler);
}

void ServiceHandlerDispatcher::Unregister(std::uint8_t id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Handlers.erase(id);
}

void ServiceHandlerDispatcher::Dispatch(int connectionId, std::uint8_t id, Token token,
                                        const std::uint8_t* payload, std::size_t length)
{
    std::shared_ptr<ServiceHandlerAbs> handler;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = m_Handlers.find(id);
        if (found == m_Handlers.end()) {
            throw RequestedServiceNotAvailable(id);
        }
        // The copy keeps the handler alive if it is unregistered meanwhile. It runs without the
        // lock, so it may register or unregister services itself.
        handler = found->second;
    }
    handler->Handle(connectionId, token, payload, length);
}

void PostLinkError(const std::string& text)
{
    try {
        SystemMessage::PostError("H2H: " + text, SystemMessage::Action::Continue);
    } catch (...) {
        // An observer that throws must not end the link.
    }
}

bool SafeInvoke(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        PostLinkError(error.what());
    } catch (...) {
        PostLinkError("unknown error");
    }
    return false;
}

} // namespace H2H::detail
