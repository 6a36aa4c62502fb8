// A stand-in for the web daemon's daemon-link listener: a libwebsockets server on loopback that
// accepts one web-server process, sends it the challenge (and optionally the peer text), records
// every frame it gets with its opcode and FIN bit, and sends what the test asks for.
#pragma once

#include <libwebsockets.h>

#include <h2h/Hello.h>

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

class FakeDaemon
{
public:
    struct Frame
    {
        bool binary = false;
        bool first = false;
        bool final = false;
        std::vector<uint8_t> bytes;
    };
    struct Message
    {
        bool binary = false;
        std::vector<uint8_t> bytes;
        std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    };

    explicit FakeDaemon(std::string peerText = "PEER: 192.0.2.7") : m_PeerText(std::move(peerText))
    {
        H2H::Hello::FillRandom(m_Challenge.data(), m_Challenge.size());
        m_Protocols[0] = {"daemon-hws-protocol", &FakeDaemon::Callback, 0, 65536, 0, this, 0};
        m_Protocols[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
        lws_context_creation_info info{};
        info.port = 0;
        info.iface = "127.0.0.1";
        info.protocols = m_Protocols;
        info.user = this;
        info.gid = -1;
        info.uid = -1;
        m_Context = lws_create_context(&info);
        if (m_Context) {
            m_Port = lws_get_vhost_listen_port(lws_get_vhost_by_name(m_Context, "default"));
            m_Thread = std::thread([this] {
                while (!m_Stop)
                    lws_service(m_Context, 50);
            });
        }
    }

    ~FakeDaemon()
    {
        m_Stop = true;
        if (m_Context)
            lws_cancel_service(m_Context);
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Context)
            lws_context_destroy(m_Context);
    }

    int Port() const { return m_Port; }
    const H2H::Challenge& GetChallenge() const { return m_Challenge; }
    std::string ChallengeText() const
    {
        static const char Digits[] = "0123456789abcdef";
        std::string text = "CHALLENGE ";
        for (uint8_t b : m_Challenge) {
            text += Digits[b >> 4];
            text += Digits[b & 15];
        }
        return text;
    }

    void SendText(const std::string& text) { Queue(false, {text.begin(), text.end()}); }
    void SendBinary(std::vector<uint8_t> bytes) { Queue(true, std::move(bytes)); }
    // Closes the link from the daemon's side.
    void Close()
    {
        m_CloseRequested = true;
        lws_cancel_service(m_Context);
    }

    // Waits (generously) until the condition on the received messages holds.
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_Lock);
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
                std::lock_guard<std::mutex> lock(m_Lock);
                if (condition(m_Messages))
                    return true;
            }
            client.Service(20);
        }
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
    bool Connected() const { return m_Connected; }

private:
    void Queue(bool binary, std::vector<uint8_t> bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Out.push_back(Message{binary, std::move(bytes)});
        }
        lws_cancel_service(m_Context);
    }

    static int Callback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len)
    {
        auto* self = static_cast<FakeDaemon*>(lws_context_user(lws_get_context(wsi)));
        return self ? self->OnEvent(wsi, reason, in, len) : 0;
    }

    int OnEvent(lws* wsi, lws_callback_reasons reason, void* in, size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: {
            m_Client = wsi;
            m_Connected = true;
            std::lock_guard<std::mutex> lock(m_Lock);
            const std::string challenge = ChallengeText();
            m_Out.push_front(Message{false, {challenge.begin(), challenge.end()}});
            if (!m_PeerText.empty())
                m_Out.insert(m_Out.begin() + 1,
                             Message{false, {m_PeerText.begin(), m_PeerText.end()}});
            lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            if (m_Client)
                lws_callback_on_writable(m_Client);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            if (m_CloseRequested) {
                lws_close_reason(wsi, LWS_CLOSE_STATUS_GOINGAWAY, nullptr, 0);
                return -1;
            }
            Message next;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Out.empty())
                    return 0;
                next = std::move(m_Out.front());
                m_Out.pop_front();
            }
            std::vector<uint8_t> buffer(LWS_PRE + next.bytes.size());
            std::memcpy(buffer.data() + LWS_PRE, next.bytes.data(), next.bytes.size());
            lws_write(wsi, buffer.data() + LWS_PRE, next.bytes.size(),
                      next.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
            lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_RECEIVE: {
            // One frame may arrive in several calls: it is whole when no payload remains.
            std::lock_guard<std::mutex> lock(m_Lock);
            const auto* bytes = static_cast<const uint8_t*>(in);
            if (!m_InFrame) {
                m_Frame = Frame{};
                m_Frame.binary = lws_frame_is_binary(wsi) != 0;
                m_Frame.first = lws_is_first_fragment(wsi) != 0;
                m_InFrame = true;
                if (!m_InMessage)
                    m_Partial = Message{m_Frame.binary, {}};
                m_InMessage = true;
            }
            m_Frame.bytes.insert(m_Frame.bytes.end(), bytes, bytes + len);
            m_Partial.bytes.insert(m_Partial.bytes.end(), bytes, bytes + len);
            if (lws_remaining_packet_payload(wsi) == 0) {
                m_Frame.final = lws_is_final_fragment(wsi) != 0;
                m_InFrame = false;
                m_Frames.push_back(m_Frame);
                if (m_Frame.final) {
                    m_InMessage = false;
                    m_Messages.push_back(std::move(m_Partial));
                }
            }
            m_Changed.notify_all();
            return 0;
        }
        case LWS_CALLBACK_CLOSED:
            m_Client = nullptr;
            m_Connected = false;
            m_Changed.notify_all();
            return 0;
        default:
            return 0;
        }
    }

    std::string m_PeerText;
    H2H::Challenge m_Challenge{};
    lws_protocols m_Protocols[2]{};
    lws_context* m_Context = nullptr;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_CloseRequested{false};
    std::atomic<bool> m_Connected{false};
    lws* m_Client = nullptr;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Message> m_Out;
    std::vector<Frame> m_Frames;
    std::vector<Message> m_Messages;
    Message m_Partial;
    Frame m_Frame;
    bool m_InFrame = false;
    bool m_InMessage = false;
};

} // namespace Halyard::Test
