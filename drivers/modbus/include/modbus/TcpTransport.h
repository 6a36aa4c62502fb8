// Modbus TCP over a client socket: connects within a deadline and reassembles MBAP answers.
#pragma once

#include <modbus/Framing.h>
#include <modbus/TransportAbs.h>

#include <platform/CriticalSection.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kc::Protocol::Socket {
class ClientSocketImpl;
}

namespace kc::Driver::Modbus {

// An answer is read as its 7-byte MBAP header and then the rest of the length it gives, within
// the receive time-out. Each receive takes what has arrived, up to a buffer's worth, so that an
// answer that arrives whole costs one receive; bytes beyond the answer wait for the next read
// of the same request, and a new request drops them with the input still waiting. A frame of
// another transaction (a late answer) is dropped and the wait goes on. A malformed header closes
// the socket and leaves what was read to the client's checks; a time-out, a closed or failed
// connection closes the socket and is reported as such, so the next request connects anew.
class TcpTransport final : public TransportAbs
{
public:
    static constexpr uint32_t ConnectDeadlineMs = 5000;
    static constexpr uint32_t ReceiveTimeoutMs = 2000;
    static constexpr uint32_t FirstRetryPauseMs = 100;
    static constexpr uint32_t LastRetryPauseMs = 250;
    // The longest single wait for an answer between two looks at the stop.
    static constexpr uint32_t ReceiveSliceMs = 20;

    TcpTransport(std::string address, uint16_t port, bool addressOffset, bool twisted,
                 bool deviceCheck, std::string deviceKey = {});
    ~TcpTransport() override;

    // Attempts until connected or the deadline has passed, pausing between attempts; the last
    // attempt's error is returned.
    int Connect() override;
    int ConnectOnce() override;
    void Close() override;
    int Request(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t& byteCount,
                bool isRead) override;
    int RequestSized(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                     int32_t answerSize, int32_t& received, bool isRead) override;
    bool IsConnected() const override;
    // A stop interrupts a connect under way; the waits for an answer look at it every slice.
    void SetStopSignal(std::shared_ptr<StopSignal> stop) override;
    bool IsTcp() const override { return true; }
    bool IsAscii() const override { return false; }
    bool NeedsDeviceCheck() const override { return m_DeviceCheck; }
    const std::string& DeviceKey() const override { return m_DeviceKey; }

    const std::string& Address() const { return m_Address; }
    uint16_t Port() const { return m_Port; }

private:
    int ConnectError(int code);
    int Exchange(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t capacity,
                 int32_t& received);
    // 0 when count bytes arrived before the deadline; otherwise the socket is closed and the
    // error of the receive is returned.
    int ReceiveExactly(uint8_t* buffer, int32_t count, uint32_t start);
    // Receives once into the buffer's free room; the error as ReceiveExactly.
    int ReceiveSome(uint32_t start);

    // Received and not yet taken: m_Buffered[m_Taken .. m_Filled).
    std::array<uint8_t, 2 * AnswerImageSize> m_Buffered{};
    int32_t m_Taken = 0;
    int32_t m_Filled = 0;

    const std::string m_Address;
    const uint16_t m_Port;
    mutable Platform::CriticalSection m_SocketLock;
    std::unique_ptr<kc::Protocol::Socket::ClientSocketImpl> m_Socket;
    bool m_Connected = false;
    std::optional<StopSignal::Handle> m_Interrupt;
    const bool m_DeviceCheck;
    const std::string m_DeviceKey;
};

} // namespace kc::Driver::Modbus
