// Client socket base: connected flag, the three time-outs, and send and receive with
// WinSock-style result codes.
#pragma once

#include <protocols/ConnectError.h>
#include <protocols/SocketHandleBase.h>

#include <atomic>
#include <cstdint>

namespace kc::Protocol::Socket {

class Endpoint;

// The error of the last connect attempt: the WinSock number (0 when none) and the errno it came
// from, for the system's text.
struct KC_PROTOCOLS_EXPORT SystemErrorRecord
{
    std::atomic<int> m_WinSock{0};
    std::atomic<int> m_Errno{0};

    void Record(int error);
    void Clear();
};

// Any thread may call any operation. Send, Recv and DiscardInput hold the socket lock during
// their wait, so a Close on another thread waits at most the send or receive time-out.
// Results of Send and Recv: 0 success, 1 time-out, 2 peer closed or connection reset, -1 any
// other error or an empty range. Every failure clears the connected flag; the socket stays open.
class KC_PROTOCOLS_EXPORT IOSocketImplBase : public SocketHandleBase
{
public:
    static constexpr uint64_t DefaultSendTimeoutUs = 1'000'000;
    static constexpr uint64_t DefaultRecvTimeoutUs = 2'000'000;
    static constexpr uint64_t DefaultConnectTimeoutUs = 5'000'000;

    ~IOSocketImplBase() override;

    // Sends every byte; each wait for room lasts at most the send time-out. A send that stops
    // short is a failure.
    virtual int Send(const void* data, unsigned length);
    virtual int Send(const unsigned char* begin, const unsigned char* end);
    // Waits up to the receive time-out, then receives once what is there (up to length bytes);
    // the count goes to received.
    virtual int Recv(void* buffer, unsigned length);
    virtual int Recv(void* buffer, unsigned length, unsigned* received);
    virtual int Recv(unsigned char* begin, unsigned char* end);
    // Reads and drops whatever is waiting, without waiting.
    virtual void DiscardInput();
    // A socket is open and connected.
    virtual bool IsIOReady() const;
    virtual void SetConnected();
    virtual void SetDisconnected();
    virtual void SetSendTimeout(unsigned milliseconds);
    virtual void SetRecvTimeout(unsigned milliseconds);
    virtual void SetConnectTimeout(unsigned milliseconds);
    // The time-outs in microseconds.
    virtual uint64_t GetSendTimeout() const;
    virtual uint64_t GetRecvTimeout() const;
    virtual uint64_t GetConnectTimeout() const;

protected:
    IOSocketImplBase() = default;

    // The connect step shared by the client sockets: optional bind to the start point, then a
    // non-blocking connect that waits up to the connect time-out. Takes the handle for the step
    // without holding the socket lock, so Close on another thread ends the wait. When abort is
    // given and set at the moment the handle is taken, the step does not start and fails as on
    // a closed socket.
    ConnectError RunConnectStep(const Endpoint& remote, const Endpoint& startpoint,
                                SystemErrorRecord& lastError,
                                const std::atomic<bool>* abort = nullptr);

private:
    int HandleIoError(int error);

    std::atomic<bool> m_Connected{false};
    std::atomic<uint64_t> m_SendTimeoutUs{DefaultSendTimeoutUs};
    std::atomic<uint64_t> m_RecvTimeoutUs{DefaultRecvTimeoutUs};
    std::atomic<uint64_t> m_ConnectTimeoutUs{DefaultConnectTimeoutUs};
};

} // namespace kc::Protocol::Socket
