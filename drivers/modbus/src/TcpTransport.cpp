#include "modbus/TcpTransport.h"

#include "modbus/ErrorIds.h"
#include "modbus/Framing.h"

#include <core/scheduler/Timers.h>
#include <platform/Clock.h>

#include <protocols/ClientSocketImpl.h>
#include <protocols/Endpoint.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace kc::Driver::Modbus {

namespace {

using kc::Protocol::Socket::ClientSocketImpl;

constexpr int32_t MbapAndUnit = 7;

unsigned Get16(const uint8_t* at)
{
    return (unsigned(at[0]) << 8) | at[1];
}

} // namespace

TcpTransport::TcpTransport(std::string address, uint16_t port, bool addressOffset, bool twisted,
                           bool deviceCheck, std::string deviceKey)
    : TransportAbs(addressOffset, twisted), m_Address(std::move(address)), m_Port(port),
      m_Socket(std::make_unique<ClientSocketImpl>()), m_DeviceCheck(deviceCheck),
      m_DeviceKey(std::move(deviceKey))
{
    m_Socket->SetConnectTimeout(ConnectDeadlineMs);
}

TcpTransport::~TcpTransport()
{
    if (m_Interrupt) {
        Stop()->RemoveInterrupt(*m_Interrupt);
    }
    std::lock_guard guard(m_SocketLock);
    m_Socket->Close();
    m_Socket.reset();
}

void TcpTransport::SetStopSignal(std::shared_ptr<StopSignal> stop)
{
    if (m_Interrupt) {
        Stop()->RemoveInterrupt(*m_Interrupt);
        m_Interrupt.reset();
    }
    TransportAbs::SetStopSignal(std::move(stop));
    if (Stop()) {
        kc::Protocol::Socket::ClientSocketImpl* socket = m_Socket.get();
        m_Interrupt = Stop()->AddInterrupt([socket] { socket->Interrupt(); });
    }
}

bool TcpTransport::IsConnected() const
{
    return m_Connected && m_Socket->IsIOReady();
}

void TcpTransport::Close()
{
    m_Connected = false;
    m_Socket->Close();
}

int TcpTransport::Connect()
{
    if (IsConnected()) {
        return 0;
    }
    kc::Core::Timeout deadline(ConnectDeadlineMs);
    deadline.Start();
    uint32_t pause = FirstRetryPauseMs;
    for (;;) {
        if (IsStopped()) {
            return Raise<E_SOCKET_CANNOT_CONNECT_NO_REASON>(m_Address, m_Port);
        }
        if (!m_Socket->IsIOReady()) {
            const int code = m_Socket->Connect(kc::Protocol::Socket::Endpoint(m_Address, m_Port));
            if (code != kc::Protocol::Socket::Connected && !m_Socket->IsIOReady()) {
                const uint32_t remaining = deadline.Remaining();
                if (remaining == 0) {
                    return ConnectError(code);
                }
                if (!Pause(std::min(pause, remaining))) {
                    return ConnectError(code);
                }
                pause = std::min(pause + 50, LastRetryPauseMs);
                continue;
            }
        }
        m_Connected = true;
        if (IsConnected()) {
            return 0;
        }
        if (deadline.Remaining() == 0) {
            return Raise<E_SOCKET_CANNOT_CONNECT_NO_REASON>(m_Address, m_Port);
        }
        Pause(10);
    }
}

int TcpTransport::ConnectOnce()
{
    if (IsConnected()) {
        return 0;
    }
    if (IsStopped()) {
        return Raise<E_SOCKET_CANNOT_CONNECT_NO_REASON>(m_Address, m_Port);
    }
    if (!m_Socket->IsIOReady()) {
        const int code = m_Socket->Connect(kc::Protocol::Socket::Endpoint(m_Address, m_Port));
        if (code != kc::Protocol::Socket::Connected && !m_Socket->IsIOReady()) {
            return ConnectError(code);
        }
    }
    m_Connected = true;
    return IsConnected() ? 0 : Raise<E_SOCKET_CANNOT_CONNECT_NO_REASON>(m_Address, m_Port);
}

int TcpTransport::ConnectError(int code)
{
    using namespace kc::Protocol::Socket;
    if (code == Timeout) {
        return Raise<E_SOCKET_CONNECTION_TIMEOUT>(m_Address, m_Port);
    }
    if (code == HostUnreachable) {
        return Raise<E_SOCKET_CONNECTION_TIMEOUT_HOST_NOT_REACHABLE>(m_Address, m_Port);
    }
    std::string reason =
        m_Socket->GetConnectError(static_cast<kc::Protocol::Socket::ConnectError>(code));
    if (m_Socket->IsHostReachable() == 1) {
        reason += (reason.empty() ? "" : ", also ") + std::string("host not reachable");
    }
    if (reason.empty()) {
        return Raise<E_SOCKET_CANNOT_CONNECT_NO_REASON>(m_Address, m_Port);
    }
    return Raise<E_SOCKET_CANNOT_CONNECT>(m_Address, m_Port, reason);
}

