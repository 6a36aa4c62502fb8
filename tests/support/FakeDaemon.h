// A stand-in for the web daemon's daemon-link listener: a WebSocket server of ours on loopback,
// written on plain sockets so that the test sees every frame as it was sent (opcode, FIN bit,
// payload). It accepts one web-server process, sends it the challenge and the peer text, and
// sends what the test asks for.
#pragma once

#include <h2h/Hello.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

// Listens on a free loopback port and runs one thread that accepts a single client, answers its
// WebSocket upgrade, and then alternates between sending queued messages and parsing what arrives.
// The test's calls never touch the client socket: they queue messages or set atomic flags, which
// the thread picks up on a later pass. Incoming data is kept twice, as single frames and as
// assembled messages, so a test can check either the fragmentation or the content. Both lists are
// guarded by m_Lock, and m_Changed is signalled after each recorded frame.
class FakeDaemon
{
public:
    struct Frame
    {
        int opcode = 0; // 1 text, 2 binary, 0 continuation
        bool final = false;
        std::vector<uint8_t> bytes;
        bool binary = false; // the message's kind, for continuations too
        // True for a frame that opens a message, that is, one with a nonzero opcode.
        bool first = false;
    };
    // Used in both directions: for what the test queues and for what the client sent.
    struct Message
    {
        bool binary = false;
        std::vector<uint8_t> bytes;
        std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    };

    explicit FakeDaemon(std::string peerText = "PEER: 192.0.2.7") : m_PeerText(std::move(peerText))
    {
        H2H::Hello::FillRandom(m_Challenge.data(), m_Challenge.size());
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname below
        // reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // When any step fails, the port stays 0 and no thread starts, so a Port() of 0 tells the
        // test that nothing is listening.
        if (m_Listener < 0 ||
            ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Listener, 4) != 0 ||
            ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        // Started in the constructor's body, when all members, including those declared after
        // m_Thread, are initialised; Run uses them at once.
        m_Thread = std::thread([this] { Run(); });
    }

    ~FakeDaemon()
    {
        // Run waits in polls of at most 20 ms and checks this flag between them, so the join is
        // short. The listener is closed only after the join, because the thread may still be
        // polling it.
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Listener >= 0)
            ::close(m_Listener);
    }

    int Port() const { return m_Port; }
    const H2H::Challenge& GetChallenge() const { return m_Challenge; }
    std::string ChallengeText() const
    {
        static const char Digits[] = "0123456789abcdef";
        std::string text = "CHALLENGE ";
        for (uint8_t b : m_Challenge) {
            // High nibble first, so the byte 0xA7 becomes "a7".
            text += Digits[b >> 4];
            text += Digits[b & 15];
        }
        return text;
    }

    // May be called before a client is there: the message stays queued and goes out after the
    // challenge and the peer text.
    void SendText(const std::string& text) { Queue(false, {text.begin(), text.end()}); }
    void SendBinary(std::vector<uint8_t> bytes) { Queue(true, std::move(bytes)); }
    // Closes the link from the daemon's side (a close frame, then the socket).
    void Close() { m_CloseRequested = true; }

    // Waits for the messages of a peer that has its own thread (another process).
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The condition runs with m_Lock held, so it must look only at the list it is given;
        // calling Messages, Frames or SendText from it would lock the same mutex twice. At the
        // limit the result is the condition's last value.
        return m_Changed.wait_for(lock, limit, [&] { return condition(m_Messages); });
    }
    // Services the client while waiting: the client has no thread of its own.
    template <typename Client>
    bool ServeUntil(Client& client,
                    const std::function<bool(const std::vector<Message>&)>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            {
                // The lock ends with this block, before the client is serviced, so that the
                // daemon's thread can record what the client sends.
                std::lock_guard<std::mutex> lock(m_Lock);
                if (condition(m_Messages))
                    return true;
            }
            client.Service(10);
        }
        // One last look, for a message that came in during the final Service call.
        std::lock_guard<std::mutex> lock(m_Lock);
        return condition(m_Messages);
    }
    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Messages;
    }
    std::vector<Frame> Frames()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Frames;
    }
    // True from the sent upgrade reply until the link ends, so false can mean either "not yet" or
    // "no longer".
    bool Connected() const { return m_Connected; }

