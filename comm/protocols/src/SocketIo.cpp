#include "SocketIo.h"

#include <platform/Clock.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kc::Protocol::detail {

namespace {

int PollMs(int64_t remainingUs)
{
    // Rounded up, so a wait never ends before its time.
    const int64_t ms = (remainingUs + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

} // namespace

// poll measures real time, so the waits do too, whatever clock a test installs.
int64_t MonotonicUs()
{
    return Platform::SystemClock().MonotonicNs() / 1000;
}

int WaitForEvents(int handle, short events, int64_t timeoutUs, short& revents)
{
    revents = 0;
    const int64_t deadline = timeoutUs < 0 ? 0 : MonotonicUs() + timeoutUs;
    for (;;) {
        pollfd entry{handle, events, 0};
        int waitMs = -1;
        if (timeoutUs >= 0) {
            const int64_t remaining = deadline - MonotonicUs();
            waitMs = PollMs(remaining > 0 ? remaining : 0);
        }
        const int result = poll(&entry, 1, waitMs);
        if (result > 0) {
            revents = entry.revents;
            return 1;
        }
        if (result == 0) {
            if (timeoutUs >= 0 && MonotonicUs() < deadline) {
                continue;
            }
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

int CreateTcpSocket()
{
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0) {
        return -1;
    }
    const int one = 1;
    if (setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
        const int error = errno;
        close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

bool SetNonBlocking(int handle, bool on)
{
    const int flags = fcntl(handle, F_GETFL);
    if (flags < 0) {
        return false;
    }
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return wanted == flags || fcntl(handle, F_SETFL, wanted) == 0;
}

ssize_t SendSome(int handle, const void* data, size_t length, int flags)
{
    for (;;) {
        const ssize_t sent = send(handle, data, length, MSG_NOSIGNAL | flags);
        if (sent >= 0 || errno != EINTR) {
            return sent;
        }
    }
}

ssize_t RecvSome(int handle, void* buffer, size_t length, int flags)
{
    for (;;) {
        const ssize_t got = recv(handle, buffer, length, flags);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

void ShutdownBoth(int handle)
{
    const int error = errno;
    shutdown(handle, SHUT_RDWR);
    errno = error;
}

void CloseQuietly(int handle)
{
    const int error = errno;
    close(handle);
    errno = error;
}

int PendingError(int handle)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

int ConnectOutcome(int handle)
{
    const int error = PendingError(handle);
    if (error != 0) {
        return error;
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        return errno;
    }
    return 0;
}

} // namespace kc::Protocol::detail
