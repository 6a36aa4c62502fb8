/*
 * Runs one WebSocket client link to a port on the local host, driven by a caller that calls
 * Connect once and then Service repeatedly. Library events enter through Callback, which finds the
 * object by the context's user pointer and hands them to OnEvent. Outgoing messages wait in two
 * queues and are written only when the library reports the link writable; incoming fragments are
 * joined before m_OnMessage sees them. Callbacks report the end of the link by clearing m_Alive,
 * and Service destroys the context once the library call has returned.
 */
#include <hws/DaemonContext.h>

#include <platform/Clock.h>
#include <services/LogSetup.h>

#include <libwebsockets.h>

#include <algorithm>
#include <cstring>

namespace WebInterface {
namespace {

constexpr const char* Protocol = "daemon-hws-protocol";

// The link is the context's only connection; with the library's default, the context's tables
// hold a slot for every descriptor the process may open (the open-files limit, up to a million),
// all of them written at creation, in every web-server process.
constexpr unsigned int LinkDescriptors = 16;

static_assert(LWS_PRE <= 16, "the work buffer keeps 16 bytes of room in front of the data");

int Callback(lws* connection, lws_callback_reasons reason, void* user, void* in, size_t length);

// The library reads the table up to the entry with a null name, so that entry has to stay last.
const lws_protocols Protocols[] = {
    {Protocol, Callback, 0, DaemonContext::ReceiveBufferSize, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

int Callback(lws* connection, lws_callback_reasons reason, void*, void* in, size_t length)
{
    lws_context* context = lws_get_context(connection);
    // This is the pointer Connect stored in info.user. An event that has no object behind it is
    // accepted with 0.
    auto* self = context ? static_cast<DaemonContext*>(lws_context_user(context)) : nullptr;
    if (!self)
        return 0;
    return self->OnEvent(connection, static_cast<int>(reason), in, length);
}

void OnLibraryLog(int level, const char* line)
{
    std::string text(line ? line : "");
    // The library ends its lines with a newline, and std::endl below adds one.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const kc::Logger::Log::Level_t mapped = level == LLL_ERR    ? kc::Logger::Log::Error
                                            : level == LLL_WARN ? kc::Logger::Log::Warning
                                                                : kc::Logger::Log::Info;
    HALYARD_LOG(mapped, "WebVisu") << text << std::endl;
}

// Elapsed ticks; a tick count that went backwards counts as no time.
uint32_t Since(uint32_t then, uint32_t now)
{
    // With then = 500 and now = 480, a plain unsigned subtraction would give 4294967276 and trip
    // the timeouts at once.
    return now >= then ? now - then : 0;
}

} // namespace

// The library waits in its poll until its next own event, whatever time the caller gives; this
// timer ends the wait when the caller's time is up.
struct DaemonContext::Wake
{
    lws_sorted_usec_list_t timer{};
};

// lws_write puts the frame header into the LWS_PRE bytes in front of the payload pointer, so the
// buffer has that room plus one full chunk.
DaemonContext::DaemonContext(std::function<void(const WebMessage&)> onMessage)
    : m_OnMessage(std::move(onMessage)), m_WorkBuffer(16 + ChunkSize),
      m_Wake(std::make_unique<Wake>())
{}

DaemonContext::~DaemonContext()
{
    DestroyContext();
}

void DaemonContext::DestroyContext()
{
    // Service may have destroyed the context already when the destructor gets here.
    if (!m_Context)
        return;
    // The timer lives in m_Wake but is linked into the context's list, so it is taken out while
    // the context still exists.
    lws_sul_cancel(&m_Wake->timer);
    m_Connection = nullptr;
    lws_context* context = m_Context;
    // Both members are cleared before the destroy call because the library may still deliver
    // events, such as the close, while it runs. RequestWrite then finds no connection to touch.
    m_Context = nullptr;
    lws_context_destroy(context);
}

void DaemonContext::ServiceFor(uint32_t ms)
{
    if (ms == 0) {
        // A negative time makes the library look at what is ready and return at once.
        lws_service(m_Context, -1);
        return;
    }
    // The callback can be empty: the timer falling due is enough to end the poll. For 50 ms it is
    // set to 50000 microseconds.
    lws_sul_schedule(
        m_Context, 0, &m_Wake->timer, [](lws_sorted_usec_list_t*) {},
        static_cast<lws_usec_t>(ms) * LWS_US_PER_MS);
    lws_service(m_Context, 0);
    // Traffic can end the wait early; a timer left scheduled would then cut short a later call.
    if (m_Context)
        lws_sul_cancel(&m_Wake->timer);
}

bool DaemonContext::Connect(const std::string& path, uint16_t port)
{
    m_State = Connecting;
    lws_set_log_level(LLL_ERR | LLL_WARN | LLL_NOTICE, OnLibraryLog);
    // Has to precede the connect call, which may report CLIENT_CONNECTION_ERROR before it returns.
    // Setting the flag afterwards would overwrite that failure.
    m_Alive = true;
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = Protocols;
    info.user = this;
    info.timeout_secs = 40;
    info.fd_limit_per_thread = LinkDescriptors;
    info.gid = -1;
    info.uid = -1;
    m_Context = lws_create_context(&info);
    if (!m_Context) {
        m_Alive = false;
        return false;
    }
    // The request path needs a leading slash: "a/b" becomes "/a/b" and an empty path becomes "/".
    const std::string urlPath = path.empty() || path[0] != '/' ? "/" + path : path;
    lws_client_connect_info connect{};
    connect.context = m_Context;
    connect.address = "127.0.0.1";
    connect.port = port;
    connect.path = urlPath.c_str();
    connect.host = "hws";
    connect.origin = "hws";
    connect.protocol = Protocol;
    connect.ssl_connection = 0;
    // Success means only that the attempt has started; the link is up when OnEvent gets
    // CLIENT_ESTABLISHED during a later Service. On failure the context stays allocated until
    // Service or the destructor destroys it.
    if (!lws_client_connect_via_info(&connect)) {
        m_Alive = false;
        return false;
    }
    return true;
}

void DaemonContext::SendPong()
{
    // WatchFired measures from this time, so the link counts as dead when no pong has been queued
    // for more than PingTimeoutMs.
    m_LastPong = Platform::Clock().TickMs();
    SendText("PONG");
}

void DaemonContext::SendText(const std::string& text)
{
    // Texts queued here overtake the messages of m_Queue that have not started yet.
    m_Priority.push_back(Outgoing{WebMessage::OfText(text)});
    RequestWrite();
}

void DaemonContext::Send(WebMessage message)
{
    m_Queue.push_back(Outgoing{std::move(message)});
    RequestWrite();
}

void DaemonContext::RequestWrite()
{
    // Messages queued before the link is up are not lost: CLIENT_ESTABLISHED asks for a writable
    // event itself.
    if (m_Connection)
        lws_callback_on_writable(m_Connection);
}

void DaemonContext::ResetActivity()
{
    m_LastActivity = Platform::Clock().TickMs();
}

bool DaemonContext::WatchFired()
{
    // Both times are set when the link is established, so an attempt still in progress cannot trip
    // the watchdog.
    if (!m_Connection)
        return false;
    const uint32_t now = Platform::Clock().TickMs();
    if (Since(m_LastPong, now) > PingTimeoutMs)
        return true;
    // Zero seconds switches the inactivity check off. The product is formed in 64 bits, since
    // 5000000 seconds is already 5000000000 ms, more than 32 bits hold.
    return m_InactivitySeconds != 0 &&
           Since(m_LastActivity, now) > static_cast<uint64_t>(m_InactivitySeconds) * 1000;
}

bool DaemonContext::Service(uint32_t ms)
{
    // The cap is 2147483 ms, which still fits a signed 32-bit integer when converted to
    // microseconds.
    if (m_Alive && m_Context)
        ServiceFor(std::min<uint32_t>(ms, 0x7FFFFFFF / 1000));
    // m_Alive is tested anew because callbacks run inside ServiceFor may have cleared it.
    if (m_Alive && WatchFired()) {
        HALYARD_LOG(kc::Logger::Log::Warning, "WebVisu")
            << "Connection to daemon timeout!" << std::endl;
        m_Alive = false;
    }
    if (m_Alive)
        return true;
    if (m_Context) {
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu")
            << "Connection closed. Destroying context!" << std::endl;
        // Runs once per link; further calls find no context and just return false.
        DestroyContext();
    }
    return false;
}

// Writes until both queues are empty or the link takes no more. On false, OnEvent asks for another
// writable event if output is left, and the next call resumes at out.sent.
bool DaemonContext::WriteQueued()
{
    while (!m_Priority.empty() || !m_Queue.empty()) {
        // A message that has started goes out whole before any other: its frames may not be
        // interleaved with another message's.
        const bool fromQueue = !m_Queue.empty() && (m_Queue.front().started || m_Priority.empty());
        Outgoing& out = fromQueue ? m_Queue.front() : m_Priority.front();
        if (lws_partial_buffered(m_Connection) || lws_send_pipe_choked(m_Connection))
            return false;
        const size_t length = out.message.data.size();
        const size_t chunk = std::min(ChunkSize, length - out.sent);
        // A text one byte longer than ChunkSize goes out as a TEXT frame with NO_FIN and a
        // one-byte CONTINUATION frame. An empty message has chunk 0 and last true, so it still
        // leaves as one empty frame and is removed.
        const bool last = out.sent + chunk >= length;
        if (chunk > 0)
            std::memcpy(m_WorkBuffer.data() + LWS_PRE, out.message.data.data() + out.sent, chunk);
        int mode = !out.started ? (out.message.kind == WebMessage::Binary ? LWS_WRITE_BINARY
                                                                          : LWS_WRITE_TEXT)
                                : LWS_WRITE_CONTINUATION;
        if (!last)
            mode |= LWS_WRITE_NO_FIN;
        const int written = lws_write(m_Connection, m_WorkBuffer.data() + LWS_PRE, chunk,
                                      static_cast<lws_write_protocol>(mode));
        if (written < 0)
            return false;
        if (static_cast<size_t>(written) < chunk)
            HALYARD_LOG(kc::Logger::Log::Info, "WebVisu")
                << "Partial write to Daemon!" << std::endl;
        out.started = true;
        // The library keeps what it did not put on the wire and sends it before anything else;
        // the frame is complete as far as the next chunk is concerned.
        out.sent += chunk;
        if (out.sent >= length) {
            if (fromQueue)
                m_Queue.pop_front();
            else
                m_Priority.pop_front();
        }
    }
    return true;
}

int DaemonContext::OnEvent(lws* connection, int reason, void* in, size_t length)
{
    switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        HALYARD_LOG(kc::Logger::Log::Error, "WebVisu")
            << "Failed to connect to the Daemon!" << std::endl;
        m_Alive = false;
        m_Connection = nullptr;
        return -1;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        // Starting the clock here gives the first pong the full PingTimeoutMs.
        m_LastPong = Platform::Clock().TickMs();
        m_Connection = connection;
        lws_callback_on_writable(connection);
        ResetActivity();
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "Connected to the Daemon!" << std::endl;
        return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "Daemon disconnected!" << std::endl;
        m_Alive = false;
        m_Connection = nullptr;
        return 0;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        // A nonzero return tells the library to close the connection.
        if (!m_Alive)
            return -1;
        if (!WriteQueued() && HasPendingOutput())
            lws_callback_on_writable(connection);
        return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE: {
        // A message may come in several frames and a frame in several calls.
        if (!m_Assembling) {
            m_Assembling = true;
            m_Incoming.clear();
            m_IncomingTooLarge = false;
        }
        if (!m_IncomingTooLarge) {
            if (m_Incoming.size() + length > MaxIncomingMessage) {
                // Stays set until the message ends, so the remaining fragments are skipped instead
                // of being taken for a new message.
                m_IncomingTooLarge = true;
                m_Incoming.clear();
                HALYARD_LOG(kc::Logger::Log::Warning, "WebVisu")
                    << "A message from the daemon is larger than " << MaxIncomingMessage
                    << " bytes; dropped" << std::endl;
            } else if (length > 0) {
                const auto* bytes = static_cast<const uint8_t*>(in);
                m_Incoming.insert(m_Incoming.end(), bytes, bytes + length);
            }
        }
        // Both tests are needed: the final frame can itself arrive in several calls, and all of
        // them report a final fragment.
        if (lws_is_final_fragment(connection) && lws_remaining_packet_payload(connection) == 0) {
            m_Assembling = false;
            if (!m_IncomingTooLarge && m_OnMessage) {
                WebMessage message;
                message.kind =
                    lws_frame_is_binary(connection) ? WebMessage::Binary : WebMessage::Text;
                message.data.swap(m_Incoming);
                m_OnMessage(message);
            }
            m_Incoming.clear();
            m_IncomingTooLarge = false;
        }
        return m_Alive ? 0 : -1;
    }
    default:
        return 0;
    }
}

} // namespace WebInterface
