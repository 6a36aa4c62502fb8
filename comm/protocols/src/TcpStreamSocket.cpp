#include "protocols/TcpStreamSocket.h"

#include "Resolver.h"
#include "SocketIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <new>

namespace kc::Protocol {

namespace {

int64_t WaitLimit(uint64_t timeoutUs)
{
    return timeoutUs == 0 ? detail::WaitForever : static_cast<int64_t>(timeoutUs);
}

void SetNoDelay(int handle)
{
    const int one = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

TcpStreamSocket::TcpStreamSocket() : ::Socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
{
    if (Handle() != InvalidSocket) {
        SetNoDelay(Handle());
    }
}

TcpStreamSocket::TcpStreamSocket(int acceptedHandle, int acceptError)
    : ::Socket(acceptedHandle, acceptError)
{
    if (acceptedHandle >= 0) {
        SetNoDelay(acceptedHandle);
    }
}

TcpStreamSocket::~TcpStreamSocket()
{
    Close();
}

int TcpStreamSocket::WaitFor(short events, uint64_t timeoutUs) const
{
    short revents = 0;
    const int result = detail::WaitForEvents(Handle(), events, WaitLimit(timeoutUs), revents);
    if (result == 1 && (revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    return result;
}

bool TcpStreamSocket::Connect(unsigned int address, unsigned short port)
{
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(address);

    if (IsInterrupted()) {
        SetSystemError(EINTR);
        return false;
    }
    // The wait runs on a non-blocking connect so that a send time-out set on the socket does not
    // cut it short and Interrupt can end it.
    if (!detail::SetNonBlocking(handle, true)) {
        SetSystemError(errno);
        return false;
    }
    int error = 0;
    if (connect(handle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            // An Interrupt that came before connect did not stop it; shutting down now does.
            if (IsInterrupted()) {
                detail::ShutdownBoth(handle);
            }
            short revents = 0;
            if (detail::WaitForEvents(handle, POLLOUT, detail::WaitForever, revents) != 1) {
                error = errno;
            } else {
                error = detail::ConnectOutcome(handle);
            }
        } else if (error == EISCONN) {
            error = 0;
        }
    }
    detail::SetNonBlocking(handle, false);
    if (error != 0) {
        SetSystemError(error);
        return false;
    }
    return true;
}

bool TcpStreamSocket::Listen()
{
    if (listen(Handle(), SOMAXCONN) != 0) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

std::unique_ptr<TcpStreamSocket> TcpStreamSocket::Accept(std::string& peerAddress,
                                                         unsigned short& peerPort)
{
    const int handle = Handle();
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int accepted = -1;
    do {
        accepted = accept4(handle, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        if (handle != InvalidSocket) {
            SetSystemError(errno);
        }
        return nullptr;
    }
    std::unique_ptr<TcpStreamSocket> socket(new (std::nothrow) TcpStreamSocket(accepted, 0));
    if (!socket) {
        detail::CloseQuietly(accepted);
        SetLastError(TextFatal);
        return nullptr;
    }
    peerAddress = detail::DottedText(ntohl(peer.sin_addr.s_addr));
    peerPort = ntohs(peer.sin_port);
    return socket;
}

bool TcpStreamSocket::Send(const void* data, unsigned int length)
{
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned int sent = 0;
    do {
        if (m_SendTimeoutUs != 0) {
            const int ready = WaitFor(POLLOUT, m_SendTimeoutUs);
            if (ready < 0) {
                SetSystemError(errno);
                return false;
            }
            if (ready == 0) {
                SetLastError(TextTimeout);
                return false;
            }
        }
        const ssize_t result = detail::SendSome(handle, bytes + sent, length - sent);
        if (result < 0) {
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && m_SendTimeoutUs != 0) {
                // The socket's own send time-out ran out with the block unsent.
                SetLastError(TextTimeout);
            } else {
                SetSystemError(errno);
            }
            return false;
        }
        sent += static_cast<unsigned int>(result);
    } while (sent < length);
    return true;
}

bool TcpStreamSocket::Recv(void* buffer, unsigned int length, unsigned int* received,
                           unsigned int timeout)
{
    if (received != nullptr) {
        *received = 0;
    }
    const int handle = Handle();
    if (handle == InvalidSocket) {
        return false;
    }
    const uint64_t waitUs = timeout != 0 ? uint64_t(timeout) * 1000 : m_RecvTimeoutUs;
    auto* bytes = static_cast<unsigned char*>(buffer);
    unsigned int got = 0;
    do {
        if (waitUs != 0) {
            const int ready = WaitFor(POLLIN, waitUs);
            if (ready < 0) {
                SetSystemError(errno);
                return false;
            }
            if (ready == 0) {
                SetLastError(TextTimeout);
                return false;
            }
        }
        const ssize_t result = detail::RecvSome(handle, bytes + got, length - got, 0);
        if (result < 0) {
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUs != 0) {
                SetLastError(TextTimeout);
            } else {
                SetSystemError(errno);
            }
            return false;
        }
        if (received != nullptr) {
            *received = static_cast<unsigned int>(result);
            if (result == 0) {
                SetLastError(TextClosed);
            }
            return true;
        }
        if (result == 0) {
            SetLastError(TextClosed);
            return false;
        }
        // A stream may deliver a block in pieces; only the whole block counts.
        got += static_cast<unsigned int>(result);
    } while (got < length);
    return true;
}

unsigned int TcpStreamSocket::GetLastErrorCode() const
{
    return GetLastError() == TextTimeout ? 1 : 0;
}

} // namespace kc::Protocol
