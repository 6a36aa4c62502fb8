#include "protocols/ClientSocketImpl.h"

#include "ConnectErrorText.h"
#include "EchoService.h"
#include "LocalAddress.h"

#include <util/SystemErrorText.h>

#include <mutex>

namespace kc::Protocol::Socket {

ClientSocketImpl::ClientSocketImpl() = default;

ClientSocketImpl::ClientSocketImpl(const Endpoint& remote) : m_Remote(remote) {}

ClientSocketImpl::~ClientSocketImpl() = default;

ConnectError ClientSocketImpl::Connect()
{
    if (CloseHandle()) {
        SetDisconnected();
    }
    if (const int error = CreateHandle(); error != 0) {
        m_LastSystemError.Record(error);
        return SocketCreationFailed;
    }
    const ConnectError code = RunConnectStep(m_Remote, m_Startpoint, m_LastSystemError);
    if (code == Connected) {
        SetConnected();
    }
    return code;
}

ConnectError ClientSocketImpl::Connect(const Endpoint& remote)
{
    if (!remote.IsValid()) {
        return InvalidEndpoint;
    }
    // Only a connection to this very endpoint is kept; asking for another one replaces it.
    if (m_Remote.IsValid() && IsIOReady() && m_Remote.IsSameAddress(remote)) {
        return SameHost;
    }
    m_Remote = remote;
    if (CloseHandle()) {
        SetDisconnected();
    }
    return Connect();
}

void ClientSocketImpl::Close()
{
    if (CloseHandle()) {
        SetDisconnected();
    }
}

std::string ClientSocketImpl::GetConnectError(ConnectError code) const
{
    std::string text = detail::ConnectErrorText(code);
    if (m_LastSystemError.m_WinSock.load() != 0) {
        std::string system;
        Tiller::Utility::GetSystemErrorText(m_LastSystemError.m_Errno.load(), system);
        text += ": system error: " + system;
    }
    return text;
}

int ClientSocketImpl::IsHostReachable()
{
    return Protocol::detail::ReachabilityTest(m_Remote.GetIPv4Address());
}

void ClientSocketImpl::SetEndpoint(const Endpoint& remote)
{
    m_Remote = remote;
    if (CloseHandle()) {
        SetDisconnected();
    }
}

void ClientSocketImpl::SetStartpoint(const Endpoint& local)
{
    m_Startpoint = local;
    if (CloseHandle()) {
        SetDisconnected();
    }
}

unsigned int ClientSocketImpl::GetLocalIPAddress() const
{
    std::lock_guard<Platform::CriticalSection> lock(m_SocketLock);
    return Protocol::detail::LocalIpv4Address(m_Handle);
}

} // namespace kc::Protocol::Socket
