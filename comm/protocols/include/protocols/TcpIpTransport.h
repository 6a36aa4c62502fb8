// A TCP connection to a server kept up by a thread of its own: primary and alternate address in
// turn, host names round robin over their addresses, a ping before each connect.
#pragma once

#include <protocols/TcpIpDefinition.h>
#include <protocols/TransportThread.h>

#include <platform/CriticalSection.h>

#include <atomic>
#include <string>

namespace kc::Protocol {

class TcpStreamSocket;

// Every turn of the thread: pick the address, ThOverride, ThPing, connect, ThMain until it
// returns, then pause 1 s and start over with the other address. Failures reach the derived
// class through the Th operations, all called on the transport's thread.
class KC_PROTOCOLS_EXPORT TcpIpTransport : public TransportThread
{
public:
    static constexpr unsigned PingTimeoutMs = 1000;
    static constexpr unsigned RecvTimeoutMs = 3000;
    static constexpr unsigned SendTimeoutMs = 1000;
    static constexpr unsigned PauseMs = 1000;

    // Null texts are empty; a null localAddress means none.
    TcpIpTransport(const char* address, const char* alternateAddress, unsigned short port,
                   const char* localAddress);
    explicit TcpIpTransport(const TcpIpDefinition& definition);
    // Stops the thread (TerminateThread) before the members go.
    ~TcpIpTransport() override;

    // Starts the thread; false when it is already started or cannot start.
    bool Init();
    // The server address as stored (dotted addresses in canonical form).
    const char* SvrAddressOriginal() const { return m_ServerAddress.c_str(); }
    // The address the thread uses or used last. The text stays valid until the next call.
    const char* RemoteName() const;
    // The connected socket's local address in host order, 0 while not connected.
    unsigned int LocalAddress() const;

protected:
    int Main() override;

    // A send or receive ran into its time-out; passes the text to ThTcpIpError by default.
    virtual bool ThTcpIpTimeout(const char* text);
    // A socket error text; null reports that the last step succeeded.
    virtual bool ThTcpIpError(const char* text) = 0;
    // The server address does not resolve, or the local address is not a dotted address.
    virtual void ThAddressInvalid() = 0;
    // The server did not answer the echo request.
    virtual void ThPingFailed() = 0;
    // Works on the connected socket until the connection should end: false stops the thread,
    // true lets it connect again. events is where the stop request shows.
    virtual bool ThMain(TransportEvents& events) = 0;
    // No echo handle could be opened, or a wait failed.
    virtual bool ThFault() = 0;
    // The reachability check before connecting; a derived class that wants no ping replaces it.
    virtual bool ThPing(unsigned int address, unsigned int timeout);
    virtual void ThSocketIsConnecting() {}
    virtual void ThSocketIsConnected() {}
    virtual void ThSocketIsDisconnected() {}
    // May change this attempt's host-order address and port, or return false to skip it.
    virtual bool ThOverride(unsigned int& address, unsigned short& port);

    // Stops the thread: running false, the current socket interrupted, the stop event set, then
    // waits for the thread without limit.
    bool TerminateThread();
    bool IsRunning() const { return m_Running.load(); }
    // For the transport's own thread, on the connected socket.
    bool ThSend(const void* data, int length);
    bool ThRecv(void* buffer, int length, unsigned int* received, unsigned int timeout);

private:
    bool ResolveCurrentAddress(unsigned int& address, unsigned& hostIndex);
    void RunConnection(unsigned int address, unsigned short port);
    bool ReportFailure(const TcpStreamSocket& socket);

    std::string m_ServerAddress;
    std::string m_AlternateAddress;
    std::string m_CurrentAddress;
    std::string m_LocalAddress;
    mutable std::string m_RemoteName;
    unsigned short m_Port;
    mutable Platform::CriticalSection m_Lock;
    TcpStreamSocket* m_CurrentSocket = nullptr;
    // The socket of a connect in progress, so that TerminateThread can end the wait.
    TcpStreamSocket* m_ConnectingSocket = nullptr;
    std::atomic<bool> m_Running{true};
};

} // namespace kc::Protocol
