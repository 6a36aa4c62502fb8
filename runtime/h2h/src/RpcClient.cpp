/*
 * Sends messages over a transport and, for synchronous calls, waits for the reply that carries the
 * same token. Every send ends in Marshal, which builds header and payload in the transport's own
 * buffer. CallOn puts a waiter on its stack, registers it, sends, and sleeps until the link thread
 * delivers the reply or the time runs out. The transport is held weakly, so once it has gone sends
 * and calls return Failed and registrations do nothing. ServiceRegistration ties a handler's
 * registration to the client it was made with.
 */
#include <h2h/RpcClient.h>

#include <h2h/Dispatch.h>

#include <platform/Semaphore.h>
#include <platform/Thread.h>
#include <services/LogSetup.h>

#include <sstream>

namespace H2H {

namespace {

// The completion handler of one synchronous call; lives on the caller's stack. A reply that
// comes before the caller waits is kept by the semaphore's count.
class ResponseWaiter final : public CompletionHandlerAbs
{
public:
    explicit ResponseWaiter(ReplyReader read) : m_Read(read), m_Semaphore(0, 256) {}

    void OnReply(const std::uint8_t* payload, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        detail::ReadStream stream(payload, length);
        m_Read(stream);
        // Released after the read, so the caller wakes to a finished result. If m_Read throws,
        // nothing is released and the call ends as timed out.
        m_Semaphore.Release(1);
    }
    void SetToken(Token token) override { m_Token = token; }
    Token GetToken() const override { return m_Token; }

