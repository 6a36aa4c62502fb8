/*
 * Carries system messages across the link in both directions. SetRpcPeer gives the hub a forwarder
 * that writes each message it is handed as number, text, informational flag and action.
 * SetRpcClient registers a handler that reads the same fields in the same order and posts the
 * message from a task queue. A null client ends the forwarding or the registration.
 */
#include <h2h/SystemMessageLink.h>

#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <mutex>

namespace SystemMessage {

namespace {

std::mutex g_Lock;
// Kept here, since the hub is below the link: replaced by the next SetRpcClient.
H2H::ServiceRegistration& Registration()
{
    static H2H::ServiceRegistration registration;
    return registration;
}

Action KnownAction(std::int32_t value)
{
    // The value comes from the other end, so a number that is neither ShutDown nor Abort is taken
    // as Continue instead of being cast to an Action that does not exist.
    switch (value) {
    case static_cast<std::int32_t>(Action::ShutDown):
        return Action::ShutDown;
    case static_cast<std::int32_t>(Action::Abort):
        return Action::Abort;
    default:
        return Action::Continue;
    }
}

} // namespace

std::size_t RemoteMessageSize(const std::string& text)
{
    // Must match what WriteRemoteMessage writes, since it becomes the payload length in the
    // header. For the text abc that is 4 + 5 + 1 + 4 = 14 bytes.
    return 4 + H2H::detail::TextFieldSize(text.size()) + 1 + 4;
}

void WriteRemoteMessage(H2H::detail::WriteStream& stream, int number, const std::string& text,
                        bool informational, Action action)
{
    H2H::detail::MarshallWriteUInt32(stream, static_cast<std::uint32_t>(number));
    H2H::detail::MarshallWriteText(stream, text);
    H2H::detail::MarshallWriteUInt8(stream, informational ? 1 : 0);
    H2H::detail::MarshallWriteUInt32(stream, static_cast<std::uint32_t>(action));
}

void SetRpcPeer(std::shared_ptr<H2H::RpcClient> client)
{
    if (!client) {
        Hub::Acquire()->SetForwarder({});
        return;
    }
    // The forwarder keeps the client alive until it is replaced, but not the transport: once that
    // has gone, sending fails and the result is ignored.
    Hub::Acquire()->SetForwarder([client](int number, const std::string& text, bool informational,
                                          Action action) {
        client->MarshalAndSend(H2H::ServiceId::SystemMessages, H2H::NoReply,
                               RemoteMessageSize(text), [&](H2H::detail::WriteStream& stream) {
                                   WriteRemoteMessage(stream, number, text, informational, action);
                               });
    });
}

void SetRpcClient(std::shared_ptr<H2H::RpcClient> client)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!client) {
        Registration().Unregister();
        return;
    }
    Registration().Register(
        std::move(client), H2H::ServiceId::SystemMessages,
        std::make_shared<detail::RpcServiceHandler>(Tiller::Utility::TaskQueue::Instance()));
}

namespace detail {

void RpcServiceHandler::Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length)
{
    H2H::detail::ReadStream stream(payload, length);
    std::uint32_t number = 0;
    std::string text;
    std::uint8_t informational = 0;
    std::uint32_t action = 0;
    H2H::detail::MarshallReadUInt32(stream, number);
    H2H::detail::MarshallReadText(stream, text);
    H2H::detail::MarshallReadUInt8(stream, informational);
    H2H::detail::MarshallReadUInt32(stream, action);
    // The payload is read in full before this point, so a short one throws and posts nothing. The
    // task owns its copies, because it may run after the payload's buffer has been reused.
    m_Queue.Post([number = static_cast<int>(number), text = std::move(text),
                  informational = informational != 0,
                  action = KnownAction(static_cast<std::int32_t>(action))] {
        PostByNumber(number, text, informational, action);
    });
}

} // namespace detail
} // namespace SystemMessage
