#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Halyard::Test {

namespace {

int NewSocket()
{
    // Close-on-exec keeps the handle out of child processes, which would otherwise hold the port
    // or connection open after the test closed it.
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        throw std::runtime_error("socket");
    }
    return handle;
}

uint16_t BindLoopback(int handle)
{
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then writes the real port
    // into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(Loopback);
    socklen_t size = sizeof address;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("bind");
    }
    return ntohs(address.sin_port);
}

PeerSocket AcceptWithin(int handle, int timeoutMs)
{
    pollfd entry{handle, POLLIN, 0};
    // A time-out (0) and a failed poll (-1) both end in an empty socket.
    if (poll(&entry, 1, timeoutMs) <= 0) {
        return PeerSocket();
    }
    return PeerSocket(accept4(handle, nullptr, nullptr, SOCK_CLOEXEC));
}

} // namespace

PeerSocket::~PeerSocket()
{
    Close();
}

PeerSocket& PeerSocket::operator=(PeerSocket&& other) noexcept
{
    // Without this check a move onto itself would close the handle and lose it.
    if (this != &other) {
        Close();
        m_Handle = other.m_Handle;
        other.m_Handle = -1;
    }
    return *this;
}

void PeerSocket::Close()
{
    if (m_Handle >= 0) {
        close(m_Handle);
        m_Handle = -1;
    }
}

void PeerSocket::Reset()
{
    if (m_Handle >= 0) {
        // Lingering switched on with a time of 0 makes close drop unsent data and send a reset, so
        // the other side sees an error and not an end of stream.
        linger option{1, 0};
        setsockopt(m_Handle, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        Close();
    }
}

bool PeerSocket::SendAll(const void* data, size_t length)
{
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
        // end the whole test program. A send may take only part of the data, hence the loop.
        const ssize_t sent = send(m_Handle, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

bool PeerSocket::ReceiveExact(void* buffer, size_t length, int timeoutMs)
{
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        pollfd entry{m_Handle, POLLIN, 0};
        // The time-out starts anew on each pass, so it bounds the wait for the next piece of data.
        if (poll(&entry, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t got = recv(m_Handle, bytes, length, 0);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool PeerSocket::SeesClose(int timeoutMs)
{
    char scratch[256];
    for (;;) {
        pollfd entry{m_Handle, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0) {
            return false;
        }
        // Data that arrives before the close is read and thrown away, so this must not be called
        // while a test still needs those bytes.
        const ssize_t got = recv(m_Handle, scratch, sizeof scratch, 0);
        if (got <= 0) {
            return true;
        }
    }
}

LoopbackListener::LoopbackListener(int backlog) : m_Socket(NewSocket())
{
    // m_Socket already owns the handle here, so it is closed even when binding or listening
    // throws.
    m_Port = BindLoopback(m_Socket.Handle());
    if (listen(m_Socket.Handle(), backlog) != 0) {
        throw std::runtime_error("listen");
    }
}

PeerSocket LoopbackListener::Accept(int timeoutMs)
{
    return AcceptWithin(m_Socket.Handle(), timeoutMs);
}

bool LoopbackListener::FillBacklog()
{
    for (int i = 0; i < 64; ++i) {
        PeerSocket filler(NewSocket());
        fcntl(filler.Handle(), F_SETFL, O_NONBLOCK);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_Port);
        address.sin_addr.s_addr = htonl(Loopback);
        // The result is not looked at, because a non-blocking connect normally reports that it is
        // in progress; the poll below tells whether it completed within 300 ms.
        connect(filler.Handle(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd entry{filler.Handle(), POLLOUT, 0};
        const bool completed = poll(&entry, 1, 300) > 0;
        // Stored before the return, the pending one included: closing a filler would free its
        // place in the queue and let later connects complete.
        m_Fillers.push_back(std::move(filler));
        if (!completed) {
            return true;
        }
    }
    return false;
}

RefusingPort::RefusingPort() : m_Socket(NewSocket())
{
    m_Port = BindLoopback(m_Socket.Handle());
}

bool RefusingPort::Listen()
{
    return listen(m_Socket.Handle(), 16) == 0;
}

PeerSocket RefusingPort::Accept(int timeoutMs)
{
    return AcceptWithin(m_Socket.Handle(), timeoutMs);
}

bool EchoAllowed()
{
    // One permitted socket type is enough; the probe is closed at once and sends nothing.
    for (const int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int probe = socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (probe >= 0) {
            close(probe);
            return true;
        }
    }
    return false;
}

} // namespace Halyard::Test
