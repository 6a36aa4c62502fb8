// The sending side of the link in one process: sends and broadcasts, synchronous calls bounded
// by the response time-out, and the registration of service handlers. Any thread may use it.
#pragma once

#include <h2h/FunctionRef.h>
#include <h2h/Marshal.h>
#include <h2h/Service.h>
#include <h2h/Transport.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace H2H {

using PayloadWriter = FunctionRef<void(detail::WriteStream&)>;
using ReplyReader = FunctionRef<void(detail::ReadStream&)>;

class RpcClient
{
public:
    // Results of the marshal-and-send family and of Call.
    static constexpr int Sent = 0;
    static constexpr int TimedOut = 1;
    static constexpr int Failed = 2;

    explicit RpcClient(std::weak_ptr<TransportAbs> transport);

    // Under the client lock: takes a buffer of the header and payloadSize bytes from the
    // transport, writes the header and lets write fill the payload, then queues it: to every
    // connection (a client: its one), to one, to all but one. 0 when handed to the transport, 2
    // when the transport is gone or the payload is over the link's limit (logged). Marshalling
    // errors propagate.
    int MarshalAndSend(std::uint8_t service, Token token, std::size_t payloadSize,
                       PayloadWriter write);
    int MarshalAndSendTo(int connectionId, std::uint8_t service, Token token,
                         std::size_t payloadSize, PayloadWriter write);
    int MarshalAndSendToAllBut(int connectionId, std::uint8_t service, Token token,
                               std::size_t payloadSize, PayloadWriter write);
    // The one-byte reply (service 1) to a request.
    int SendReply(int connectionId, Token token, std::uint8_t result);

    // A request to the service that waits for its reply: 0 the reply was read by read (on the
    // I/O thread), 1 none within the response time-out, 2 the transport is gone, the link is
    // down, sending failed or the caller is the I/O thread itself (which would read the reply).
    int Call(std::uint8_t service, std::size_t payloadSize, PayloadWriter write, ReplyReader read);
    // The same to one connection of a server.
    int CallTo(int connectionId, std::uint8_t service, std::size_t payloadSize, PayloadWriter write,
               ReplyReader read);

    void RegisterServiceHandler(std::uint8_t id, std::shared_ptr<ServiceHandlerAbs> handler);
    void UnregisterServiceHandler(std::uint8_t id);
    void Start();
    // 0 when the transport is gone or not started.
    std::uint32_t GetIOThreadId();
    std::weak_ptr<TransportAbs> GetIO() const { return m_Transport; }

    void SetRpcResponseTimeout(int ms) { m_ResponseTimeout.exchange(ms); }
    int GetRpcResponseTimeout() const { return m_ResponseTimeout.load(); }

private:
    int Marshal(Destination target, int connectionId, std::uint8_t service, Token token,
                std::size_t payloadSize, PayloadWriter write);
    int CallOn(Destination target, int connectionId, std::uint8_t service, std::size_t payloadSize,
               PayloadWriter write, ReplyReader read);

    std::weak_ptr<TransportAbs> m_Transport;
    std::recursive_mutex m_Lock;
    std::atomic<int> m_ResponseTimeout{1000};
};

// The registration that a service keeps: Register replaces what it held before.
class ServiceRegistration
{
public:
    ServiceRegistration() = default;
    ~ServiceRegistration() { Unregister(); }
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

    void Register(std::shared_ptr<RpcClient> client, std::uint8_t id,
                  std::shared_ptr<ServiceHandlerAbs> handler);
    void Unregister();

private:
    std::uint8_t m_Id = 0;
    std::shared_ptr<RpcClient> m_Client;
};

} // namespace H2H
