// TCP client socket whose failed connect can go on in a background thread, retried every 5 s
// until the connection stands.
#pragma once

#include <protocols/Endpoint.h>
#include <protocols/IOSocketImplBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace kc::Protocol::Socket {

namespace detail {
class BackgroundConnectWorker;
}

// While a background connect goes on, IsConnecting is true, IsIOReady false and Connect -9.
// Close, SetEndpoint, SetStartpoint and destruction stop and join the worker before the socket
// closes.
class KC_PROTOCOLS_EXPORT ClientSocketImpl_ConnectThread : public IOSocketImplBase
{
public:
    static constexpr unsigned RetryPeriodMs = 5000;

    ClientSocketImpl_ConnectThread();
    explicit ClientSocketImpl_ConnectThread(const Endpoint& remote);
    ~ClientSocketImpl_ConnectThread() override;

    // 0 at once when connected; -9 while a background connect goes on. Otherwise a new socket
    // and one attempt; when it fails and m_BackgroundConnect is set, the worker retries and the
    // failure code is returned at once.
    ConnectError Connect();
    // -6 for an invalid endpoint, else SetEndpoint and Connect.
    ConnectError Connect(const Endpoint& remote);
    bool IsConnecting() const { return m_Connecting.load(); }
    bool IsIOReady() const override;
    void SetConnected() override;
    void Close();
    void SetEndpoint(const Endpoint& remote);
    void SetStartpoint(const Endpoint& local);
    // The text of the code only.
    std::string GetConnectError(ConnectError code) const;
    int IsHostReachable();
    unsigned int GetLocalIPAddress() const;
    int GetLastSystemError() const { return m_LastSystemError.m_WinSock.load(); }

    // Set both before Connect. The callback gets every attempt's outcome, on the thread that
    // made the attempt (the caller's or the worker's).
    bool m_BackgroundConnect = false;
    std::function<void(bool)> m_ConnectCallback;

private:
    ConnectError Attempt();
    bool RetryAttempt();
    void StopWorker();

    std::atomic<bool> m_Connecting{false};
    // Set while Close stops the worker, so that no new attempt starts meanwhile.
    std::atomic<bool> m_Stopping{false};
    Endpoint m_Remote;
    Endpoint m_Startpoint;
    SystemErrorRecord m_LastSystemError;
    std::unique_ptr<detail::BackgroundConnectWorker> m_Worker;
};

} // namespace kc::Protocol::Socket
