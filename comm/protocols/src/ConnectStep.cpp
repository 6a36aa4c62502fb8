// The connect step shared by both client sockets.
#include "protocols/IOSocketImplBase.h"

#include "EchoService.h"
#include "SocketIo.h"

#include <protocols/Endpoint.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

namespace kc::Protocol::Socket {

namespace {

ConnectError Step(int handle, const Endpoint& remote, const Endpoint& startpoint,
                  uint64_t timeoutUs, SystemErrorRecord& lastError,
                  const std::function<bool()>& interrupted)
{
    if (startpoint.IsValid()) {
        const sockaddr_in local = startpoint;
        if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            return BindFailed;
        }
    }
    lastError.Clear();
    if (!detail::SetNonBlocking(handle, true)) {
        lastError.Record(errno);
        detail::SetNonBlocking(handle, false);
        return NonBlockingFailed;
    }
    const sockaddr_in address = remote;
    ConnectError code = Connected;
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            // A shutdown before connect does not stop it; one now ends the wait at once.
            if (interrupted()) {
                detail::ShutdownBoth(handle);
            }
            short revents = 0;
            const int ready =
                detail::WaitForEvents(handle, POLLOUT, static_cast<int64_t>(timeoutUs), revents);
            if (ready == 0) {
                code = detail::ReachabilityTest(remote.GetIPv4Address()) == 1 ? HostUnreachable
                                                                              : Timeout;
            } else if (ready < 0) {
                lastError.Record(errno);
                code = SelectError;
            } else if ((revents & POLLNVAL) != 0) {
                lastError.Record(EBADF);
                code = SelectError;
            } else if (const int outcome = detail::ConnectOutcome(handle); outcome != 0) {
                lastError.Record(outcome);
                code = SelectError;
            } else if ((revents & POLLOUT) == 0) {
                code = WaitEndedUnready;
            }
        } else if (error == ECONNREFUSED) {
            // Refused at once on loopback; the same answer as a refusal seen by the wait.
            lastError.Record(error);
            code = SelectError;
        } else if (error != EISCONN) {
            lastError.Record(error);
            code = ConnectFailed;
        }
    }
    detail::SetNonBlocking(handle, false);
    return code;
}

} // namespace

ConnectError IOSocketImplBase::RunConnectStep(const Endpoint& remote, const Endpoint& startpoint,
                                              SystemErrorRecord& lastError,
                                              const std::atomic<bool>* abort)
{
    Lease lease;
    {
        std::lock_guard<Platform::CriticalSection> lock(m_SocketLock);
        if (abort != nullptr && abort->load()) {
            lastError.Record(ENOTSOCK);
            return SelectError;
        }
        lease = AcquireHandle();
    }
    ConnectError code = Step(lease.m_Handle, remote, startpoint, GetConnectTimeout(), lastError,
                             [this, &lease] { return WasInterrupted(lease); });
    if (!ReleaseHandle(lease) && code == Connected) {
        // Closed on another thread while the step ran.
        lastError.Record(ENOTSOCK);
        code = SelectError;
    }
    return code;
}

} // namespace kc::Protocol::Socket
