#include "protocols/TcpIpTransport.h"

#include "EchoService.h"
#include "Resolver.h"

#include <protocols/IpAddress.h>
#include <protocols/TcpStreamSocket.h>
#include <protocols/WinSockError.h>

#include <mutex>
#include <vector>

namespace kc::Protocol {

namespace {

using Lock = std::lock_guard<Platform::CriticalSection>;

// Below normal, as the transport's thread runs.
constexpr int ThreadPriority = -1;

// Dotted addresses are kept in their canonical form; names and the invalid addresses as given.
std::string StoredAddress(const char* text)
{
    if (text == nullptr) {
        return {};
    }
    const IpAddress address(text);
    if (!address) {
        return text;
    }
    std::string canonical;
    address.GetString(canonical);
    return canonical;
}

} // namespace

TcpIpTransport::TcpIpTransport(const char* address, const char* alternateAddress,
                               unsigned short port, const char* localAddress)
    : m_ServerAddress(StoredAddress(address)), m_AlternateAddress(StoredAddress(alternateAddress)),
      m_CurrentAddress(m_ServerAddress),
      m_LocalAddress(localAddress != nullptr ? localAddress : ""), m_Port(port)
{}

TcpIpTransport::TcpIpTransport(const TcpIpDefinition& definition)
    : m_ServerAddress(StoredAddress(definition.GetAddress().c_str())),
      m_AlternateAddress(StoredAddress(definition.GetAlternateAddress().c_str())),
      m_CurrentAddress(m_ServerAddress), m_Port(definition.GetPort())
{}

TcpIpTransport::~TcpIpTransport()
{
    // Main only looks at the running flag; without this the base destructor would wait for a
    // thread that never ends.
    TerminateThread();
}

bool TcpIpTransport::Init()
{
    return StartThread(ThreadPriority);
}

bool TcpIpTransport::TerminateThread()
{
    m_Running = false;
    {
        Lock lock(m_Lock);
        // Shut down, not closed: the thread still owns the socket and closes it itself.
        if (m_CurrentSocket != nullptr) {
            m_CurrentSocket->Interrupt();
        }
        if (m_ConnectingSocket != nullptr) {
            m_ConnectingSocket->Interrupt();
        }
    }
    Events().SetStop();
    JoinThread();
    return true;
}

const char* TcpIpTransport::RemoteName() const
{
    Lock lock(m_Lock);
    m_RemoteName = m_CurrentAddress;
    return m_RemoteName.c_str();
}

unsigned int TcpIpTransport::LocalAddress() const
{
    Lock lock(m_Lock);
    return m_CurrentSocket != nullptr ? m_CurrentSocket->IpAddressBoundTo() : 0;
}

bool TcpIpTransport::ThTcpIpTimeout(const char* text)
{
    return ThTcpIpError(text);
}

bool TcpIpTransport::ThOverride(unsigned int&, unsigned short&)
{
    return true;
}

bool TcpIpTransport::ThPing(unsigned int address, unsigned int timeout)
{
    detail::EchoHandle handle;
    if (!handle.IsValid()) {
        m_Running = false;
        ThFault();
        return false;
    }
    if (handle.Echo(address, timeout)) {
        return true;
    }
    ThPingFailed();
    return false;
}

bool TcpIpTransport::ReportFailure(const TcpStreamSocket& socket)
{
    if (socket.GetLastErrorCode() == 1) {
        return ThTcpIpTimeout(socket.GetLastError());
    }
    return ThTcpIpError(socket.GetLastError());
}

bool TcpIpTransport::ThSend(const void* data, int length)
{
    if (m_CurrentSocket == nullptr || length < 0) {
        return ThTcpIpError(WinSockErrorText(WinSock::NotConnected));
    }
    if (!m_CurrentSocket->Send(data, static_cast<unsigned int>(length))) {
        return ReportFailure(*m_CurrentSocket);
    }
    ThTcpIpError(nullptr);
    return true;
}

bool TcpIpTransport::ThRecv(void* buffer, int length, unsigned int* received, unsigned int timeout)
{
    if (m_CurrentSocket == nullptr || length < 0) {
        return ThTcpIpError(WinSockErrorText(WinSock::NotConnected));
    }
    if (!m_CurrentSocket->Recv(buffer, static_cast<unsigned int>(length), received, timeout)) {
        return ReportFailure(*m_CurrentSocket);
    }
    ThTcpIpError(nullptr);
    return true;
}

bool TcpIpTransport::ResolveCurrentAddress(unsigned int& address, unsigned& hostIndex)
{
    std::string current;
    {
        Lock lock(m_Lock);
        current = m_CurrentAddress;
    }
    const IpAddress dotted(current.c_str());
    if (dotted) {
        address = dotted.GetValue();
        return true;
    }
    // A name with several addresses is tried on each in turn, one per lookup.
    std::vector<uint32_t> addresses;
    bool found = false;
    if (detail::ResolveAll(current, addresses) && !addresses.empty()) {
        if (hostIndex >= addresses.size()) {
            hostIndex = 0;
        }
        address = addresses[hostIndex];
        found = true;
    }
    ++hostIndex;
    return found;
}

void TcpIpTransport::RunConnection(unsigned int address, unsigned short port)
{
    TcpStreamSocket socket;
    if (!socket || !socket.SetRecvTimeout(RecvTimeoutMs) || !socket.SetSendTimeout(SendTimeoutMs)) {
        ThTcpIpError(socket.GetLastError());
        return;
    }
    if (!m_LocalAddress.empty()) {
        const IpAddress local(m_LocalAddress.c_str());
        if (!local) {
            ThAddressInvalid();
            return;
        }
        if (!socket.Bind(0, local.GetValue())) {
            ThTcpIpError(socket.GetLastError());
            return;
        }
    }
    ThSocketIsConnecting();
    {
        Lock lock(m_Lock);
        if (!m_Running.load()) {
            return;
        }
        m_ConnectingSocket = &socket;
    }
    const bool connected = socket.Connect(address, port);
    {
        Lock lock(m_Lock);
        m_ConnectingSocket = nullptr;
        if (connected) {
            m_CurrentSocket = &socket;
        }
    }
    if (!connected) {
        ThTcpIpError(socket.GetLastError());
        ThSocketIsDisconnected();
        return;
    }
    ThSocketIsConnected();
    ThTcpIpError(nullptr);
    if (m_Running.load() && !ThMain(Events())) {
        m_Running = false;
    }
    ThSocketIsDisconnected();
    Lock lock(m_Lock);
    m_CurrentSocket = nullptr;
}

int TcpIpTransport::Main()
{
    bool useAlternate = false;
    unsigned hostIndex = 0;
    while (m_Running.load()) {
        {
            Lock lock(m_Lock);
            m_CurrentAddress =
                useAlternate && !m_AlternateAddress.empty() ? m_AlternateAddress : m_ServerAddress;
        }
        unsigned int address = 0;
        if (!ResolveCurrentAddress(address, hostIndex)) {
            ThAddressInvalid();
        } else {
            unsigned short port = m_Port;
            const unsigned int resolved = address;
            if (ThOverride(address, port)) {
                if (address != resolved) {
                    Lock lock(m_Lock);
                    m_CurrentAddress = detail::DottedText(address);
                }
                if (ThPing(address, PingTimeoutMs)) {
                    RunConnection(address, port);
                }
            }
        }
        // The pause ends early when the thread is asked to stop.
        Events().Wait(PauseMs, false);
        useAlternate = !useAlternate;
    }
    return 0;
}

} // namespace kc::Protocol
