// Special functions across the link (service 3): the web-server process's client that runs a
// forwarded function in its daemon, and the daemon's service that runs it there and answers with
// the result and the system messages it raised.
//
// Request: id (uint16), parameter 1 number (uint32) and text, parameter 2 number and text,
// value (uint16), caller (uint8). Reply: result (uint8), count (uint16), then per message
// number (int32), text, informational (uint8), action (int32).
#pragma once

#include <sf/Remote.h>

#include <h2h/RpcClient.h>
#include <services/SystemMessageHub.h>
#include <services/TaskQueue.h>

#include <memory>
#include <vector>

namespace SF {

// The web-server process's side: blocks the calling thread for at most the link's response
// time-out.
class LinkRpcClient final : public RpcClient
{
public:
    explicit LinkRpcClient(std::shared_ptr<H2H::RpcClient> link) : m_Link(std::move(link)) {}

    // The daemon's result; its messages are raised here in their order. False and nothing
    // raised on a time-out; false with system message 1 for a text the link cannot carry.
    bool Execute(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                 Caller caller) override;

private:
    std::shared_ptr<H2H::RpcClient> m_Link;
};

namespace detail {

std::size_t RequestSize(const Param& first, const Param& second);

// The daemon's side, on the link's I/O thread: decodes the request and queues it for the GUI
// thread, where the registry's ExecuteRemote runs it while collecting its messages, and answers
// on the requesting connection in every case.
class RpcServiceHandler final : public H2H::ServiceHandlerAbs,
                                public std::enable_shared_from_this<RpcServiceHandler>
{
public:
    RpcServiceHandler(std::shared_ptr<H2H::RpcClient> link,
                      std::weak_ptr<SpecialFunctions> registry,
                      Tiller::Utility::TaskQueueAbs& queue)
        : m_Link(std::move(link)), m_Registry(std::move(registry)), m_Queue(queue)
    {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

    // On the GUI thread.
    void Execute(int connectionId, H2H::Token token, std::uint16_t id, const Param& first,
                 const Param& second, Caller caller, std::uint16_t value);

private:
    std::shared_ptr<H2H::RpcClient> m_Link;
    std::weak_ptr<SpecialFunctions> m_Registry;
    Tiller::Utility::TaskQueueAbs& m_Queue;
};

// Sends the reply: result and messages, to the one connection.
int SendReply(H2H::RpcClient& link, int connectionId, H2H::Token token, bool result,
              const std::vector<SystemMessage::Record>& messages);

} // namespace detail
} // namespace SF
