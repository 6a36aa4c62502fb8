#include "protocols/ClientSocketImpl_ConnectThread.h"

#include "BackgroundConnectWorker.h"
#include "ConnectErrorText.h"
#include "EchoService.h"
#include "LocalAddress.h"

#include <mutex>

namespace kc::Protocol::Socket {

using Lock = std::lock_guard<Platform::CriticalSection>;

ClientSocketImpl_ConnectThread::ClientSocketImpl_ConnectThread() = default;

ClientSocketImpl_ConnectThread::ClientSocketImpl_ConnectThread(const Endpoint& remote)
    : m_Remote(remote)
{}

ClientSocketImpl_ConnectThread::~ClientSocketImpl_ConnectThread()
{
    StopWorker();
    m_Worker.reset();
    if (CloseHandle()) {
        SetDisconnected();
    }
}

ConnectError ClientSocketImpl_ConnectThread::Connect()
{
    if (IsIOReady()) {
        return Connected;
    }
    if (m_Connecting.load()) {
        return AlreadyConnecting;
    }
    Close();
    if (const int error = CreateHandle(); error != 0) {
        m_LastSystemError.Record(error);
        m_Connecting = false;
        return SocketCreationFailed;
    }
    if (!m_BackgroundConnect) {
        return Attempt();
    }
    m_Connecting = true;
    const ConnectError code = Attempt();
    if (code == Connected) {
        return code;
    }
    if (!m_Worker) {
        m_Worker = std::make_unique<detail::BackgroundConnectWorker>(
            [this] { return RetryAttempt(); }, RetryPeriodMs);
    }
    m_Worker->Start();
    return code;
}

ConnectError ClientSocketImpl_ConnectThread::Connect(const Endpoint& remote)
{
    if (!remote.IsValid()) {
        return InvalidEndpoint;
    }
    SetEndpoint(remote);
    return Connect();
}

ConnectError ClientSocketImpl_ConnectThread::Attempt()
{
    const ConnectError code =
        RunConnectStep(m_Remote, m_Startpoint, m_LastSystemError, &m_Stopping);
    if (code == Connected) {
        SetConnected();
    }
    if (m_ConnectCallback) {
        m_ConnectCallback(code == Connected);
    }
    return code;
}

bool ClientSocketImpl_ConnectThread::RetryAttempt()
{
    // A socket whose connect failed or timed out cannot connect again on Linux (it may still be
    // half-way through the old attempt), so every retry starts on a fresh one.
    {
        Lock lock(m_SocketLock);
        if (m_Stopping.load()) {
            return true;
        }
        if (const int error = CreateHandle(); error != 0) {
            m_LastSystemError.Record(error);
            if (m_ConnectCallback) {
                m_ConnectCallback(false);
            }
            return false;
        }
    }
    return Attempt() == Connected;
}

void ClientSocketImpl_ConnectThread::StopWorker()
{
    if (!m_Worker || !m_Worker->IsRunning()) {
        if (m_Worker) {
            m_Worker->Stop();
        }
        return;
    }
    {
        // Together with the check in RetryAttempt and RunConnectStep: an attempt either sees the
        // flag and does not start, or its socket gets the interrupt.
        Lock lock(m_SocketLock);
        m_Stopping = true;
        InterruptHandle();
    }
    m_Worker->Stop();
    m_Stopping = false;
}

bool ClientSocketImpl_ConnectThread::IsIOReady() const
{
    return !m_Connecting.load() && IOSocketImplBase::IsIOReady();
}

void ClientSocketImpl_ConnectThread::SetConnected()
{
    m_Connecting = false;
    IOSocketImplBase::SetConnected();
}

void ClientSocketImpl_ConnectThread::Close()
{
    StopWorker();
    if (CloseHandle()) {
        SetDisconnected();
    }
    m_Connecting = false;
}

void ClientSocketImpl_ConnectThread::SetEndpoint(const Endpoint& remote)
{
    if (m_Connecting.load() && HasHandle()) {
        Close();
    }
    m_Remote = remote;
}

void ClientSocketImpl_ConnectThread::SetStartpoint(const Endpoint& local)
{
    if (m_Connecting.load() && HasHandle()) {
        Close();
    }
    m_Startpoint = local;
}

std::string ClientSocketImpl_ConnectThread::GetConnectError(ConnectError code) const
{
    return detail::ConnectErrorText(code);
}

int ClientSocketImpl_ConnectThread::IsHostReachable()
{
    return Protocol::detail::ReachabilityTest(m_Remote.GetIPv4Address());
}

unsigned int ClientSocketImpl_ConnectThread::GetLocalIPAddress() const
{
    Lock lock(m_SocketLock);
    return Protocol::detail::LocalIpv4Address(m_Handle);
}

} // namespace kc::Protocol::Socket