    // True when the reply came within the time.
    bool Wait(int ms) { return m_Semaphore.WaitFor(ms < 0 ? 0u : static_cast<std::uint32_t>(ms)); }

private:
    ReplyReader m_Read;
    std::mutex m_Lock;
    Platform::Semaphore m_Semaphore;
    Token m_Token = NoReply;
};

void LogRefusedSize(std::size_t size, std::size_t limit)
{
    HALYARD_LOG(kc::Logger::Log::Error, "H2H")
        << "H2H: message of " << size << " bytes refused (limit " << limit << ")" << std::endl;
}

} // namespace

RpcClient::RpcClient(std::weak_ptr<TransportAbs> transport) : m_Transport(std::move(transport)) {}

int RpcClient::Marshal(Destination target, int connectionId, std::uint8_t service, Token token,
                       std::size_t payloadSize, PayloadWriter write)
{
    // Recursive, because the writer runs under this lock and may itself send through the same
    // client.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto transport = m_Transport.lock();
    if (!transport) {
        return Failed;
    }
    // The limit applies to the payload alone, without the header.
    if (payloadSize > transport->GetMaxMessageSize()) {
        LogRefusedSize(payloadSize, transport->GetMaxMessageSize());
        return Failed;
    }
    // Built straight into the buffer the transport queues: no copy of the message on its way.
    transport->Compose(target, connectionId, detail::HeaderSize + payloadSize,
                       [&](std::uint8_t* data, std::size_t capacity) {
                           detail::WriteStream stream(data, capacity);
                           detail::Header header;
                           header.serviceId = service;
                           header.token = token;
                           // The header is written before the payload, so write must produce
                           // exactly payloadSize bytes. With fewer, the receiver would take the
                           // start of the next message as the rest of this one; with more, the
                           // stream throws.
                           header.payloadLength = static_cast<std::uint32_t>(payloadSize);
                           detail::MarshallHeader(header, stream);
                           write(stream);
                           return capacity - stream.left;
                       });
    // Sent means handed to the transport, not received by the peer.
    return Sent;
}

int RpcClient::MarshalAndSend(std::uint8_t service, Token token, std::size_t payloadSize,
                              PayloadWriter write)
{
    return Marshal(Destination::All, 0, service, token, payloadSize, write);
}

int RpcClient::MarshalAndSendTo(int connectionId, std::uint8_t service, Token token,
                                std::size_t payloadSize, PayloadWriter write)
{
    return Marshal(Destination::One, connectionId, service, token, payloadSize, write);
}

int RpcClient::MarshalAndSendToAllBut(int connectionId, std::uint8_t service, Token token,
                                      std::size_t payloadSize, PayloadWriter write)
{
    return Marshal(Destination::AllBut, connectionId, service, token, payloadSize, write);
}

int RpcClient::SendReply(int connectionId, Token token, std::uint8_t result)
{
    // The token is the one from the request: it leads the reply to the waiter at the other end.
    // The payload is the single result byte.
    return MarshalAndSendTo(
        connectionId, ServiceId::Reply, token, 1,
        [result](detail::WriteStream& stream) { detail::MarshallWriteUInt8(stream, result); });
}

int RpcClient::Call(std::uint8_t service, std::size_t payloadSize, PayloadWriter write,
                    ReplyReader read)
{
    return CallOn(Destination::All, 0, service, payloadSize, write, read);
}

int RpcClient::CallTo(int connectionId, std::uint8_t service, std::size_t payloadSize,
                      PayloadWriter write, ReplyReader read)
{
    return CallOn(Destination::One, connectionId, service, payloadSize, write, read);
}

int RpcClient::CallOn(Destination target, int connectionId, std::uint8_t service,
                      std::size_t payloadSize, PayloadWriter write, ReplyReader read)
{
    // Held until the return, so the transport outlives the wait and the last unregistering.
    auto transport = m_Transport.lock();
    if (!transport || transport->IsLinkDown()) {
        return Failed;
    }
    // The link thread is the one that delivers replies, so a wait on it would block its own answer
    // until the timeout. An id of 0 means that the thread has not started.
    if (transport->GetThreadId() != 0 && transport->GetThreadId() == Platform::CurrentThreadId()) {
        HALYARD_LOG(kc::Logger::Log::Error, "H2H")
            << "H2H: synchronous call on the link thread" << std::endl;
        return Failed;
    }
    ResponseWaiter waiter(read);
    // Registered before the send, since it gives the waiter its token and a reply may come before
    // Marshal returns.
    transport->RegisterCompletionHandler(waiter);
    int sent = Failed;
    try {
        sent = Marshal(target, connectionId, service, waiter.GetToken(), payloadSize, write);
    } catch (...) {
        // The transport holds a plain pointer to the waiter, which must be gone before the stack
        // unwinds.
        transport->UnregisterCompletionHandler(waiter);
        throw;
    }
    if (sent != Sent) {
        transport->UnregisterCompletionHandler(waiter);
        return Failed;
    }
    const bool answered = waiter.Wait(m_ResponseTimeout.load());
    // Needed after a timeout, when the entry is still there. It waits for an OnReply that is just
    // running; after it no late reply can reach the waiter. After an answer it finds nothing to
    // remove.
    transport->UnregisterCompletionHandler(waiter);
    return answered ? Sent : TimedOut;
}

void RpcClient::RegisterServiceHandler(std::uint8_t id, std::shared_ptr<ServiceHandlerAbs> handler)
{
    if (auto transport = m_Transport.lock()) {
        transport->RegisterServiceHandler(id, std::move(handler));
    }
}

void RpcClient::UnregisterServiceHandler(std::uint8_t id)
{
    if (auto transport = m_Transport.lock()) {
        transport->UnregisterServiceHandler(id);
    }
}

void RpcClient::Start()
{
    if (auto transport = m_Transport.lock()) {
        transport->Start();
    }
}

std::uint32_t RpcClient::GetIOThreadId()
{
    auto transport = m_Transport.lock();
    return transport ? transport->GetThreadId() : 0;
}

void ServiceRegistration::Register(std::shared_ptr<RpcClient> client, std::uint8_t id,
                                   std::shared_ptr<ServiceHandlerAbs> handler)
{
    // The old registration goes first: with the same id, removing it later would take out the new
    // handler.
    Unregister();
    client->RegisterServiceHandler(id, std::move(handler));
    // Noted only once the handler is registered, so a Register that throws leaves nothing to undo.
    m_Id = id;
    m_Client = std::move(client);
}

void ServiceRegistration::Unregister()
{
    if (m_Client) {
        m_Client->UnregisterServiceHandler(m_Id);
        m_Client.reset();
    }
}

} // namespace H2H
