// TCP/IP transport with a request loop: a caller starts a request, the thread runs it, and an
// idle link gets a keep-alive every 9 s.
#pragma once

#include <protocols/TcpIpTransport.h>

#include <atomic>

namespace kc::Protocol {

class KC_PROTOCOLS_EXPORT TcpIpClient : public TcpIpTransport
{
public:
    static constexpr unsigned KeepAliveMs = 9000;

    enum State : int
    {
        Offline = 0,
        Ready = 1,
        Busy = 2,
    };

    TcpIpClient(const char* address, const char* alternateAddress, unsigned short port,
                const char* localAddress);
    explicit TcpIpClient(const TcpIpDefinition& definition);
    ~TcpIpClient() override;

    bool IsReady() const { return m_State.load() == Ready; }
    bool IsBusy() const { return m_State.load() == Busy; }
    bool IsOnline() const { return m_State.load() != Offline; }

protected:
    // From any thread: when ready, marks the client busy and wakes the thread for ThDoRequest;
    // otherwise returns what ThFault returns.
    bool StartIt();
    bool ThMain(TransportEvents& events) override;
    // Runs one request on the connected socket; false when the connection must be rebuilt.
    virtual bool ThDoRequest() = 0;
    // Keeps an idle connection alive; true by default.
    virtual bool ThDoKeepAlive() { return true; }

private:
    std::atomic<int> m_State{Offline};
};

} // namespace kc::Protocol
