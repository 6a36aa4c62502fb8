// Blocking TCP stream socket: connect, listen, accept, send and receive whole blocks.
#pragma once

#include <protocols/Socket.h>

#include <memory>
#include <string>

namespace kc::Protocol {

class KC_PROTOCOLS_EXPORT TcpStreamSocket : public ::Socket
{
public:
    TcpStreamSocket();
    ~TcpStreamSocket() override;

    // Connects to a host-order IPv4 address and port, waiting as long as the system tries.
    // Interrupt from another thread ends the wait.
    bool Connect(unsigned int address, unsigned short port);
    bool Listen();
    // Waits for a connection; the new socket belongs to the caller. Null on failure (last
    // error set) or when the object cannot be made ("Fatal").
    std::unique_ptr<TcpStreamSocket> Accept(std::string& peerAddress, unsigned short& peerPort);
    // Sends every byte, waiting up to the send time-out for room each time; any shortfall is a
    // failure ("Connection timeout" or the error of the send), never success.
    bool Send(const void* data, unsigned int length);
    // timeout in ms, 0 uses the receive time-out. With received: one receive of up to length
    // bytes, the count stored (0 when the peer closed, with "Connection closed"), true. Without
    // it: true only once exactly length bytes have arrived; a peer that closes or stops sending
    // first fails with "Connection closed" or "Connection timeout".
    bool Recv(void* buffer, unsigned int length, unsigned int* received, unsigned int timeout);
    // 1 when the last error is "Connection timeout", else 0.
    unsigned int GetLastErrorCode() const;

private:
    TcpStreamSocket(int acceptedHandle, int acceptError);

    // Waits until the handle is ready for events within timeoutUs (0 = no limit). 1 ready,
    // 0 time-out, -1 failed wait (errno set).
    int WaitFor(short events, uint64_t timeoutUs) const;
};

} // namespace kc::Protocol