int TcpTransport::Request(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                          int32_t& byteCount, bool)
{
    int32_t received = 0;
    const int error = Exchange(request, requestLength, answer, AnswerImageSize, received);
    byteCount = received;
    return error;
}

int TcpTransport::RequestSized(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                               int32_t answerSize, int32_t& received, bool)
{
    return Exchange(request, requestLength, answer, answerSize, received);
}

int TcpTransport::Exchange(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                           int32_t capacity, int32_t& received)
{
    received = 0;
    if (!IsConnected() || IsStopped()) {
        return Raise<E_NOT_CONNECTED>();
    }
    // What is still waiting belongs to an earlier request.
    m_Socket->DiscardInput();
    m_Taken = 0;
    m_Filled = 0;
    if (m_Socket->Send(request, static_cast<unsigned>(requestLength)) != 0) {
        Close();
        return Raise<E_SEND>();
    }
    const uint32_t start = Platform::Clock().TickMs();
    std::array<uint8_t, AnswerImageSize> header{};
    for (;;) {
        if (const int error = ReceiveExactly(header.data(), MbapAndUnit, start); error != 0) {
            return error;
        }
        const unsigned length = Get16(&header[4]);
        const bool sameTransaction = header[0] == request[0] && header[1] == request[1];
        const bool wellFormed =
            Get16(&header[2]) == 0 && length >= 2 && length + 6 <= AnswerImageSize;
        if (sameTransaction || !wellFormed) {
            const int32_t room = std::max<int32_t>(0, capacity - MbapAndUnit);
            // A malformed header is handed on as it is: the client's checks name the fault.
            const int32_t rest =
                wellFormed ? std::min<int32_t>(room, static_cast<int32_t>(length) - 1) : 0;
            std::copy(header.begin(), header.begin() + std::min(capacity, MbapAndUnit), answer);
            received = std::min(capacity, MbapAndUnit);
            if (rest > 0) {
                if (const int error = ReceiveExactly(answer + MbapAndUnit, rest, start);
                    error != 0) {
                    return error;
                }
                received += rest;
            }
            if (!wellFormed || rest < static_cast<int32_t>(length) - 1) {
                Close();
            }
            return 0;
        }
        // A late answer to an earlier request: read it to its end and drop it.
        std::array<uint8_t, AnswerImageSize> dropped{};
        if (const int error =
                ReceiveExactly(dropped.data(), static_cast<int32_t>(length) - 1, start);
            error != 0) {
            return error;
        }
    }
}

int TcpTransport::ReceiveExactly(uint8_t* buffer, int32_t count, uint32_t start)
{
    int32_t done = 0;
    while (done < count) {
        if (m_Taken == m_Filled) {
            if (const int error = ReceiveSome(start); error != 0) {
                return error;
            }
        }
        const int32_t step = std::min(count - done, m_Filled - m_Taken);
        std::copy(m_Buffered.begin() + m_Taken, m_Buffered.begin() + m_Taken + step, buffer + done);
        m_Taken += step;
        done += step;
    }
    return 0;
}

int TcpTransport::ReceiveSome(uint32_t start)
{
    m_Taken = 0;
    m_Filled = 0;
    int result = 1;
    // In slices, so that a stop is seen while a silent peer keeps the answer back. A slice that
    // ends without data marks the socket disconnected; the wait goes on on the same connection.
    for (;;) {
        const uint32_t elapsed = Platform::Clock().TickMs() - start;
        if (elapsed >= ReceiveTimeoutMs || IsStopped()) {
            break;
        }
        m_Socket->SetRecvTimeout(std::min(ReceiveTimeoutMs - elapsed, ReceiveSliceMs));
        unsigned got = 0;
        result = m_Socket->Recv(m_Buffered.data(), static_cast<unsigned>(m_Buffered.size()), &got);
        if (result == 0) {
            m_Socket->SetConnected();
            m_Filled = static_cast<int32_t>(got);
            return 0;
        }
        if (result != 1) {
            break;
        }
    }
    Close();
    if (result == 1) {
        return Raise<E_RECEIVE_TIMEOUT>();
    }
    return result == 2 ? Raise<E_RECEIVE_CLOSED>() : Raise<E_RECEIVE>();
}

} // namespace kc::Driver::Modbus
