// System messages over the link (service 6): a daemon forwards messages to its web-server
// processes, a web-server process raises what it receives again on the GUI thread.
//
// Payload: number (int32), text (16-bit length, bytes), informational (uint8), action (int32).
#pragma once

#include <h2h/RpcClient.h>

#include <services/SystemMessageObserver.h>
#include <services/TaskQueue.h>

#include <memory>
#include <string>

namespace SystemMessage {

// Daemon (run modes 1 and 2): ForwardOverRpc sends over this client from now on.
void SetRpcPeer(std::shared_ptr<H2H::RpcClient> client);
// Web-server process (run mode 3): service 6 of this client raises the received messages; it
// forwards nothing (its daemon has no service 6).
void SetRpcClient(std::shared_ptr<H2H::RpcClient> client);

// The bytes of one forwarded message after the header.
std::size_t RemoteMessageSize(const std::string& text);
void WriteRemoteMessage(H2H::detail::WriteStream& stream, int number, const std::string& text,
                        bool informational, Action action);

namespace detail {

// The received message is raised with PostByNumber when the queue runs; an action outside 0 to
// 2 is raised as continue.
class RpcServiceHandler final : public H2H::ServiceHandlerAbs
{
public:
    explicit RpcServiceHandler(Tiller::Utility::TaskQueueAbs& queue) : m_Queue(queue) {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

private:
    Tiller::Utility::TaskQueueAbs& m_Queue;
};

} // namespace detail
} // namespace SystemMessage
