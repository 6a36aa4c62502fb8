// The library side of the web-server process's link to its daemon: one client WebSocket on
// loopback with the protocol "daemon-hws-protocol", written only on writable events in chunks
// of at most 4096 bytes, with the ping and inactivity watches. GUI thread only; the library's
// events run inside Service.
#pragma once

#include <hws/WebMessage.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lws;
struct lws_context;

namespace WebInterface {

class DaemonContext
{
public:
    static constexpr size_t ChunkSize = 4096;
    static constexpr size_t ReceiveBufferSize = 4196;
    static constexpr uint32_t PingTimeoutMs = 30000;
    // A message from the daemon larger than this is dropped: the browser sends small ones.
    static constexpr size_t MaxIncomingMessage = 16 * 1024 * 1024;

    enum LinkState
    {
        Idle = 0,
        Connecting = 1,
        Ready = 2,
    };

    // Called for every whole message the daemon sends.
    explicit DaemonContext(std::function<void(const WebMessage&)> onMessage);
    ~DaemonContext();
    DaemonContext(const DaemonContext&) = delete;
    DaemonContext& operator=(const DaemonContext&) = delete;

    // Starts connecting to 127.0.0.1:port with the path; false when the library refuses.
    bool Connect(const std::string& path, uint16_t port);
    // Texts that go out before any queued message that has not started yet: "PONG" (which
    // also restarts the ping watch) and the pairing answer.
    void SendPong();
    void SendText(const std::string& text);
    void Send(WebMessage message);
    // Services the library for up to ms; false (and the library context destroyed) once the
    // link failed, closed or a watch fired.
    bool Service(uint32_t ms);
    bool HasPendingOutput() const { return !m_Priority.empty() || !m_Queue.empty(); }
    bool IsEstablished() const { return m_Connection != nullptr; }
    void ResetActivity();
    void SetInactivityTimeout(uint32_t seconds) { m_InactivitySeconds = seconds; }

    LinkState GetLinkState() const { return m_State; }
    void SetReady() { m_State = Ready; }

    // The library's callback; not for other callers.
    int OnEvent(lws* connection, int reason, void* in, size_t length);

private:
    struct Outgoing
    {
        WebMessage message;
        size_t sent = 0;
        bool started = false;
    };

    struct Wake;

    void ServiceFor(uint32_t ms);
    void DestroyContext();
    bool WriteQueued();
    bool WatchFired();
    void RequestWrite();

    std::function<void(const WebMessage&)> m_OnMessage;
    LinkState m_State = Idle;
    std::deque<Outgoing> m_Priority;
    std::deque<Outgoing> m_Queue;
    std::vector<uint8_t> m_WorkBuffer;
    std::vector<uint8_t> m_Incoming;
    bool m_IncomingTooLarge = false;
    bool m_Assembling = false;
    lws_context* m_Context = nullptr;
    lws* m_Connection = nullptr;
    bool m_Alive = false;
    uint32_t m_LastPong = 0;
    uint32_t m_InactivitySeconds = 0;
    uint32_t m_LastActivity = 0;
    std::unique_ptr<Wake> m_Wake;
};

} // namespace WebInterface
