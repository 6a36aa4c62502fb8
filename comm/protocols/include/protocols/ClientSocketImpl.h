// TCP client socket that connects on the calling thread with a time-out and says why a
// connection failed.
#pragma once

#include <protocols/Endpoint.h>
#include <protocols/IOSocketImplBase.h>

#include <string>

namespace kc::Protocol::Socket {

// States: closed (no socket), open (a socket, not connected), connected. Any failure of a send
// or receive goes from connected to open; users poll IsIOReady and call Connect again.
class KC_PROTOCOLS_EXPORT ClientSocketImpl : public IOSocketImplBase
{
public:
    ClientSocketImpl();
    explicit ClientSocketImpl(const Endpoint& remote);
    ~ClientSocketImpl() override;

    // -6 for an invalid endpoint; -7, changing nothing, when already connected to this same
    // address and port. Otherwise stores the endpoint and connects anew (a connection to another
    // endpoint is closed first).
    ConnectError Connect(const Endpoint& remote);
    // Replaces the socket and connects to the stored endpoint.
    ConnectError Connect();
    void Close();
    // From any thread: shuts the socket down so that a connect under way ends at once; a send
    // or receive that waits ends with its next wait. The socket stays open.
    void Interrupt() { InterruptHandle(); }
    // The text of the code, followed by ": system error: " and the system's text when the last
    // connect recorded a system error (whatever code is asked for).
    std::string GetConnectError(ConnectError code) const;
    // Echo test of the remote address: 0 answered, 1 silent, -1 no echo handle.
    int IsHostReachable();
    // Store the endpoint; an open socket is closed.
    void SetEndpoint(const Endpoint& remote);
    void SetStartpoint(const Endpoint& local);
    // The local address the socket is bound to, host order; 0 when it cannot be read.
    unsigned int GetLocalIPAddress() const;
    // The WinSock number of the last connect's system error, 0 when none.
    int GetLastSystemError() const { return m_LastSystemError.m_WinSock.load(); }

private:
    Endpoint m_Remote;
    Endpoint m_Startpoint;
    SystemErrorRecord m_LastSystemError;
};

} // namespace kc::Protocol::Socket
