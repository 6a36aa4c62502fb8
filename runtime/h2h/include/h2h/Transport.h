// The interface of the transport object of one process: the server of a web daemon or the client
// of a web-server process. Every operation may be called on any thread; sockets, handler lists
// and handlers are touched only on the transport's I/O thread, in the order the jobs came. One
// exception: a client's message that nothing waits before (a call's request) is written on the
// sender's thread at once, under the connection's lock, without waking the I/O thread.
#pragma once

#include <h2h/FunctionRef.h>
#include <h2h/Service.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace H2H {

// Where a written message goes: to every connection, to one, to all but one.
enum class Destination
{
    All,
    One,
    AllBut,
};

// Writes a message into the buffer it is given (data, capacity) and returns how many bytes it
// wrote.
using MessageComposer = FunctionRef<std::size_t(std::uint8_t* data, std::size_t capacity)>;

class TransportAbs
{
public:
    virtual ~TransportAbs() = default;

    // Starts the I/O thread once and waits until it runs; a second call does nothing. Messages
    // are read and handlers run only from here on.
    virtual void Start() = 0;

    // Copy the bytes and return at once. Server: to that connection (one that is not open is
    // logged and dropped), to every authenticated connection, to all but one. Client: to its one
    // connection (the id of the first form is ignored; WriteToAllBut(0) writes nothing).
    virtual void Write(int connectionId, const std::uint8_t* data, std::size_t size) = 0;
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    virtual void WriteToAllBut(int connectionId, const std::uint8_t* data, std::size_t size) = 0;
    // The same for a message that compose builds straight into the buffer that is queued; an
    // exception of compose propagates and nothing is written. This one writes a scratch buffer
    // of the calling thread, reused from message to message, with the forms above.
    virtual void Compose(Destination to, int connectionId, std::size_t capacity,
                         MessageComposer compose);

    // On the caller's thread.
    virtual void RegisterCompletionHandler(CompletionHandlerAbs& handler) = 0;
    virtual void UnregisterCompletionHandler(CompletionHandlerAbs& handler) = 0;

    // Applied on the I/O thread.
    virtual void RegisterServiceHandler(std::uint8_t id,
                                        std::shared_ptr<ServiceHandlerAbs> handler) = 0;
    virtual void UnregisterServiceHandler(std::uint8_t id) = 0;

    // Called on the I/O thread with the number of open connections (a client: 1 on connect and
    // on close).
    virtual void AddConnectHandler(std::function<void(int)> handler) = 0;
    virtual void AddCloseHandler(std::function<void(int)> handler) = 0;

    // 0 before Start.
    virtual std::uint32_t GetThreadId() const = 0;
    // Server: the listening port; client: the daemon's port.
    virtual std::uint16_t GetPort() const = 0;

    // The largest payload a message may announce or carry.
    virtual std::size_t GetMaxMessageSize() const = 0;
    virtual void SetMaxMessageSize(std::size_t bytes) = 0;
    // True once a client's connection has failed or closed: no reply can come any more.
    virtual bool IsLinkDown() const = 0;
};

} // namespace H2H
