// The plain blocking socket: handle, bind, time-outs and the last error as a static text.
#pragma once

#include <protocols/export.h>

#include <atomic>
#include <cstdint>

// Errors are reported the C way: an operation returns false and leaves a static text that
// GetLastError gives until the next failure. One thread uses a socket at a time; Interrupt is
// the one call meant for another thread.
class KC_PROTOCOLS_EXPORT Socket
{
public:
    static constexpr int InvalidSocket = -1;

    // The library's own texts; every other text is a WinSock text.
    static const char* const TextTimeout; // "Connection timeout"
    static const char* const TextClosed;  // "Connection closed"
    static const char* const TextFatal;   // "Fatal"

    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    explicit operator bool() const { return m_Handle.load() != InvalidSocket; }
    bool operator!() const { return m_Handle.load() == InvalidSocket; }

    const char* GetLastError() const { return m_LastError.load(); }

    // Shuts both directions down (a never-connected socket is fine) and closes the handle.
    // True when there was no handle.
    bool Close();
    // Binds to a host-order IPv4 address and port; port 0 lets the system choose, and the chosen
    // port is then kept as the bound port.
    bool Bind(unsigned short port, unsigned int address);
    // The bound port; read from the system (and kept) while it is 0. 0 on failure.
    unsigned short PortBoundTo();
    // The local address in host byte order; 0 on failure.
    unsigned int IpAddressBoundTo();
    // Time-outs for the waits of Send and Recv; 0 waits without limit. False without a socket.
    bool SetSendTimeout(unsigned int milliseconds);
    bool SetRecvTimeout(unsigned int milliseconds);

    // From any thread: shuts both directions down so that a Connect, Recv or Accept blocked on
    // another thread returns. The handle itself stays until its owner closes it, so that no
    // other thread can ever be left holding a handle number the system has given out again.
    void Interrupt();

protected:
    Socket(int family, int type, int protocol);
    // Takes over a handle from accept; an invalid one records the error of the accept.
    Socket(int acceptedHandle, int acceptError);

    int Handle() const { return m_Handle.load(); }
    bool IsInterrupted() const { return m_Interrupted.load(); }
    void SetLastError(const char* text) { m_LastError = text; }
    // The WinSock text for an errno value.
    void SetSystemError(int error);

    uint64_t m_RecvTimeoutUs = 0;
    uint64_t m_SendTimeoutUs = 0;

private:
    unsigned short m_BoundPort = 0;
    std::atomic<int> m_Handle{InvalidSocket};
    std::atomic<bool> m_Interrupted{false};
    // Atomic because IpAddressBoundTo may be asked from another thread.
    std::atomic<const char*> m_LastError;
};
