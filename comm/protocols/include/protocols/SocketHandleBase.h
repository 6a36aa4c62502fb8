// Root of the client sockets: the handle and the lock that guards it.
#pragma once

#include <protocols/export.h>

#include <platform/CriticalSection.h>

#include <vector>

namespace kc::Protocol::Socket {

class KC_PROTOCOLS_EXPORT SocketHandleBase
{
public:
    static constexpr int InvalidSocket = -1;

    // Shuts down and closes the socket.
    virtual ~SocketHandleBase();
    SocketHandleBase(const SocketHandleBase&) = delete;
    SocketHandleBase& operator=(const SocketHandleBase&) = delete;

protected:
    SocketHandleBase() = default;

    // The following take the lock themselves.
    int GetHandle() const;
    bool HasHandle() const;
    // Closes an open socket, then creates a TCP socket (IPv4, TCP_NODELAY). 0, or the errno of
    // the failure.
    int CreateHandle();
    // Shuts down and closes the socket; false when none was open. While a connect step still
    // uses the handle it is only shut down (which ends the step's wait) and closed when the
    // step gives it back, so the step never works on a handle number given out again.
    bool CloseHandle();
    // Shuts both directions down, leaving the handle open.
    void InterruptHandle();

    // The handle for a step that runs without the lock (a connect). Every AcquireHandle is
    // paired with a ReleaseHandle, which returns false when the handle was closed meanwhile.
    struct Lease
    {
        int m_Handle = InvalidSocket;
        unsigned long m_Interrupts = 0;
    };
    Lease AcquireHandle();
    // Whether the handle was interrupted or closed since it was acquired. A step asks once its
    // connect is under way, so that an interrupt that came before the connect is not lost.
    bool WasInterrupted(const Lease& lease) const;
    bool ReleaseHandle(const Lease& lease);

    mutable Platform::CriticalSection m_SocketLock;
    int m_Handle = InvalidSocket;

private:
    int m_Leases = 0;
    unsigned long m_Interrupts = 0;
    std::vector<int> m_Retired;
};

} // namespace kc::Protocol::Socket
