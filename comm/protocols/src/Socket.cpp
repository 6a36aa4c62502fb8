#include "protocols/Socket.h"

#include "SocketIo.h"

#include <protocols/WinSockError.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const char* const NoError = "";

bool SetTimeoutOption(int handle, int option, unsigned int milliseconds)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

} // namespace

const char* const Socket::TextTimeout = "Connection timeout";
const char* const Socket::TextClosed = "Connection closed";
const char* const Socket::TextFatal = "Fatal";

Socket::Socket(int family, int type, int protocol) : m_LastError(NoError)
{
    const int handle = socket(family, type | SOCK_CLOEXEC, protocol);
    if (handle < 0) {
        SetSystemError(errno);
        return;
    }
    m_Handle = handle;
}

Socket::Socket(int acceptedHandle, int acceptError) : m_LastError(NoError)
{
    if (acceptedHandle < 0) {
        SetSystemError(acceptError);
        return;
    }
    m_Handle = acceptedHandle;
}

Socket::~Socket()
{
    Close();
}

void Socket::SetSystemError(int error)
{
    m_LastError = kc::Protocol::WinSockErrorText(kc::Protocol::WinSockErrorFromErrno(error));
}

bool Socket::Close()
{
    m_BoundPort = 0;
    const int handle = m_Handle.exchange(InvalidSocket);
    if (handle == InvalidSocket) {
        return true;
    }
    bool ok = true;
    if (shutdown(handle, SHUT_RDWR) != 0 && errno != ENOTCONN) {
        SetSystemError(errno);
        ok = false;
    }
    // On Linux the handle is released even when close reports an error, so it is never retried.
    if (close(handle) != 0 && errno != EINTR) {
        SetSystemError(errno);
        return false;
    }
    return ok;
}

bool Socket::Bind(unsigned short port, unsigned int address)
{
    m_BoundPort = 0;
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        SetSystemError(errno);
        return false;
    }
    if (port != 0) {
        m_BoundPort = port;
        return true;
    }
    return PortBoundTo() != 0;
}

unsigned short Socket::PortBoundTo()
{
    if (m_BoundPort != 0) {
        return m_BoundPort;
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(Handle(), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        SetSystemError(errno);
        return 0;
    }
    m_BoundPort = ntohs(local.sin_port);
    return m_BoundPort;
}

unsigned int Socket::IpAddressBoundTo()
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(Handle(), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        SetSystemError(errno);
        return 0;
    }
    return ntohl(local.sin_addr.s_addr);
}

bool Socket::SetSendTimeout(unsigned int milliseconds)
{
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    m_SendTimeoutUs = uint64_t(milliseconds) * 1000;
    if (!SetTimeoutOption(handle, SO_SNDTIMEO, milliseconds)) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

bool Socket::SetRecvTimeout(unsigned int milliseconds)
{
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    m_RecvTimeoutUs = uint64_t(milliseconds) * 1000;
    if (!SetTimeoutOption(handle, SO_RCVTIMEO, milliseconds)) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

void Socket::Interrupt()
{
    m_Interrupted = true;
    const int handle = Handle();
    if (handle != InvalidSocket) {
        kc::Protocol::detail::ShutdownBoth(handle);
    }
}
