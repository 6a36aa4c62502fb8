// Test peers on 127.0.0.1 made straight from BSD sockets, apart from the code under test: a
// listener on a free port, an accepted connection, a port that refuses, a listener that never
// completes a connect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

constexpr uint32_t Loopback = 0x7F000001;

// A socket handle closed with the object.
class PeerSocket
{
public:
    explicit PeerSocket(int handle = -1) : m_Handle(handle) {}
    ~PeerSocket();
    PeerSocket(PeerSocket&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = -1; }
    PeerSocket& operator=(PeerSocket&& other) noexcept;
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    int Handle() const { return m_Handle; }
    explicit operator bool() const { return m_Handle >= 0; }
    void Close();
    // Closes with a reset instead of an orderly end.
    void Reset();

    // Sends every byte; false on failure.
    bool SendAll(const void* data, size_t length);
    bool SendText(const std::string& text) { return SendAll(text.data(), text.size()); }
    // Receives exactly length bytes within timeoutMs; false on time-out, close or failure.
    bool ReceiveExact(void* buffer, size_t length, int timeoutMs);
    // Whether the other side has closed (a read gives 0 or an error) within timeoutMs.
    bool SeesClose(int timeoutMs);

private:
    int m_Handle;
};

// Listening on 127.0.0.1, a port the system chose.
class LoopbackListener
{
public:
    // backlog 0 with FillBacklog makes a listener that never completes a connect.
    explicit LoopbackListener(int backlog = 16);

    uint16_t Port() const { return m_Port; }
    // Accepts one connection within timeoutMs; an empty socket on time-out.
    PeerSocket Accept(int timeoutMs = 5000);
    // Connects non-blocking until one attempt stays pending, so later SYNs go unanswered.
    // False when the system completes every attempt.
    bool FillBacklog();

private:
    PeerSocket m_Socket;
    uint16_t m_Port = 0;
    std::vector<PeerSocket> m_Fillers;
};

// A port on 127.0.0.1 that is bound but not listening, so connects to it are refused; Listen
// turns it into a listener on the same port.
class RefusingPort
{
public:
    RefusingPort();
    uint16_t Port() const { return m_Port; }
    bool Listen();
    PeerSocket Accept(int timeoutMs = 5000);

private:
    PeerSocket m_Socket;
    uint16_t m_Port = 0;
};

// Whether this process may send ICMP echo requests at all: over a datagram socket (its group in
// net.ipv4.ping_group_range) or a raw one (root, CAP_NET_RAW). Where neither is allowed, no echo
// is ever answered; that is the machine, not a missing package.
bool EchoAllowed();

} // namespace Halyard::Test
