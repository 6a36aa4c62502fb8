#include "protocols/IOSocketImplBase.h"

#include "SocketIo.h"

#include <protocols/WinSockError.h>

#include <logger/Logger.h>

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

namespace kc::Protocol::Socket {

using Lock = std::lock_guard<Platform::CriticalSection>;

namespace {

constexpr size_t DiscardChunk = 512;

} // namespace

void SystemErrorRecord::Record(int error)
{
    m_Errno = error;
    m_WinSock = WinSockErrorFromErrno(error);
}

void SystemErrorRecord::Clear()
{
    m_Errno = 0;
    m_WinSock = 0;
}

IOSocketImplBase::~IOSocketImplBase() = default;

int IOSocketImplBase::HandleIoError(int error)
{
    SetDisconnected();
    const int code = WinSockErrorFromErrno(error);
    KC_LOG(kc::Logger::Log::Debug1, "Comm")
        << "IOSocketImplBase: Socket error: " << static_cast<unsigned>(code) << "\n";
    return code == WinSock::ConnectionReset ? 2 : -1;
}

int IOSocketImplBase::Send(const void* data, unsigned length)
{
    Lock lock(m_SocketLock);
    if (m_Handle == InvalidSocket) {
        return HandleIoError(ENOTSOCK);
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned sent = 0;
    while (sent < length) {
        // Only what fits now; a request usually fits at once, so the wait comes only when the
        // send buffer is full, and it bounds every stretch without room.
        const ssize_t result =
            detail::SendSome(m_Handle, bytes + sent, length - sent, MSG_DONTWAIT);
        if (result > 0) {
            sent += static_cast<unsigned>(result);
            continue;
        }
        if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return HandleIoError(errno);
        }
        short revents = 0;
        const int ready = detail::WaitForEvents(m_Handle, POLLOUT,
                                                static_cast<int64_t>(GetSendTimeout()), revents);
        if (ready < 0) {
            return HandleIoError(errno);
        }
        if (ready == 0) {
            SetDisconnected();
            return 1;
        }
        if ((revents & POLLNVAL) != 0) {
            return HandleIoError(EBADF);
        }
    }
    return 0;
}

int IOSocketImplBase::Send(const unsigned char* begin, const unsigned char* end)
{
    if (end <= begin) {
        return -1;
    }
    return Send(static_cast<const void*>(begin), static_cast<unsigned>(end - begin));
}

int IOSocketImplBase::Recv(void* buffer, unsigned length)
{
    unsigned received = 0;
    return Recv(buffer, length, &received);
}

int IOSocketImplBase::Recv(void* buffer, unsigned length, unsigned* received)
{
    Lock lock(m_SocketLock);
    if (received != nullptr) {
        *received = 0;
    }
    if (m_Handle == InvalidSocket) {
        return HandleIoError(ENOTSOCK);
    }
    short revents = 0;
    const int ready =
        detail::WaitForEvents(m_Handle, POLLIN, static_cast<int64_t>(GetRecvTimeout()), revents);
    if (ready < 0) {
        return HandleIoError(errno);
    }
    if (ready == 0) {
        SetDisconnected();
        return 1;
    }
    if ((revents & POLLNVAL) != 0) {
        return HandleIoError(EBADF);
    }
    const ssize_t result = detail::RecvSome(m_Handle, buffer, length, MSG_DONTWAIT);
    if (result < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            SetDisconnected();
            return 1;
        }
        return HandleIoError(errno);
    }
    if (received != nullptr) {
        *received = static_cast<unsigned>(result);
    }
    if (result == 0) {
        SetDisconnected();
        return 2;
    }
    return 0;
}

int IOSocketImplBase::Recv(unsigned char* begin, unsigned char* end)
{
    if (end <= begin) {
        return -1;
    }
    return Recv(static_cast<void*>(begin), static_cast<unsigned>(end - begin));
}

void IOSocketImplBase::DiscardInput()
{
    Lock lock(m_SocketLock);
    if (m_Handle == InvalidSocket) {
        SetDisconnected();
        return;
    }
    unsigned char scratch[DiscardChunk];
    for (;;) {
        short revents = 0;
        const int ready = detail::WaitForEvents(m_Handle, POLLIN, 0, revents);
        if (ready < 0 || (ready == 1 && (revents & POLLNVAL) != 0)) {
            SetDisconnected();
            return;
        }
        if (ready == 0) {
            return;
        }
        const ssize_t result = detail::RecvSome(m_Handle, scratch, sizeof scratch, MSG_DONTWAIT);
        if (result < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                SetDisconnected();
            }
            return;
        }
        if (static_cast<size_t>(result) < sizeof scratch) {
            return;
        }
    }
}

bool IOSocketImplBase::IsIOReady() const
{
    return HasHandle() && m_Connected.load();
}

void IOSocketImplBase::SetConnected()
{
    m_Connected = true;
}

void IOSocketImplBase::SetDisconnected()
{
    m_Connected = false;
}

void IOSocketImplBase::SetSendTimeout(unsigned milliseconds)
{
    m_SendTimeoutUs = uint64_t(milliseconds) * 1000;
}

void IOSocketImplBase::SetRecvTimeout(unsigned milliseconds)
{
    m_RecvTimeoutUs = uint64_t(milliseconds) * 1000;
}

void IOSocketImplBase::SetConnectTimeout(unsigned milliseconds)
{
    m_ConnectTimeoutUs = uint64_t(milliseconds) * 1000;
}

uint64_t IOSocketImplBase::GetSendTimeout() const
{
    return m_SendTimeoutUs.load();
}

uint64_t IOSocketImplBase::GetRecvTimeout() const
{
    return m_RecvTimeoutUs.load();
}

uint64_t IOSocketImplBase::GetConnectTimeout() const
{
    return m_ConnectTimeoutUs.load();
}

} // namespace kc::Protocol::Socket