private:
    void Queue(bool binary, std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Out.push_back(Message{binary, std::move(bytes)});
    }

    static std::string AcceptKey(const std::string& key)
    {
        // The fixed suffix is the one the WebSocket standard prescribes; a client checks the
        // resulting value and refuses the upgrade if it differs.
        const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
        // The 20-byte digest takes 28 base64 characters and a terminating zero, which
        // EVP_EncodeBlock writes itself, so the buffer can be returned as a C string.
        unsigned char encoded[64] = {};
        EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
        return reinterpret_cast<const char*>(encoded);
    }

    bool WriteAll(const uint8_t* data, size_t size)
    {
        while (size > 0) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed peer into an error return; otherwise SIGPIPE would end the test process.
            const ssize_t n = ::send(m_Socket, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    bool WriteFrame(int opcode, const std::vector<uint8_t>& payload)
    {
        // The FIN bit is set every time, so a message leaves as one frame; a text frame starts
        // with 0x81. The mask bit stays clear, as it must for frames from a server.
        std::vector<uint8_t> frame{static_cast<uint8_t>(0x80 | opcode)};
        // Up to 125 the length is its own byte. A payload of 300 bytes gives 126, 0x01, 0x2C, and
        // from 65536 on the marker is 127 with eight bytes, highest first.
        if (payload.size() < 126) {
            frame.push_back(static_cast<uint8_t>(payload.size()));
        } else if (payload.size() < 65536) {
            frame.push_back(126);
            frame.push_back(static_cast<uint8_t>(payload.size() >> 8));
            frame.push_back(static_cast<uint8_t>(payload.size()));
        } else {
            frame.push_back(127);
            for (int i = 7; i >= 0; --i)
                frame.push_back(static_cast<uint8_t>(uint64_t{payload.size()} >> (8 * i)));
        }
        frame.insert(frame.end(), payload.begin(), payload.end());
        return WriteAll(frame.data(), frame.size());
    }

    // Frames whole in the input; false when the peer closed or sent garbage.
    bool ParseFrames()
    {
        for (;;) {
            // This and the later size checks return true without consuming anything, so a partly
            // received frame is parsed again from its start once more bytes have come.
            if (m_In.size() < 2)
                return true;
            const bool fin = (m_In[0] & 0x80) != 0;
            const int opcode = m_In[0] & 0x0F;
            const bool masked = (m_In[1] & 0x80) != 0;
            uint64_t length = m_In[1] & 0x7F;
            size_t at = 2;
            if (length == 126) {
                if (m_In.size() < 4)
                    return true;
                // High byte first: 0x01 and 0x2C give 300.
                length = uint64_t{m_In[2]} << 8 | m_In[3];
                at = 4;
            } else if (length == 127) {
                if (m_In.size() < 10)
                    return true;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = length << 8 | m_In[2 + i];
                at = 10;
            }
            // Stays zero for an unmasked frame, so the XOR below leaves its payload as it is.
            uint8_t mask[4] = {};
            if (masked) {
                if (m_In.size() < at + 4)
                    return true;
                std::memcpy(mask, &m_In[at], 4);
                at += 4;
            }
            if (m_In.size() < at + length)
                return true;
            std::vector<uint8_t> payload(m_In.begin() + at, m_In.begin() + at + length);
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] ^= mask[i % 4];
            // Drops this frame only; a next one already received moves to the front for the
            // following pass.
            m_In.erase(m_In.begin(), m_In.begin() + at + length);
            // A close frame is answered with its own payload, and false makes Run leave its loop.
            if (opcode == 8) {
                WriteFrame(8, payload);
                return false;
            }
            // A ping gets a pong with the same payload. It may arrive between the fragments of a
            // message, so it is handled before m_Partial is touched and is not recorded.
            if (opcode == 9) {
                WriteFrame(10, payload);
                continue;
            }
            // Taken only now, so the pong above is sent without holding up the test's thread.
            std::lock_guard<std::mutex> lock(m_Lock);
            Frame frame{opcode, fin, payload, false, opcode != 0};
            // A nonzero opcode starts a message, and a continuation adds to it. Text "ab" without
            // FIN and then a continuation "cd" with FIN give two frames but one message, "abcd",
            // and both frames count as text.
            if (opcode != 0)
                m_Partial = Message{opcode == 2, {}};
            frame.binary = m_Partial.binary;
            m_Partial.bytes.insert(m_Partial.bytes.end(), payload.begin(), payload.end());
            m_Frames.push_back(std::move(frame));
            if (fin)
                m_Messages.push_back(std::move(m_Partial));
            m_Changed.notify_all();
        }
    }

    void Run()
    {
        // Runs until the first client is accepted; later ones are never accepted. The short poll
        // lets the destructor stop a daemon that nobody connected to.
        while (!m_Stop && m_Socket < 0) {
            pollfd p{m_Listener, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                m_Socket = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        if (m_Socket < 0)
            return;
        std::string request;
        // The request may come in pieces, so it is collected up to the blank line that ends the
        // headers.
        while (!m_Stop && request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{m_Socket, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[1024];
            const ssize_t n = ::recv(m_Socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string header = "Sec-WebSocket-Key: ";
        const size_t key = request.find(header);
        // Without a key there is no reply: the socket is just closed.
        if (key != std::string::npos) {
            const size_t end = request.find("\r\n", key);
            const std::string reply =
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " +
                AcceptKey(request.substr(key + header.size(), end - key - header.size())) +
                "\r\nSec-WebSocket-Protocol: daemon-hws-protocol\r\n\r\n";
            m_Request = request;
            WriteAll(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
            m_Connected = true;
            // The challenge always goes first, then the peer text unless it is empty. Queued
            // messages follow, since m_Out is first read in the loop below.
            const std::string challenge = ChallengeText();
            WriteFrame(1, {challenge.begin(), challenge.end()});
            if (!m_PeerText.empty())
                WriteFrame(1, {m_PeerText.begin(), m_PeerText.end()});
            while (!m_Stop) {
                std::deque<Message> out;
                {
                    // The queue is swapped out so that the lock is not held while sending, and the
                    // test can go on queueing.
                    std::lock_guard<std::mutex> lock(m_Lock);
                    out.swap(m_Out);
                }
                for (const Message& m : out) {
                    WriteFrame(m.binary ? 2 : 1, m.bytes);
                }
                if (m_CloseRequested) {
                    // The payload is a status code, high byte first: 0x03E9 is 1001.
                    WriteFrame(8, {0x03, 0xE9});
                    break;
                }
                pollfd p{m_Socket, POLLIN, 0};
                // The 5 ms limit is also about how long a newly queued message waits on a quiet
                // link.
                if (::poll(&p, 1, 5) <= 0)
                    continue;
                uint8_t buffer[65536];
                const ssize_t n = ::recv(m_Socket, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                // Appended, since one read may end in the middle of a frame or hold several.
                m_In.insert(m_In.end(), buffer, buffer + n);
                if (!ParseFrames())
                    break;
            }
        }
        m_Connected = false;
        ::close(m_Socket);
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Changed.notify_all();
    }

    std::string m_PeerText;
    H2H::Challenge m_Challenge{};
    int m_Listener = -1;
    // Set and used only by the daemon's thread, as are m_In and m_Partial, so these need no lock.
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_CloseRequested{false};
    std::atomic<bool> m_Connected{false};
    // Guards m_Out, m_Frames and m_Messages.
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Message> m_Out;
    std::vector<uint8_t> m_In;
    std::vector<Frame> m_Frames;
    std::vector<Message> m_Messages;
    Message m_Partial;
    std::string m_Request;
};

} // namespace Halyard::Test
