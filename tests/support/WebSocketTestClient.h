// A small blocking HTTP and WebSocket client over TCP or TLS (OpenSSL) for the web server's
// tests: it sends frames exactly as asked (opcode, FIN, fragments, close codes) and reads each
// frame as it arrives, which a browser never lets a test do.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Halyard::Test {

// Connects to a port on the loopback address, adds TLS if asked, and speaks HTTP and WebSocket
// over it. The lowest read returns whatever chunk has arrived; the reads above it cut out the
// piece they need and keep the surplus in one buffer, so a frame that arrives together with the
// upgrade's response is not lost. The WebSocket client has to be opened before it sends or
// receives. Failures show as false, empty or absent results rather than exceptions.
struct TlsOptions
{
    // 0: the library's range.
    int minVersion = 0;
    // Both limits take OpenSSL's version constants, such as TLS1_2_VERSION; the same value in both
    // pins the connection to that version.
    int maxVersion = 0;
    // Lowered to offer old protocol versions at all.
    int securityLevel = -1;
};

// One connection to 127.0.0.1; TLS without certificate checks (the tests' own server).
class TestConnection
{
public:
    TestConnection() = default;
    ~TestConnection() { Close(); }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    // source: the local address to connect from (another loopback one such as 127.0.0.2 is
    // another client to the server); empty: the system's choice.
    bool Connect(std::uint16_t port, bool tls, const TlsOptions& options = {},
                 const std::string& source = {})
    {
        // The early returns below leave the descriptor and TLS objects in the members, where Close
        // or the destructor frees them.
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_Fd >= 0 && !source.empty()) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            // The local port stays 0, so the system picks a free one. inet_pton returns 1 only for
            // a well-formed address.
            if (::inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
                ::bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                return false;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_Fd < 0 ||
            ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return false;
        }
        // Without this, small writes could be held back to be merged, and a test that sends
        // fragments one by one would not control when they leave.
        const int one = 1;
        ::setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!tls) {
            return true;
        }
        m_Context = SSL_CTX_new(TLS_client_method());
        if (options.securityLevel >= 0) {
            SSL_CTX_set_security_level(m_Context, options.securityLevel);
        }
        if (options.minVersion != 0) {
            SSL_CTX_set_min_proto_version(m_Context, options.minVersion);
        }
        if (options.maxVersion != 0) {
            SSL_CTX_set_max_proto_version(m_Context, options.maxVersion);
        }
        // Level 0 alone is not enough for the oldest versions: the default cipher list can still
        // lack the ciphers they need.
        if (options.securityLevel == 0) {
            SSL_CTX_set_cipher_list(m_Context, "ALL:@SECLEVEL=0");
        }
        m_Ssl = SSL_new(m_Context);
        SSL_set_fd(m_Ssl, m_Fd);
        if (SSL_connect(m_Ssl) != 1) {
            // OpenSSL keeps its errors in a queue per thread; leftovers from this handshake could
            // be mistaken for errors of a later call.
            ERR_clear_error();
            return false;
        }
        return true;
    }

    // The protocol version negotiated, e.g. "TLSv1.3".
    std::string TlsVersion() const { return m_Ssl != nullptr ? SSL_get_version(m_Ssl) : ""; }

    bool Write(const std::string& bytes)
    {
        // One call may take only part of the bytes, so the rest is offered again until all are
        // gone. On a plain socket MSG_NOSIGNAL turns writing to a closed peer into an error result
        // instead of a SIGPIPE that would end the test program.
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int n =
                m_Ssl != nullptr
                    ? SSL_write(m_Ssl, bytes.data() + done, static_cast<int>(bytes.size() - done))
                    : static_cast<int>(
                          ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Up to `size` bytes; empty at the end of the stream or after the wait.
    std::string Read(std::size_t size, std::chrono::milliseconds wait)
    {
        // Bytes that OpenSSL has already decrypted are invisible to poll; waiting on the socket
        // then could time out with data at hand.
        if (m_Ssl == nullptr || SSL_pending(m_Ssl) == 0) {
            pollfd entry{m_Fd, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) {
                m_TimedOut = true;
                return {};
            }
        }
        std::string buffer(size, '\0');
        const int n = m_Ssl != nullptr ? SSL_read(m_Ssl, buffer.data(), static_cast<int>(size))
                                       : static_cast<int>(::recv(m_Fd, buffer.data(), size, 0));
        // Zero is an orderly end and a negative value an error; both set m_Ended. That is how
        // callers tell the end from a timeout, which also returns an empty string.
        if (n <= 0) {
            m_Ended = true;
            return {};
        }
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

    // Exactly `size` bytes, or nothing.
    std::optional<std::string> ReadExactly(std::size_t size, std::chrono::milliseconds wait)
    {
        std::string bytes;
        // One deadline covers the whole call, however many chunks arrive. A size of 0 skips the
        // loop and gives an empty string, not nullopt, which is what a frame without payload
        // needs.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (bytes.size() < size) {
            // The buffer is served first. For 10 bytes with 4 buffered, it takes the 4, reads a
            // chunk of, say, 50, takes 6 of those and leaves 44 for the next call.
            if (!m_Pending.empty()) {
                const std::size_t take = std::min(size - bytes.size(), m_Pending.size());
                bytes += m_Pending.substr(0, take);
                m_Pending.erase(0, take);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            std::string more = Read(65536, left);
            // The bytes gathered so far are dropped with the return, so after a timeout in
            // mid-piece the next read starts further on in the stream.
            if (more.empty()) {
                return std::nullopt;
            }
            m_Pending += more;
        }
        return bytes;
    }

    // Everything until the peer closes (or the wait ends).
    std::string ReadAll(std::chrono::milliseconds wait = std::chrono::seconds(20))
    {
        std::string all = m_Pending;
        m_Pending.clear();
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!m_Ended && std::chrono::steady_clock::now() < deadline) {
            // Short slices let the loop look at the deadline again. An empty slice is no reason to
            // stop; only m_Ended or the deadline is.
            all += Read(65536, std::chrono::milliseconds(100));
        }
        return all;
    }

    // The head of an HTTP response (up to the blank line); what follows stays for later reads.
    std::string ReadHead(std::chrono::milliseconds wait = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        // The whole buffer is searched each time because the blank line may be split across two
        // reads.
        while (m_Pending.find("\r\n\r\n") == std::string::npos && !m_Ended &&
               std::chrono::steady_clock::now() < deadline) {
            m_Pending += Read(65536, std::chrono::milliseconds(100));
        }
        const std::size_t end = m_Pending.find("\r\n\r\n");
        // No complete head came: whatever did arrive is returned, so the caller sees a partial or
        // empty text.
        if (end == std::string::npos) {
            std::string all = m_Pending;
            m_Pending.clear();
            return all;
        }
        // The four bytes of the terminator belong to the head: found at 120, it gives a head of
        // 124 bytes, and the buffer then begins with the first byte behind it.
        std::string head = m_Pending.substr(0, end + 4);
        m_Pending.erase(0, end + 4);
        return head;
    }

    bool Ended() const { return m_Ended; }

    void Close()
    {
        // No SSL_shutdown comes first, so the peer sees the TCP connection end without a TLS close
        // notice. Resetting each member allows repeated calls, such as a test's own Close followed
        // by the destructor's.
        if (m_Ssl != nullptr) {
            SSL_free(m_Ssl);
            m_Ssl = nullptr;
        }
        if (m_Context != nullptr) {
            SSL_CTX_free(m_Context);
            m_Context = nullptr;
        }
        if (m_Fd >= 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }

private:
    int m_Fd = -1;
    SSL_CTX* m_Context = nullptr;
    SSL* m_Ssl = nullptr;
    // Bytes received but not yet asked for; ReadExactly, ReadAll and ReadHead take from here
    // before they touch the socket.
    std::string m_Pending;
    bool m_Ended = false;
    bool m_TimedOut = false;
};

struct WsFrame
{
    int opcode = -1; // -1: none arrived
    bool fin = false;
    std::string payload;

    // The code of a close frame, 0 without one.
    int CloseCode() const
    {
        // The code is stored high byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. Without the
        // casts a signed char would make 0xE8 negative and spoil the upper bits.
        return opcode == 8 && payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) |
                                                        static_cast<unsigned char>(payload[1])
                                                  : 0;
    }
    std::string CloseReason() const { return payload.size() > 2 ? payload.substr(2) : ""; }
};

class WebSocketTestClient
{
public:
    // The upgrade's response head; "HTTP/1.1 101" when accepted. The Origin is that of a page
    // the server itself served, as a browser sends it, unless one is given ("": none at all).
    std::string Open(std::uint16_t port, bool tls, const std::string& path,
                     const std::string& protocol, const std::string& cookie = {},
                     const std::optional<std::string>& origin = std::nullopt)
    {
        // Host and the default Origin are built from the same text, so they agree with each other.
        const std::string authority = "127.0.0.1:" + std::to_string(port);
        const std::string sentOrigin =
            origin ? *origin : std::string(tls ? "https://" : "http://") + authority;
        if (!m_Connection.Connect(port, tls)) {
            return {};
        }
        // The key is the same for every connection, and the accept value in the response is not
        // compared with it; the caller judges the returned head.
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + authority +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                              "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: " +
                              protocol + "\r\n";
        if (!cookie.empty()) {
            request += "Cookie: " + cookie + "\r\n";
        }
        if (!sentOrigin.empty()) {
            request += "Origin: " + sentOrigin + "\r\n";
        }
        request += "\r\n";
        if (!m_Connection.Write(request)) {
            return {};
        }
        return m_Connection.ReadHead();
    }

    // Nothing is checked, so a test can send unknown opcodes, stray continuations or oversized
    // control frames.
    bool Send(int opcode, bool fin, const std::string& payload)
    {
        std::string frame;
        // The top bit is FIN and the low four are the opcode: a whole text message starts with
        // 0x81, its first fragment with 0x01 and a final continuation with 0x80.
        frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
        const std::size_t size = payload.size();
        // Up to 125 the length fits in the second byte; 126 and 127 there announce two or eight
        // length bytes, high byte first. A size of 300 becomes 126, 0x01, 0x2C. The 0x80 is the
        // mask bit, which the protocol demands of client frames.
        if (size < 126) {
            frame += static_cast<char>(0x80 | size);
        } else if (size < 65536) {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(size >> 8);
            frame += static_cast<char>(size & 0xFF);
        } else {
            frame += static_cast<char>(0x80 | 127);
            for (int i = 7; i >= 0; --i) {
                frame += static_cast<char>((static_cast<std::uint64_t>(size) >> (8 * i)) & 0xFF);
            }
        }
        const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(reinterpret_cast<const char*>(mask), 4);
        // XOR with the repeating four bytes is its own inverse, so the server recovers the payload
        // with the mask sent just before it.
        for (std::size_t i = 0; i < size; ++i) {
            frame += static_cast<char>(payload[i] ^ mask[i % 4]);
        }
        return m_Connection.Write(frame);
    }
    bool SendText(const std::string& text) { return Send(1, true, text); }
    bool SendClose(int code, const std::string& reason = {})
    {
        // Any code goes out as given, including those the protocol forbids on the wire: 1001
        // becomes 0x03, 0xE9.
        std::string payload;
        payload += static_cast<char>(code >> 8);
        payload += static_cast<char>(code & 0xFF);
        return Send(8, true, payload + reason);
    }

    // The next frame; opcode -1 when none came within the wait or the connection ended.
    WsFrame Receive(std::chrono::milliseconds wait = std::chrono::seconds(30))
    {
        WsFrame frame;
        // The wait applies to each part of the frame separately: start, extended length, mask and
        // payload. A slow frame can thus take longer than one wait.
        const auto head = m_Connection.ReadExactly(2, wait);
        if (!head) {
            return frame;
        }
        const auto b0 = static_cast<unsigned char>((*head)[0]);
        const auto b1 = static_cast<unsigned char>((*head)[1]);
        std::uint64_t size = b1 & 0x7F;
        if (size >= 126) {
            const auto extended = m_Connection.ReadExactly(size == 126 ? 2 : 8, wait);
            if (!extended) {
                return frame;
            }
            size = 0;
            for (char c : *extended) {
                // Rebuilds the number from its high byte down: 0x01, then 0x2C, gives 1 * 256 + 44
                // = 300.
                size = size << 8 | static_cast<unsigned char>(c);
            }
        }
        std::string mask;
        // Servers send unmasked frames, so this is normally skipped; a masked one is still
        // decoded.
        if ((b1 & 0x80) != 0) {
            const auto bytes = m_Connection.ReadExactly(4, wait);
            if (!bytes) {
                return frame;
            }
            mask = *bytes;
        }
        const auto payload = m_Connection.ReadExactly(static_cast<std::size_t>(size), wait);
        if (!payload) {
            return frame;
        }
        frame.payload = *payload;
        if (!mask.empty()) {
            for (std::size_t i = 0; i < frame.payload.size(); ++i) {
                frame.payload[i] = static_cast<char>(frame.payload[i] ^ mask[i % 4]);
            }
        }
        // Set last, so a frame cut short keeps opcode -1 and reads as none arrived. The three
        // reserved bits are dropped here.
        frame.opcode = b0 & 0x0F;
        frame.fin = (b0 & 0x80) != 0;
        return frame;
    }

    // The next frame that is not a ping or pong.
    WsFrame ReceiveData(std::chrono::milliseconds wait = std::chrono::seconds(30))
    {
        // Each ping or pong starts the wait anew. Close frames and the -1 of a failed read are
        // returned, and fragments come one at a time, not joined.
        for (;;) {
            WsFrame frame = Receive(wait);
            if (frame.opcode != 9 && frame.opcode != 10) {
                return frame;
            }
        }
    }

    // For what lies below frames: writing raw bytes, asking whether the peer has closed, or
    // dropping the connection without a close frame.
    TestConnection& Connection() { return m_Connection; }

private:
    TestConnection m_Connection;
};

} // namespace Halyard::Test
