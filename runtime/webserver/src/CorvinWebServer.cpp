/*
 * Serves the visualisations' pages over HTTPS, checks logins, and relays WebSocket frames between
 * a browser and a process started for it. One thread runs the library's event loop and owns
 * clients, links and sessions; other threads reach it through atomics and a locked request flag. A
 * browser that passes the origin and session checks becomes a WebClient; its process connects back
 * on a loopback link and must answer a challenge before CheckAnswer joins the two. Settings belong
 * before Start. When both sides are gone, EndSession undoes the counts and frees the client.
 */
#include <webserver/CorvinWebServer.h>

#include <webserver/AcceptPause.h>
#include <webserver/Certificate.h>
#include <webserver/CloseRequest.h>
#include <webserver/HttpRules.h>
#include <webserver/HwsProcesses.h>
#include <webserver/Sessions.h>

#include <h2h/DaemonLinkProof.h>
#include <services/DescriptorReserve.h>
#include <services/LogFold.h>
#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/MessageBox.h>
#include <services/PathMapper.h>
#include <users/PasswordDigest.h>

#include <platform/Clock.h>
#include <platform/Process.h>

#include <libwebsockets.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace WebInterface {

namespace {

namespace Log = kc::Logger::Log;

constexpr const char* Channel = "WebVisu";
constexpr const char* StartPage = "/index.html";
constexpr const char* LoginPage = "/login.html";
constexpr const char* LimitPage = "/conLimReached.html";
// Not a file: a request for it forgets the browser's session, whatever its panel's state.
constexpr const char* LogoutPage = "/logout.html";
// Counts the terminating null, so a path of 99 characters still fits and one of 100 is refused.
constexpr std::size_t UrlArea = 100;
// The receive size given to both WebSocket protocols and the payload room of the shared work area.
// WritePending copies a whole fragment into that area, so the two uses must change together.
constexpr std::size_t ReceiveBuffer = 4196;
// What one read of the service takes in: a whole TLS record. With the library's 4096 bytes every
// frame of a full receive chunk came in two reads, and the relay passed each part on as a frame
// of its own, both ways.
constexpr unsigned int ServiceReadBuffer = 16384;
constexpr std::size_t MaxLoginBody = 4096;
// Browsers send up to 8 KiB of cookies in one header (those of every page of the host).
constexpr std::size_t CookieArea = 8192 + 1;
// Every header of a request together: the cookies and what a browser sends beside them.
constexpr unsigned short HeaderData = 16384;
// Room for the longest text of an IPv6 address, 45 characters and the null.
constexpr std::size_t PeerArea = 64;
constexpr unsigned TooManyRequests = 429;
// Watch compares this once a second, so a silent link can stay about a second longer.
constexpr std::uint32_t AnswerTimeoutMs = 2000;
// A process's link closes a moment before the process can be reaped: the close waits that long
// for its exit code at once, then the watch looks once a second, and a process still running
// this long after its link closed is killed.
constexpr std::uint32_t ReapWaitMs = 100;
constexpr std::uint32_t EndWaitMs = 5000;
// A side whose peer does not read stops the other side's reading above this many bytes queued.
constexpr std::size_t PauseAbove = 1 << 20;
// Well below PauseAbove on purpose: a queue that passed 1048576 bytes must drain under 262144
// before its sender reads again, so flow control does not flip with each frame.
constexpr std::size_t ResumeBelow = 256 << 10;
constexpr std::uint32_t ErrorBoxFlags = 17;

// Each suite uses an ephemeral key exchange. The ECDSA ones fit the P-256 key that the server
// makes itself, the RSA ones a project certificate with an RSA key.
constexpr const char* TlsCiphers =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-SHA384:ECDHE-RSA-AES256-SHA384:ECDHE-ECDSA-AES128-SHA256:"
    "ECDHE-RSA-AES128-SHA256";

// The names that OnHttp may append to the web directory. A page must equal an entry exactly, so a
// path with ".." in it finds no match. A new file of the web client is not served until it is
// listed here; fonts take another way.
const char* const FileTable[] = {
    "/index.html",
    "/login.html",
    "/conLimReached.html",
    "/script.js",
    "/screenfull.js",
    "/style.css",
    "/Logo.png",
    "/logout.svg",
    "/zoomIn.svg",
    "/zoomOut.svg",
    "/arrowUp.svg",
    "/arrowDown.svg",
    "/favicon.ico",
    "/Disconnected.png",
    "/Move.svg",
    "/settings.svg",
    "/fullscreen.svg",
    "/hammer.min.js",
    "/jquery.event.move.js",
    "/jquery-2.1.4.min.js",
    "/jQuery-FontSpy.js",
    "/spin.min.js",
    "/fontfaceonload.js",
};

bool InFileTable(const std::string& page)
{
    return std::any_of(std::begin(FileTable), std::end(FileTable),
                       [&](const char* name) { return page == name; });
}

// One received piece of a WebSocket message. The flags travel with the bytes so that WritePending
// can send it on with the same type and the same message end.
struct Fragment
{
    std::vector<unsigned char> data;
    bool final = true;
    bool binary = false;
};

// One direction of the relay: the connection and what waits to be written to it.
struct FrameQueue
{
    lws* wsi = nullptr;
    std::deque<Fragment> pending;
    // The sum of the data sizes in pending; Queue and WritePending must both keep it, as it
    // decides when a sender pauses and resumes.
    std::size_t pendingBytes = 0;
    // True after a fragment that did not end its message was written: the next one goes out as a
    // continuation frame.
    bool continuation = false;
    // Tells a connection that has gone from one that has not come yet; wsi is null in both cases.
    bool closed = false;
    // The connection whose reading this queue paused.
    lws* pausedSender = nullptr;
};

// One browser connection with the process behind it, allocated by Accept and held in the clients
// list. EndSession deletes it, or ServerThread when the server stops. It outlives whichever of its
// two connections closes first, since the other still refers to it.
struct WebClient
{
    bool initialSent = false;
    std::string peer;
    // Points into the visualisation map, so the map must not change while clients exist.
    const VisuConfig* visu = nullptr;
    // Frames from the process that wait to be written to the browser.
    FrameQueue browser;
    // Frames from the browser that wait to be written to the process; they can pile up here before
    // the link has joined.
    FrameQueue hws;
    bool closeRequested = false;
    std::optional<CloseRequest> close;
    SessionId sessionId{};
    // The process was started and the connection counts against the limit. EndSession gives back
    // the count, the peer entry and the process just for clients with this mark.
    bool counted = false;
    H2H::Credentials credentials;
    Platform::ProcessId pid = 0;
    // CloseLogout here makes EndSession remove the login instead of releasing it for later use.
    std::uint16_t browserCloseCode = 0;
    // The process's link has closed and the browser waits to learn how the process ended.
    bool awaitingEnd = false;
    std::uint32_t linkClosedAt = 0;
};

// A web-server process's connection on the daemon link, from its handshake on.
struct HwsLink
{
    lws* wsi = nullptr;
    std::string url;
    const VisuConfig* visu = nullptr;
    H2H::Challenge challenge{};
    bool challengeSent = false;
    std::uint32_t startedAt = 0;
    // The answer may arrive in several fragments and is gathered here, up to AnswerTextSize bytes.
    std::string answer;
    bool closing = false;
    // Null until CheckAnswer accepts the proof. Until then received data counts as part of the
    // answer, afterwards as frames for the browser.
    WebClient* client = nullptr;
};

// The library allocates this per connection from the size given in the protocol table and runs no
// constructor or destructor, so it holds plain arrays and numbers. The same goes for the three
// structs for the other protocols below.
struct HttpData
{
    // The canonical path of the request, kept because the body, timer and close callbacks come
    // without it.
    char path[UrlArea];
    bool post;
    std::size_t bodySize;
    char body[MaxLoginBody + 1];
    // A login whose check waits for the address's delay (the throttle's key is peer + path).
    bool loginWaiting;
    char peer[PeerArea];
};

// Filled while the upgrade is checked and read by Accept once the WebSocket stands; the client
// pointer links the later callbacks to their WebClient.
struct BrowserData
{
    WebClient* client;
    SessionId sessionId;
    char url[UrlArea];
};

struct HwsData
{
    HwsLink* link;
    char url[UrlArea];
};

struct RedirectData
{
    char host[256];
    bool hasHost;
};

std::string Unmapped(std::string text)
{
    // "::ffff:" has seven characters. The test for a dot leaves alone an IPv6 text that begins the
    // same but carries no dotted IPv4 part.
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) {
        text.erase(0, 7);
    }
    return text;
}

// The browser's address: dotted IPv4 (also when the listener took it as an IPv6-mapped one), an
// IPv6 address, or "UNKNOWN".
std::string PeerAddress(lws* wsi)
{
    char peer[PeerArea] = "";
    if (lws_get_peer_simple(wsi, peer, sizeof peer) == nullptr || peer[0] == '\0') {
        return "UNKNOWN";
    }
    return Unmapped(peer);
}

// The address of a socket's own end or its peer's in the same form; empty when unreadable.
std::string SocketAddress(int fd, bool own)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = own ? getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) {
        return {};
    }
    // Stays empty for a family other than the two below, which callers treat as an unreadable
    // address.
    char text[PeerArea] = "";
    if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text,
                  sizeof text);
    } else if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    }
    return Unmapped(text);
}

// Empty when the header is missing, cannot be copied, or has limit bytes or more: with 256, a
// value of 255 bytes is the longest that comes through.
std::string HeaderText(lws* wsi, lws_token_indexes token, std::size_t limit)
{
    const int length = lws_hdr_total_length(wsi, token);
    if (length <= 0 || static_cast<std::size_t>(length) >= limit) {
        return {};
    }
    // One byte more for the null that the library writes; the resize below cuts the text at the
    // first null.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (lws_hdr_copy(wsi, text.data(), length + 1, token) < 0) {
        return {};
    }
    text.resize(std::strlen(text.c_str()));
    return text;
}

// "'sha256-...'" of every inline style block of a page: the one inline content the policy
// lets in, and only as the page itself brings it.
std::string InlineStyleHashes(const std::string& file)
{
    // A file that cannot be opened gives an empty page and so no hashes.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string page = content.str();
    std::string hashes;
    for (std::size_t at = page.find("<style>"); at != std::string::npos;
         at = page.find("<style>", at)) {
        // Skips the seven characters of "<style>". The hash must cover exactly the bytes between
        // the tags, line breaks included, or the browser rejects the block.
        at += 7;
        const std::size_t end = page.find("</style>", at);
        if (end == std::string::npos) {
            break;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(page.data() + at, end - at, digest, &size, EVP_sha256(), nullptr);
        // Base64 turns the 32 digest bytes into 44 characters.
        unsigned char encoded[2 * EVP_MAX_MD_SIZE];
        const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
        hashes += " 'sha256-" +
                  std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length)) +
                  "'";
        at = end;
    }
    return hashes;
}

// The policy of every answer: the web client's own scripts, styles, images, fonts and socket,
// nothing inline but a page's own style blocks, and never inside another site's frame.
std::string ContentSecurityPolicy(const std::string& styleHashes)
{
    return "default-src 'self'; script-src 'self'; style-src 'self'" + styleHashes +
           "; img-src 'self' blob:; font-src 'self'; connect-src 'self'; object-src 'none'; "
           "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

void OnLibraryLog(int level, const char* line)
{
    std::string text = line != nullptr ? line : "";
    // The library ends its lines with a line break and std::endl adds one; without this the log
    // would have blank lines.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (AcceptPause::NoteLibraryLine(text)) {
        // The server's thread logs the pause that follows, once.
        HALYARD_LOG(Log::Debug, "LWS") << text << std::endl;
        return;
    }
    const Log::Level_t ours = level == LLL_ERR                           ? Log::Error
                              : level == LLL_WARN                        ? Log::Warning
                              : level == LLL_NOTICE || level == LLL_INFO ? Log::Info
                                                                         : Log::Debug;
    HALYARD_LOG(ours, "LWS") << text << std::endl;
}

} // namespace

// All state of the server. Callbacks run inside lws_service on the server thread, so the part
// marked as its own needs no lock. The context pointer is shared: requestLock is held where the
// context is made and where the thread destroys it, because other threads read it to wake the
// service.
struct CorvinWebServer::Impl
{
    explicit Impl(std::uint16_t h2hPortValue) : h2hPort(h2hPortValue) {}

    // Settings, written before Start.
    std::string certificateFile;
    std::string privateKeyFile;
    std::string certificateDirectory;
    std::uint16_t redirect = 1;
    std::uint16_t redirectPort = 80;
    unsigned connectionLimit = 1;
    std::uint32_t memoryThreshold = 0;
    WebGuardSettings guard;
    std::string program = Platform::CurrentExecutablePath();
    std::vector<std::string> ownArguments;
    std::string hwsLogFolder;
    // Called with a process's id and secret before it starts, and its counterpart below with the
    // id when it ends; either may be left empty.
    std::function<void(std::uint32_t, const H2H::Secret&)> addPeer;
    std::function<void(std::uint32_t)> removePeer;
    // The ticks wrap to zero after about 49.7 days, so times are compared by unsigned subtraction
    // and not by which is larger.
    std::function<std::uint32_t()> ticks = [] { return Platform::Clock().TickMs(); };
    VisuMap visualisations;
    std::uint16_t h2hPort = 0;
    std::string webDirectory;
    std::string fontsDirectory;

    // Bound ports.
    std::atomic<std::uint16_t> serverPort{0};
    std::atomic<std::uint16_t> daemonLinkPort{0};
    std::atomic<std::uint16_t> boundRedirectPort{0};

    // The server thread's own.
    lws_context* context = nullptr;
    std::unique_ptr<SessionTable> sessions;
    std::unique_ptr<HwsProcesses> processes;
    // Clients whose process has started but whose link has not proven itself yet. They are in the
    // clients list too, which owns them.
    std::deque<WebClient*> waiting;
    std::deque<WebClient*> clients;
    std::list<HwsLink*> links;
    // The number of clients with the counted mark. The connection limit is compared with this and
    // not with the size of the clients list, which also holds refused browsers until their close
    // has gone out.
    unsigned activeConnections = 0;
    LoginThrottle throttle;
    WarningFold warnings;
    // Connections still in their TLS handshake or request head, and how many of each address.
    std::unordered_map<lws*, std::string> handshaking;
    std::unordered_map<std::string, unsigned> handshakesOf;
    // Many connections went before their request: the memory they held goes back at the next
    // quiet moment.
    unsigned handshakesEnded = 0;
    // One buffer for all answers and frames, which works because each use is filled and written
    // within one callback on the one thread. The LWS_PRE bytes in front are where the library puts
    // its frame header.
    unsigned char work[LWS_PRE + ReceiveBuffer];
    AcceptPause acceptPause;
    Tiller::Utility::LogFold pauseLog;
    // The timer entry sits beside a pointer to the server, because the timer callback gets nothing
    // but the entry and works its way back from there.
    struct WatchTimer
    {
        lws_sorted_usec_list_t sul;
        Impl* impl;
    } watchTimer{};
    // The library keeps pointers to these tables while the context lives, so they are members. The
    // last entry of each stays zero and ends the list.
    lws_protocols browserProtocols[3]{};
    lws_protocols hwsProtocols[2]{};
    lws_protocols redirectProtocols[2]{};

    std::atomic<bool> running{false};
    std::atomic<bool> keepRunning{true};
    // Copies for callers on other threads, who must not touch the process list or the session
    // table themselves.
    std::atomic<std::size_t> childCount{0};
    std::atomic<std::size_t> sessionCount{0};
    std::thread thread;

    // DisconnectAllClients from another thread.
    std::mutex requestLock;
    bool disconnectRequested = false;

    // Finds the server from a connection through the user pointer given when the context was
    // created; the protocol callbacks are plain C functions and can capture nothing.
    static Impl& Of(lws* wsi)
    {
        return *static_cast<Impl*>(lws_context_user(lws_get_context(wsi)));
    }

    bool InitContexts();
    void ServerThread();
    void Watch();
    void HandleRequests();
    void Shutdown();

    const VisuConfig* FindVisuByUrl(const std::string& url) const;
    const VisuConfig* FindVisuByName(const std::string& url) const;
    std::optional<SessionId> ReadSessionId(lws* wsi);
    // A visualisation without a password lets everyone in.
    bool IsAuthenticated(const SessionId& id, const VisuConfig& visu, bool markInUse)
    {
        if (!visu.authenticationRequired) {
            return true;
        }
        const bool authenticated = sessions->IsAuthenticated(id, visu.urlPath, markInUse);
        sessionCount = sessions->Size();
        return authenticated;
    }

    // Connections before their request.
    bool AdmitConnection(const lws_filter_network_conn_args& connection);
    void HandshakeStarted(lws* wsi);
    void HandshakeEnded(lws* wsi);
    // A warning that may repeat: once at once, then counted a minute long.
    void Warn(const std::string& line);
    void WriteDueWarnings();

    // HTTP.
    int OnHttp(lws* wsi, lws_callback_reasons reason, HttpData* data, void* in, std::size_t len);
    // Security headers, the cookie and the location; body: a short plain text.
    bool AddHeaders(lws* wsi, unsigned char** p, unsigned char* end,
                    const std::string& styleHashes);
    int Respond(lws* wsi, unsigned status, const std::string& location, const SessionId* cookie,
                const std::string& body = {}, const std::string& extraHeader = {});
    int NotFound(lws* wsi)
    {
        return Respond(wsi, HTTP_STATUS_NOT_FOUND, {}, nullptr, "Not found\n");
    }
    int BadRequest(lws* wsi)
    {
        return Respond(wsi, HTTP_STATUS_BAD_REQUEST, {}, nullptr, "Bad request\n");
    }
    int Logout(lws* wsi, const VisuConfig& visu);
    int CheckLogin(lws* wsi, HttpData& data);
    std::string ServedHost(lws* wsi, const std::string& host) const;
    int RedirectTo(lws* wsi, const VisuConfig& visu, const std::string& page,
                   const SessionId* cookie = nullptr);
    int ServeFile(lws* wsi, const std::string& file, const SessionId& id);
    int OnLoginBody(lws* wsi, HttpData& data);
    int OnRedirect(lws* wsi, lws_callback_reasons reason, RedirectData* data, void* in,
                   std::size_t len);

    // Browser WebSocket.
    int OnClient(lws* wsi, lws_callback_reasons reason, BrowserData* data, void* in,
                 std::size_t len);
    void Accept(lws* wsi, BrowserData& data);
    bool StartHwsProcess(WebClient& client, std::string& errorText);
    void RequestClose(WebClient& client, CloseRequest request);
    // After a round of the service in which an accept failed for want of descriptors.
    void PauseAfterFailedAccept();
    // The browser of a process whose link closed is closed with the process's end once it can
    // be reaped.
    void CloseWhenEnded(WebClient& client, std::uint32_t waitMs);

    // Daemon link.
    int OnHws(lws* wsi, lws_callback_reasons reason, HwsData* data, void* in, std::size_t len);
    bool CheckAnswer(HwsLink& link);

    // Relay.
    void Queue(FrameQueue& to, lws* sender, const void* in, std::size_t len);
    // -1: the write failed; 0: more to write; 1: nothing left.
    int WritePending(FrameQueue& queue);
    int WriteText(lws* wsi, const std::string& text);
    void EndSession(WebClient* client);
};

namespace {

CorvinWebServer* g_Instance = nullptr;

} // namespace

// The first call makes the one instance; later ones return it and ignore their port. The result is
// null when memory for it is short.
CorvinWebServer* CorvinWebServer::Create(std::uint16_t h2hPort)
{
    if (g_Instance == nullptr) {
        g_Instance = new (std::nothrow) CorvinWebServer(h2hPort);
    }
    return g_Instance;
}

CorvinWebServer* CorvinWebServer::Instance()
{
    return g_Instance;
}

CorvinWebServer::CorvinWebServer(std::uint16_t h2hPort) : m(std::make_unique<Impl>(h2hPort)) {}

CorvinWebServer::~CorvinWebServer()
{
    // The order matters: clear the flag, wake the service so that it sees the flag, wait for the
    // thread, and then end the processes, which the thread uses until its last callback.
    m->keepRunning = false;
    if (m->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m->requestLock);
            if (m->context != nullptr) {
                lws_cancel_service(m->context);
            }
        }
        // Outside the lock, because the thread takes the same lock to destroy its context and
        // would otherwise wait for this one forever.
        m->thread.join();
    }
    m->Shutdown();
    if (g_Instance == this) {
        g_Instance = nullptr;
    }
}

// If one of the two file names is empty, InitContexts uses the server's own certificate instead. A
// redirect of 0 leaves out the plain HTTP listener.
void CorvinWebServer::SetTlsFiles(const std::string& certificateFile,
                                  const std::string& privateKeyFile, std::uint16_t redirect)
{
    m->certificateFile = certificateFile;
    m->privateKeyFile = privateKeyFile;
    m->redirect = redirect;
}

void CorvinWebServer::SetCertificateDirectory(const std::string& directory)
{
    m->certificateDirectory = directory;
}

void CorvinWebServer::SetRedirectPort(std::uint16_t port)
{
    m->redirectPort = port;
}

void CorvinWebServer::SetConnectionLimit(unsigned limit)
{
    m->connectionLimit = limit;
}

void CorvinWebServer::SetMemoryThreshold(std::uint32_t mebibytes)
{
    m->memoryThreshold = mebibytes;
}

void CorvinWebServer::SetGuard(const WebGuardSettings& settings)
{
    m->guard = settings;
}

void CorvinWebServer::SetHwsProgram(const std::string& program,
                                    const std::vector<std::string>& ownArguments,
                                    const std::string& logFolder)
{
    m->program = program;
    m->ownArguments = ownArguments;
    m->hwsLogFolder = logFolder;
}

void CorvinWebServer::SetLinkPeers(std::function<void(std::uint32_t, const H2H::Secret&)> add,
                                   std::function<void(std::uint32_t)> remove)
{
    m->addPeer = std::move(add);
    m->removePeer = std::move(remove);
}

void CorvinWebServer::SetTicks(std::function<std::uint32_t()> ticks)
{
    m->ticks = std::move(ticks);
}

bool CorvinWebServer::ReadVisuConfig(const std::string& path)
{
    // The qualified name calls the free function; the bare one would call this method again.
    if (!WebInterface::ReadVisuConfig(path, m->visualisations)) {
        HALYARD_LOG(Log::Error, Channel)
            << "The visualisation configuration cannot be read: " << path << std::endl;
        return false;
    }
    return true;
}

const VisuMap& CorvinWebServer::Visualisations() const
{
    return m->visualisations;
}

bool CorvinWebServer::IsRunning() const
{
    return m->running;
}

std::uint16_t CorvinWebServer::ServerPort() const
{
    return m->serverPort;
}

std::uint16_t CorvinWebServer::DaemonLinkPort() const
{
    return m->daemonLinkPort;
}

std::uint16_t CorvinWebServer::RedirectPort() const
{
    return m->boundRedirectPort;
}

std::size_t CorvinWebServer::ChildProcesses() const
{
    return m->childCount;
}

std::size_t CorvinWebServer::SessionCount() const
{
    return m->sessionCount;
}

// Sets a flag and wakes the service; the closing itself happens in HandleRequests on the server
// thread, since the client list belongs to that thread. It returns before the clients are gone.
void CorvinWebServer::DisconnectAllClients()
{
    std::lock_guard<std::mutex> lock(m->requestLock);
    m->disconnectRequested = true;
    if (m->context != nullptr) {
        lws_cancel_service(m->context);
    }
}

bool CorvinWebServer::Start(std::uint16_t port, const std::string& webDirectory,
                            const std::string& fontsDirectory)
{
    if (m->running) {
        HALYARD_LOG(Log::Error, Channel) << "Web server is already running!" << std::endl;
        return false;
    }
    // A thread that ended by itself, after the service failed, is still joinable, and assigning a
    // new thread over it would terminate the program.
    if (m->thread.joinable()) {
        m->thread.join();
    }
    lws_set_log_level(LLL_ERR | LLL_WARN | LLL_NOTICE, OnLibraryLog);
    m->serverPort = port;
    m->webDirectory = webDirectory;
    m->fontsDirectory = fontsDirectory;
    // Logins and failure counts start empty with each start. The process list below is made once
    // and kept, along with the program settings it was made with.
    m->sessions = std::make_unique<SessionTable>(m->ticks, m->guard.sessionLifetimeMs);
    m->throttle = LoginThrottle(m->guard.login);
    if (!m->processes) {
        m->processes = std::make_unique<HwsProcesses>(m->program, m->ownArguments, m->ticks,
                                                      m->hwsLogFolder, m->guard.hwsLogsKept);
    }
    m->keepRunning = true;
    if (!m->InitContexts()) {
        HALYARD_LOG(Log::Error, Channel) << "Failed to initialize the web server." << std::endl;
        return false;
    }
    // Set before the thread exists: the thread clears it when it ends, and setting it afterwards
    // could overwrite that.
    m->running = true;
    try {
        m->thread = std::thread([impl = m.get()] { impl->ServerThread(); });
    } catch (const std::system_error&) {
        HALYARD_LOG(Log::Error, Channel) << "Error:unable to create thread." << std::endl;
        m->running = false;
        lws_context_destroy(m->context);
        m->context = nullptr;
        return false;
    }
    return true;
}

// Finds or makes the certificate, creates one library context and puts up to three listeners on
// it: browsers over HTTPS, processes on loopback, and the redirect from HTTP. The first two are
// required and their failure undoes everything; the third may fail. The bound ports are stored for
// other threads and for the processes' command data.
bool CorvinWebServer::Impl::InitContexts()
{
    HALYARD_LOG(Log::Info, Channel) << "Initializing server...!" << std::endl;
    if (certificateFile.empty() || privateKeyFile.empty()) {
        // Passwords and cookies never travel in the clear: without a certificate of the
        // project the server makes its own once.
        CertificateFiles files;
        std::string reason;
        if (!EnsureSelfSignedCertificate(certificateDirectory, files, reason)) {
            HALYARD_LOG(Log::Error, Channel)
                << "No certificate for the web server: " << reason << std::endl;
            SystemMessage::ShowMessageBox(
                "Error", "WebVisu: No certificate for the web server: " + reason, ErrorBoxFlags);
            return false;
        }
        certificateFile = files.certificate;
        privateKeyFile = files.privateKey;
        HALYARD_LOG(Log::Info, Channel)
            << "Self-signed certificate " << certificateFile << ", SHA-256 fingerprint "
            << CertificateFingerprint(certificateFile) << std::endl;
    }

    // The first protocol also gets the callbacks that belong to no WebSocket. For two of them the
    // user pointer is not an HttpData but the TLS context or the accepted connection's data, so
    // they are handled before the cast.
    browserProtocols[0] = {
        "http-only",
        [](lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
            if (reason == LWS_CALLBACK_OPENSSL_LOAD_EXTRA_SERVER_VERIFY_CERTS) {
                // TLS 1.2 and 1.3 only; 1.3 keeps OpenSSL's own suites.
                SSL_CTX_set_min_proto_version(static_cast<SSL_CTX*>(user), TLS1_2_VERSION);
                return 0;
            }
            // Comes right after the accept and before TLS work is spent on the connection; a
            // result other than 0 makes the library drop it.
            if (reason == LWS_CALLBACK_FILTER_NETWORK_CONNECTION) {
                return Of(wsi).AdmitConnection(
                           *static_cast<const lws_filter_network_conn_args*>(user))
                           ? 0
                           : 1;
            }
            return Of(wsi).OnHttp(wsi, reason, static_cast<HttpData*>(user), in, len);
        },
        sizeof(HttpData),
        0,
        0,
        nullptr,
        0};
    browserProtocols[1] = {
        "control-protocol",
        [](lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
            return Of(wsi).OnClient(wsi, reason, static_cast<BrowserData*>(user), in, len);
        },
        sizeof(BrowserData),
        ReceiveBuffer,
        0,
        nullptr,
        0};
    // The link's sole protocol, so it gets plain HTTP requests too; OnHws closes those.
    hwsProtocols[0] = {
        "daemon-hws-protocol",
        [](lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
            return Of(wsi).OnHws(wsi, reason, static_cast<HwsData*>(user), in, len);
        },
        sizeof(HwsData),
        ReceiveBuffer,
        0,
        nullptr,
        0};
    redirectProtocols[0] = {
        "http-only",
        [](lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
            if (reason == LWS_CALLBACK_FILTER_NETWORK_CONNECTION) {
                return Of(wsi).AdmitConnection(
                           *static_cast<const lws_filter_network_conn_args*>(user))
                           ? 0
                           : 1;
            }
            return Of(wsi).OnRedirect(wsi, reason, static_cast<RedirectData*>(user), in, len);
        },
        sizeof(RedirectData),
        0,
        0,
        nullptr,
        0};

    lws_context_creation_info info;
    // The library reads zero as "use the default", and the same struct is cleared again for each
    // listener so that nothing of the last one carries over.
    std::memset(&info, 0, sizeof info);
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.max_http_header_pool = 100;
    info.max_http_header_data = HeaderData;
    info.pt_serv_buf_size = ServiceReadBuffer;
    // A connection that does not finish its TLS handshake or its request head in time goes: a
    // crowd of half-open ones cannot hold the listener.
    info.timeout_secs = guard.handshakeSeconds;
    info.timeout_secs_ah_idle = guard.handshakeSeconds;
    info.user = this;
    info.port = CONTEXT_PORT_NO_LISTEN;
    {
        // DisconnectAllClients may look at the pointer at this moment.
        std::lock_guard<std::mutex> lock(requestLock);
        context = lws_create_context(&info);
    }
    if (context == nullptr) {
        SystemMessage::ShowMessageBox("Error",
                                      "WebVisu: Failed to start the the web server. The redirect "
                                      "feature will be disabled.",
                                      ErrorBoxFlags);
        HALYARD_LOG(Log::Error, Channel) << "Failed to create web context!" << std::endl;
        return false;
    }
    // Destroying the context also closes the listeners made so far, so a failed start leaves no
    // port open. It returns false so that the caller can return its result directly.
    auto fail = [this](const std::string& message, const char* line) {
        SystemMessage::ShowMessageBox("Error", message, ErrorBoxFlags);
        HALYARD_LOG(Log::Error, Channel) << line << std::endl;
        std::lock_guard<std::mutex> lock(requestLock);
        lws_context_destroy(context);
        context = nullptr;
        return false;
    };

    std::memset(&info, 0, sizeof info);
    info.port = serverPort;
    info.protocols = browserProtocols;
    info.vhost_name = "CLIENT<->DAEMON";
    // Plain HTTP on this port is let through to the request handling only to be told to use
    // HTTPS: nothing is served without TLS.
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT |
                   LWS_SERVER_OPTION_ALLOW_NON_SSL_ON_SSL_PORT |
                   LWS_SERVER_OPTION_ALLOW_HTTP_ON_HTTPS_LISTENER;
    info.ssl_cert_filepath = certificateFile.c_str();
    info.ssl_private_key_filepath = privateKeyFile.c_str();
    info.ssl_cipher_list = TlsCiphers;
    info.ssl_options_set = SSL_OP_NO_SSLv2 | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1;
    // WebSockets over HTTP/2 are not offered to browsers: one framing for the relay.
    info.alpn = "http/1.1";
    info.user = this;
    lws_vhost* browser = lws_create_vhost(context, &info);
    if (browser == nullptr) {
        return fail("WebVisu: Failed to start the web server. Please make sure no other "
                    "application is using port: " +
                        std::to_string(serverPort) + ". The WebVisu will be disabled.",
                    "Failed to create CLIENT<->DAEMON context!");
    }
    // With port 0 the system has chosen one; this reads back which.
    serverPort = static_cast<std::uint16_t>(lws_get_vhost_port(browser));

    std::memset(&info, 0, sizeof info);
    // The system picks a free port, which reaches the processes through HwsLaunch.
    info.port = 0;
    // Loopback only: with IPv6 on, the library binds an IPv4 address of a vhost to every
    // interface instead.
    info.iface = "127.0.0.1";
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.protocols = hwsProtocols;
    info.vhost_name = "DAEMON<->HWS";
    info.user = this;
    lws_vhost* link = lws_create_vhost(context, &info);
    if (link == nullptr) {
        return fail("WebVisu: Failed to start the web server. Please make sure no other "
                    "application is using port: 0. The WebVisu will be disabled.",
                    "Failed to create DAEMON<->HWS context!");
    }
    daemonLinkPort = static_cast<std::uint16_t>(lws_get_vhost_port(link));
    HALYARD_LOG(Log::Info, Channel) << "Daemon link on 127.0.0.1:" << daemonLinkPort << std::endl;

    if (redirect != 0) {
        std::memset(&info, 0, sizeof info);
        info.port = redirectPort;
        info.protocols = redirectProtocols;
        info.vhost_name = "HTTP->HTTPS";
        info.user = this;
        lws_vhost* redirector = lws_create_vhost(context, &info);
        if (redirector == nullptr) {
            // Port 80 needs privileges the daemon seldom has: the HTTPS server runs on.
            HALYARD_LOG(Log::Warning, Channel)
                << "The redirect from HTTP to HTTPS cannot listen on port " << redirectPort
                << "; browsers must use https:// themselves." << std::endl;
        } else {
            boundRedirectPort = static_cast<std::uint16_t>(lws_get_vhost_port(redirector));
        }
    }
    HALYARD_LOG(Log::Info, Channel)
        << "Server successfully initialized...! https://localhost:" << serverPort << "/"
        << std::endl;
    return true;
}

// The server thread: it arms the one-second watch, then serves until keepRunning goes false or the
// service fails. Then it tears down in a fixed order: the timer, the context with its connections,
// the objects that their close callbacks left, and running last.
void CorvinWebServer::Impl::ServerThread()
{
    HALYARD_LOG(Log::Info, Channel) << "Starting server...!" << std::endl;
    watchTimer.impl = this;
    lws_sul_schedule(
        context, 0, &watchTimer.sul,
        [](lws_sorted_usec_list_t* sul) {
            Impl* impl = lws_container_of(sul, WatchTimer, sul)->impl;
            impl->Watch();
            // The library's timer fires once, so the callback arms it again after each Watch.
            lws_sul_schedule(impl->context, 0, &impl->watchTimer.sul, impl->watchTimer.sul.cb,
                             LWS_US_PER_SEC);
        },
        LWS_US_PER_SEC);
    while (keepRunning) {
        // Waits for network events or the timer. lws_cancel_service ends the wait early, which is
        // how another thread's stop or disconnect request gets noticed at once.
        if (lws_service(context, 0) < 0) {
            break;
        }
        HandleRequests();
        PauseAfterFailedAccept();
    }
    HALYARD_LOG(Log::Info, Channel) << "Stopping server...!" << std::endl;
    lws_sul_cancel(&watchTimer.sul);
    {
        std::lock_guard<std::mutex> lock(requestLock);
        // The close callbacks run inside this call and still use clients, links, sessions and
        // processes, so none of those may be released before it.
        lws_context_destroy(context);
        context = nullptr;
    }
    // Destroying the context closed every connection; what their close left is released.
    for (WebClient* client : clients) {
        delete client;
    }
    clients.clear();
    waiting.clear();
    for (HwsLink* link : links) {
        delete link;
    }
    links.clear();
    running = false;
}

// Ends the remaining processes. The destructor calls it after joining the thread, which would
// otherwise use the process list at the same time.
void CorvinWebServer::Impl::Shutdown()
{
    if (processes) {
        processes->EndAll(5000);
        childCount = 0;
    }
}

// Runs after each round of the service. Without the wait, a listener with a pending connection and
// no free descriptor would wake the loop again at once and keep the processor busy.
void CorvinWebServer::Impl::PauseAfterFailedAccept()
{
    bool first = false;
    const auto pause = acceptPause.Take(first);
    if (!pause) {
        return;
    }
    // Logged for the first pause of a spell and folded further by pauseLog, so that spells in
    // quick succession do not fill the log.
    if (first && pauseLog.Note("", std::chrono::steady_clock::now()).write) {
        HALYARD_LOG(Log::Warning, Channel)
            << "Cannot accept a connection: the descriptors are used up; accepting paused "
               "until descriptors are free"
            << std::endl;
    }
    // The whole service waits: the library offers no way to leave only its listeners out.
    const auto end = std::chrono::steady_clock::now() + *pause;
    while (keepRunning && std::chrono::steady_clock::now() < end) {
        // Sleeps in slices of at most 20 ms, so a stop does not have to wait for the end of a long
        // pause.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), end - std::chrono::steady_clock::now()));
    }
}

void CorvinWebServer::Impl::HandleRequests()
{
    bool disconnect = false;
    {
        std::lock_guard<std::mutex> lock(requestLock);
        // Takes and clears the request in one step; the lock is free again before the clients are
        // visited.
        std::swap(disconnect, disconnectRequested);
    }
    if (!disconnect) {
        return;
    }
    for (WebClient* client : clients) {
        // A client that is closing already keeps its first reason. RequestClose frees nothing, so
        // the list does not change under the loop.
        if (!client->close && client->browser.wsi != nullptr) {
            RequestClose(*client, {CloseDisconnectAll, {}});
        }
    }
}

// The once-a-second round: closes browsers whose process ended before or after its link stood,
// drops links that do not answer, and does the housekeeping of processes, folded warnings and
// memory. It finds what brings no network event of its own.
void CorvinWebServer::Impl::Watch()
{
    for (WebClient* client : waiting) {
        // The close request marks a client as dealt with, so a later round does not ask for the
        // same exit code again.
        if (!client->counted || client->closeRequested) {
            continue;
        }
        const int code = processes->ExitCode(client->pid);
        if (code == ExitCodeStillActive) {
            continue;
        }
        if (code != 0) {
            HALYARD_LOG(Log::Warning, Channel)
                << "HWS has exited with error: '" << code << "'." << std::endl;
        }
        RequestClose(*client, ProcessEndedClose(code));
    }
    for (WebClient* client : clients) {
        // Asks without waiting, so that one slow process does not hold up the round.
        if (client->awaitingEnd && client->browser.wsi != nullptr) {
            CloseWhenEnded(*client, 0);
        }
    }
    const std::uint32_t now = ticks();
    for (HwsLink* link : links) {
        // The unsigned difference holds across the wrap of the ticks: started at 4294967000 and
        // now 1800 gives 2096 ms, which is over the 2000 allowed.
        if (link->client == nullptr && !link->closing && now - link->startedAt > AnswerTimeoutMs) {
            HALYARD_LOG(Log::Warning, Channel) << "HWS link: no answer to the challenge within "
                                               << AnswerTimeoutMs << " ms; closed." << std::endl;
            // A connection is closed by returning -1 from its own callback, so this marks the link
            // and asks for one.
            link->closing = true;
            lws_callback_on_writable(link->wsi);
        }
    }
    processes->Watch();
    childCount = processes->Running();
    WriteDueWarnings();
    if (handshakesEnded >= 100 && handshaking.empty()) {
        // The buffers of a crowd of aborted handshakes stay with the allocator otherwise.
        handshakesEnded = 0;
        malloc_trim(0);
    }
}

// Looks up the visualisation by the part of the URL that names it. The result points into the map
// and is null when the URL gives no segment or the map has none such.
const VisuConfig* CorvinWebServer::Impl::FindVisuByUrl(const std::string& url) const
{
    const auto segment = VisuSegment(url);
    if (!segment) {
        return nullptr;
    }
    auto found = visualisations.find(*segment);
    return found == visualisations.end() ? nullptr : &found->second;
}

// The processes name their visualisation and not its URL path, which is the map's key, so this
// searches all entries. A leading slash is dropped first; of two equal names the first in path
// order wins.
const VisuConfig* CorvinWebServer::Impl::FindVisuByName(const std::string& url) const
{
    const std::string name = !url.empty() && url.front() == '/' ? url.substr(1) : url;
    for (const auto& [path, visu] : visualisations) {
        if (visu.name == name) {
            return &visu;
        }
    }
    return nullptr;
}

// Gives the id of the "SID" cookie, or nothing when the cookie is missing, does not fit the area,
// or is not a well-formed id. Callers treat all of these alike, as a browser without a session.
std::optional<SessionId> CorvinWebServer::Impl::ReadSessionId(lws* wsi)
{
    char cookie[CookieArea];
    if (lws_hdr_total_length(wsi, WSI_TOKEN_HTTP_COOKIE) <= 0 ||
        lws_hdr_copy(wsi, cookie, sizeof cookie, WSI_TOKEN_HTTP_COOKIE) < 0) {
        return std::nullopt;
    }
    const auto value = CookieValue(cookie, "SID");
    if (!value) {
        return std::nullopt;
    }
    const auto id = ParseSessionId(*value);
    // SessionId{} stands for "no cookie" in OnClient and OnLoginBody, so a cookie may not bring
    // that same value.
    if (!id || IsZero(*id)) {
        // The value may be someone's session: it is not logged.
        HALYARD_LOG(Log::Error, Channel) << "Failed to parse session id from GUID string ("
                                         << value->size() << " bytes)" << std::endl;
        return std::nullopt;
    }
    return id;
}

// Decides about a connection just accepted, before a handshake starts. It refuses one that got a
// descriptor from the reserve and one from an address that has too many handshakes open. The
// counts it reads are kept by HandshakeStarted and HandshakeEnded.
bool CorvinWebServer::Impl::AdmitConnection(const lws_filter_network_conn_args& connection)
{
    if (Tiller::Utility::IsInDescriptorReserve(connection.accept_fd)) {
        // Has the loop pause as after a failed accept, so that the reserve is not eaten up by
        // further connections.
        AcceptPause::NoteReserveReached();
        return false;
    }
    const std::string peer = SocketAddress(connection.accept_fd, false);
    // A cap of 0 switches the check off; without a readable address there is nothing to count
    // under.
    if (guard.handshakesPerAddress == 0 || peer.empty()) {
        return true;
    }
    auto found = handshakesOf.find(peer);
    // Counts the connections before this one: with a cap of 8, the eighth is admitted while seven
    // are open, and the ninth is refused.
    if (found == handshakesOf.end() || found->second < guard.handshakesPerAddress) {
        return true;
    }
    // The line names the cap, not a count, so that the refusals of one address fold into one.
    Warn("Refused a connection from " + peer + ": " + std::to_string(guard.handshakesPerAddress) +
         " of its connections are still in their handshake");
    ++handshakesEnded;
    return false;
}

void CorvinWebServer::Impl::HandshakeStarted(lws* wsi)
{
    const std::string peer = SocketAddress(lws_get_socket_fd(wsi), false);
    // emplace reports whether the connection is new, so a second call for the same one does not
    // raise the count again.
    if (!peer.empty() && handshaking.emplace(wsi, peer).second) {
        ++handshakesOf[peer];
    }
}

// Called when a request arrives and once more when the connection is destroyed. The first call
// removes the entry and the second finds none, so the address's count goes down once for each
// connection.
void CorvinWebServer::Impl::HandshakeEnded(lws* wsi)
{
    auto found = handshaking.find(wsi);
    if (found == handshaking.end()) {
        return;
    }
    ++handshakesEnded;
    auto count = handshakesOf.find(found->second);
    // Addresses with no open handshake leave the map, which keeps it from growing with each
    // address ever seen.
    if (count != handshakesOf.end() && --count->second == 0) {
        handshakesOf.erase(count);
    }
    handshaking.erase(found);
}

// The text itself is the key for folding. Something that changes from call to call, such as a
// counter or a time, would make each line a new key and defeat it.
void CorvinWebServer::Impl::Warn(const std::string& line)
{
    if (warnings.Note(line, ticks())) {
        HALYARD_LOG(Log::Warning, Channel) << line << std::endl;
    }
}

void CorvinWebServer::Impl::WriteDueWarnings()
{
    for (const auto& [line, repeats] : warnings.Due(ticks())) {
        HALYARD_LOG(Log::Warning, Channel)
            << line << " (" << repeats << " more within a minute)" << std::endl;
    }
}

// Writes the headers at *p and moves it on; false means they did not fit before end. The names
// carry their colon because the library wants them so.
bool CorvinWebServer::Impl::AddHeaders(lws* wsi, unsigned char** p, unsigned char* end,
                                       const std::string& styleHashes)
{
    const std::pair<const char*, std::string> headers[] = {
        {"content-security-policy:", ContentSecurityPolicy(styleHashes)},
        {"x-frame-options:", "DENY"},
        {"x-content-type-options:", "nosniff"},
        {"strict-transport-security:", "max-age=31536000"},
    };
    for (const auto& [name, value] : headers) {
        if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                        reinterpret_cast<const unsigned char*>(value.data()),
                                        static_cast<int>(value.size()), p, end) != 0) {
            return false;
        }
    }
    return true;
}

namespace {

bool AddNamedHeader(lws* wsi, const char* name, const std::string& value, unsigned char** p,
                    unsigned char* end)
{
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<int>(value.size()), p, end) == 0;
}

// Secure keeps the cookie off plain HTTP, HttpOnly hides it from scripts, and SameSite=Strict
// holds it back on requests that other sites cause.
std::string CookieText(const SessionId* id)
{
    // No id: the browser drops the cookie it holds.
    return id != nullptr
               ? "SID=" + SessionIdText(*id) + "; Path=/; Secure; HttpOnly; SameSite=Strict"
               : "SID=; Path=/; Max-Age=0; Secure; HttpOnly; SameSite=Strict";
}

} // namespace

// Sends a complete short answer: status, common headers, optional location, cookie and extra
// header, then the body. Like the other HTTP handlers it returns what the callback returns: 0 to
// keep the connection, -1 to have it closed.
int CorvinWebServer::Impl::Respond(lws* wsi, unsigned status, const std::string& location,
                                   const SessionId* cookie, const std::string& body,
                                   const std::string& extraHeader)
{
    unsigned char* start = work + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = work + sizeof work - 1;
    if (lws_add_http_header_status(wsi, status, &p, end) != 0 || !AddHeaders(wsi, &p, end, {})) {
        return -1;
    }
    if (!location.empty() &&
        lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_LOCATION,
                                     reinterpret_cast<const unsigned char*>(location.data()),
                                     static_cast<int>(location.size()), &p, end) != 0) {
        return -1;
    }
    if (cookie != nullptr && !AddNamedHeader(wsi, "set-cookie:", CookieText(cookie), &p, end)) {
        return -1;
    }
    if (!extraHeader.empty()) {
        // Expects "name: value" with one space. "retry-after: 5" is split into "retry-after:",
        // with the colon, and "5", which starts two characters after the colon's position.
        const std::size_t colon = extraHeader.find(':');
        if (!AddNamedHeader(wsi, extraHeader.substr(0, colon + 1).c_str(),
                            extraHeader.substr(colon + 2), &p, end)) {
            return -1;
        }
    }
    if (!body.empty()) {
        const std::string type = "text/plain; charset=utf-8";
        if (lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_CONTENT_TYPE,
                                         reinterpret_cast<const unsigned char*>(type.data()),
                                         static_cast<int>(type.size()), &p, end) != 0) {
            return -1;
        }
    }
    // Sent for an empty body as well; on a connection that stays open the browser needs the length
    // to know where the answer ends.
    if (lws_add_http_header_content_length(wsi, body.size(), &p, end) != 0 ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    if (!body.empty()) {
        const std::size_t length = std::min(body.size(), ReceiveBuffer);
        // The headers were written out by the call above, so the same area can take the body.
        std::memcpy(work + LWS_PRE, body.data(), length);
        if (lws_write(wsi, work + LWS_PRE, length, LWS_WRITE_HTTP_FINAL) < 0) {
            return -1;
        }
    }
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

int CorvinWebServer::Impl::RedirectTo(lws* wsi, const VisuConfig& visu, const std::string& page,
                                      const SessionId* cookie)
{
    // Status 303 makes the browser fetch the target with GET, also when it came here by posting
    // the login form.
    return Respond(wsi, HTTP_STATUS_SEE_OTHER, JoinVisuPath(visu.urlPath, page), cookie);
}

// Sends a file whose path OnHttp has already checked. Each answer sets the session cookie, so a
// browser that came without one holds an id from its first page on, though not one that is logged
// in.
int CorvinWebServer::Impl::ServeFile(lws* wsi, const std::string& file, const SessionId& id)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return NotFound(wsi);
    }
    HALYARD_LOG(Log::Info, Channel)
        << "SERVING: " << file << " wsi: " << static_cast<const void*>(wsi) << " SID: <set>"
        << std::endl;
    unsigned char* start = work + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = work + sizeof work - 1;
    const std::string type = MimeType(file);
    // Computed from the file at each request, so the policy fits a page that was edited while the
    // server runs.
    const std::string styleHashes = type == "text/html" ? InlineStyleHashes(file) : std::string();
    if (!AddHeaders(wsi, &p, end, styleHashes) ||
        !AddNamedHeader(wsi, "set-cookie:", CookieText(&id), &p, end)) {
        return -1;
    }
    const int result =
        lws_serve_http_file(wsi, file.c_str(), type.c_str(), reinterpret_cast<const char*>(start),
                            static_cast<int>(p - start));
    if (result < 0) {
        return -1;
    }
    // A positive result means that the whole file is out. With 0 the library goes on sending and
    // reports the end as LWS_CALLBACK_HTTP_FILE_COMPLETION, where the transaction is completed
    // instead.
    if (result > 0 && lws_http_transaction_completed(wsi)) {
        return -1;
    }
    return 0;
}

// Handles page requests and the login form. A GET is answered within the LWS_CALLBACK_HTTP case. A
// POST is noted there, gathered by the body cases and answered by OnLoginBody, at once or later
// from the timer. The order of the checks in the request case matters, as each relies on the
// earlier ones.
int CorvinWebServer::Impl::OnHttp(lws* wsi, lws_callback_reasons reason, HttpData* data, void* in,
                                  std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED:
        HandshakeStarted(wsi);
        return 0;
    case LWS_CALLBACK_WSI_DESTROY:
        HandshakeEnded(wsi);
        return 0;
    case LWS_CALLBACK_HTTP: {
        HandshakeEnded(wsi);
        if (!lws_is_ssl(wsi)) {
            // Plain HTTP on the HTTPS port: a word of where to go, and nothing served.
            return Respond(wsi, HTTP_STATUS_BAD_REQUEST, {}, nullptr,
                           "This panel is served over HTTPS only: use an https:// address.\n");
        }
        const std::string url(static_cast<const char*>(in), len);
        HALYARD_LOG(Log::Info, Channel) << "HTTP REQUEST: " << url << std::endl;
        if (url.empty() || url.front() != '/') {
            return BadRequest(wsi);
        }
        const VisuConfig* visu = FindVisuByUrl(url);
        if (visu == nullptr) {
            return NotFound(wsi);
        }
        const std::string page = StripVisuPrefix(url, StartPage);
        if (page.empty()) {
            return BadRequest(wsi);
        }
        const std::string canonical = JoinVisuPath(visu->urlPath, page);
        if (canonical.size() + 1 > UrlArea) {
            return BadRequest(wsi);
        }
        std::memcpy(data->path, canonical.c_str(), canonical.size() + 1);
        // One page has one address: a URL that names it in another form is sent to the canonical
        // one before anything is served.
        if (canonical != url) {
            return RedirectTo(wsi, *visu, page);
        }
        if (page == LogoutPage) {
            return Logout(wsi, *visu);
        }
        // At the limit the start page leads to the notice and, once a place is free, the notice
        // leads back. Other files stay available, as the notice page needs some too. Accept checks
        // the limit again, because pages alone take no place.
        if (activeConnections >= connectionLimit && page == StartPage) {
            return RedirectTo(wsi, *visu, LimitPage);
        }
        if (activeConnections < connectionLimit && page == LimitPage) {
            return RedirectTo(wsi, *visu, StartPage);
        }
        std::string file;
        if (HasTtfExtension(page)) {
            if (!IsFontPage(page)) {
                return BadRequest(wsi);
            }
            // The path mapper resolves the name within the fonts directory; no result means there
            // is no font to serve there.
            const auto confined = Tiller::Utility::PathMapper::Instance()->ConfinedPath(
                page.substr(1), fontsDirectory);
            if (!confined) {
                return NotFound(wsi);
            }
            file = *confined;
        } else if (InFileTable(page)) {
            file = webDirectory + page;
        } else {
            return NotFound(wsi);
        }
        const auto cookieId = ReadSessionId(wsi);
        const SessionId id = cookieId ? *cookieId : NewSessionId();
        data->post = lws_hdr_total_length(wsi, WSI_TOKEN_POST_URI) > 0;
        // A kept-open connection can carry several requests with the same HttpData, so what the
        // last one left is cleared.
        data->bodySize = 0;
        data->loginWaiting = false;
        if (data->post) {
            // The login form: answered when its body has arrived.
            return 0;
        }
        // A page request asks without marking the session as used; that mark belongs to the
        // WebSocket, whose end releases it again.
        const bool authenticated = IsAuthenticated(id, *visu, false);
        sessionCount = sessions->Size();
        if (!authenticated && page != LoginPage) {
            return RedirectTo(wsi, *visu, LoginPage);
        }
        if (authenticated && visu->authenticationRequired && page == LoginPage) {
            return RedirectTo(wsi, *visu, StartPage);
        }
        return ServeFile(wsi, file, id);
    }
    case LWS_CALLBACK_HTTP_BODY:
        // Checked before the copy, so the sum of all parts stays within the body area. Data for a
        // request that is not a POST closes the connection.
        if (!data->post || data->bodySize + len > MaxLoginBody) {
            return -1;
        }
        if (len > 0) {
            std::memcpy(data->body + data->bodySize, in, len);
            data->bodySize += len;
        }
        return 0;
    case LWS_CALLBACK_HTTP_BODY_COMPLETION:
        return data->post ? OnLoginBody(wsi, *data) : -1;
    case LWS_CALLBACK_TIMER:
        // The wait given by the throttle is over. The flag is false if the login was settled
        // meanwhile, and the timer then does nothing.
        return data->loginWaiting ? CheckLogin(wsi, *data) : 0;
    case LWS_CALLBACK_CLOSED_HTTP:
        // The browser left during the wait. Without Dropped the throttle would count that attempt
        // as still waiting and refuse the next ones of this address.
        if (data != nullptr && data->loginWaiting) {
            data->loginWaiting = false;
            if (const VisuConfig* visu = FindVisuByUrl(data->path)) {
                throttle.Dropped(std::string(data->peer) + " " + visu->urlPath);
            }
        }
        return 0;
    case LWS_CALLBACK_HTTP_FILE_COMPLETION:
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    case LWS_CALLBACK_ESTABLISHED:
        // A WebSocket without the browser protocol.
        return -1;
    default:
        return lws_callback_http_dummy(wsi, reason, data, in, len);
    }
}

// Forgets the login, closes panels that are open with it and has the browser drop its cookie. It
// redirects to the login page even if there was no session to end.
int CorvinWebServer::Impl::Logout(lws* wsi, const VisuConfig& visu)
{
    const auto cookieId = ReadSessionId(wsi);
    if (cookieId && visu.authenticationRequired) {
        sessions->Remove(*cookieId, visu.urlPath);
        sessionCount = sessions->Size();
        // A panel still open with the session ends too.
        for (WebClient* client : clients) {
            // Comparing addresses is enough, since all of these pointers lead into the one
            // visualisation map.
            if (client->visu == &visu && client->sessionId == *cookieId && !client->close) {
                // Set here because the server starts this close: EndSession then removes the login
                // instead of keeping it for its released lifetime.
                client->browserCloseCode = CloseLogout;
                RequestClose(*client, {CloseLogout, "logout"});
            }
        }
    }
    // Respond takes a null cookie as "no cookie header", so the header that deletes the cookie
    // goes in as the extra one.
    return Respond(wsi, HTTP_STATUS_SEE_OTHER, JoinVisuPath(visu.urlPath, LoginPage), nullptr, {},
                   "set-cookie: " + CookieText(nullptr));
}

// Runs when the form has arrived completely. The throttle decides first: refuse with status 429,
// check at once, or check after a wait. The password is not looked at before CheckLogin, so a
// refused attempt learns nothing about it.
int CorvinWebServer::Impl::OnLoginBody(lws* wsi, HttpData& data)
{
    data.post = false;
    const VisuConfig* visu = FindVisuByUrl(data.path);
    if (visu == nullptr) {
        return -1;
    }
    const auto cookieId = ReadSessionId(wsi);
    // A browser that is logged in already, or a visualisation without a password, skips the
    // throttle, and the attempt is not counted.
    if (IsAuthenticated(cookieId ? *cookieId : SessionId{}, *visu, false)) {
        return RedirectTo(wsi, *visu, StartPage);
    }
    const std::string peer = PeerAddress(wsi);
    std::snprintf(data.peer, sizeof data.peer, "%s", peer.c_str());
    // Address and URL path together, built the same way in CheckLogin and in the close case; a
    // difference would leave the attempt waiting under its old key.
    const std::string key = peer + " " + visu->urlPath;
    const LoginThrottle::Decision decision = throttle.Admit(key, ticks());
    if (decision.verdict == LoginThrottle::Verdict::Refused) {
        Warn("Login attempts to the visualisation " + visu->urlPath + " from " + peer +
             " refused unchecked: too many failed");
        // Rounded up, so the browser is not told to come back too early: 1001 ms gives 2 s, 1000
        // ms gives 1 s. The header below names at least 1.
        const std::uint32_t seconds = (decision.waitMs + 999) / 1000;
        return Respond(wsi, TooManyRequests, {}, nullptr,
                       "Too many failed logins: try again in " + std::to_string(seconds) + " s.\n",
                       "retry-after: " + std::to_string(std::max<std::uint32_t>(seconds, 1)));
    }
    data.loginWaiting = true;
    if (decision.waitMs == 0) {
        return CheckLogin(wsi, data);
    }
    // The answer waits on this connection's timer; the thread serves everyone else meanwhile.
    lws_set_timeout(wsi, PENDING_TIMEOUT_HTTP_CONTENT,
                    static_cast<int>(decision.waitMs / 1000 + guard.handshakeSeconds + 5));
    // The library's own timeout, set above, must come later than this timer: for a wait of 30000
    // ms it is 30 s plus handshakeSeconds plus 5 s. The cast comes before the multiplication so
    // that the microseconds are computed in 64 bits.
    lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(decision.waitMs) * 1000);
    return 0;
}

// Compares the password and reports the result to the throttle. Past the lookup each path calls
// Succeeded or Failed, which ends the waiting that Admit began. It runs straight from OnLoginBody
// or from the timer, so it relies on what HttpData holds and not on the request.
int CorvinWebServer::Impl::CheckLogin(lws* wsi, HttpData& data)
{
    data.loginWaiting = false;
    const VisuConfig* visu = FindVisuByUrl(data.path);
    if (visu == nullptr) {
        return -1;
    }
    // The attempt has its turn now, so the timeout for the wait is lifted before the answer is
    // written.
    lws_set_timeout(wsi, NO_PENDING_TIMEOUT, 0);
    const std::string key = std::string(data.peer) + " " + visu->urlPath;
    const auto password = PasswordOfForm(std::string(data.body, data.bodySize));
    // A form without a password gives no digest and then counts as a failure like a wrong one.
    const auto digest = password ? Users::ComputePasswordDigest(1, *password) : std::nullopt;
    if (digest && Users::DigestEquals(*digest, visu->passwordDigest)) {
        throttle.Succeeded(key);
        // A new id: one that a stranger may have planted in the browser stays logged out.
        const SessionId fresh = NewSessionId();
        sessions->Add(fresh, visu->urlPath);
        sessionCount = sessions->Size();
        return RedirectTo(wsi, *visu, StartPage, &fresh);
    }
    throttle.Failed(key, ticks());
    Warn("Failed login to the visualisation " + visu->urlPath + " from " + data.peer);
    return RedirectTo(wsi, *visu, LoginPage);
}

// Returns the host to put into the redirect: the requested one if it is this machine's name or, on
// a loopback connection, a loopback name, and otherwise the local address of the connection. An
// empty result, when that address cannot be read, leads to a "Bad request" answer.
std::string CorvinWebServer::Impl::ServedHost(lws* wsi, const std::string& host) const
{
    // The name the daemon's certificate is made for, or the address the request came in on:
    // a redirect never sends a browser to a host that a stranger's Host header named.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') {
        std::string lower = host;
        std::string own = name;
        // Host names do not depend on case, so both sides are lowered for the comparison; the
        // browser's own spelling is returned.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        std::transform(own.begin(), own.end(), own.begin(), ::tolower);
        if (lower == own) {
            return host;
        }
    }
    const std::string local = SocketAddress(lws_get_socket_fd(wsi), true);
    const bool loopback = local == "127.0.0.1" || local == "::1";
    if (loopback && (host == "localhost" || host == local || host == "[" + local + "]")) {
        return host;
    }
    if (local.empty()) {
        return {};
    }
    // An IPv6 address needs brackets in a URL, where the colon would otherwise look like the start
    // of the port.
    return local.find(':') != std::string::npos ? "[" + local + "]" : local;
}

// Answers each request on the plain HTTP port with the same path and query on the HTTPS port.
// These connections count as handshakes until their request arrives, just like those on the main
// port.
int CorvinWebServer::Impl::OnRedirect(lws* wsi, lws_callback_reasons reason, RedirectData* data,
                                      void* in, std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED:
        HandshakeStarted(wsi);
        return 0;
    case LWS_CALLBACK_WSI_DESTROY:
        HandshakeEnded(wsi);
        return 0;
    case LWS_CALLBACK_HTTP: {
        HandshakeEnded(wsi);
        std::optional<std::string> host;
        // A missing header and one of 256 bytes or more both come back empty and end in "Bad
        // request".
        const std::string header = HeaderText(wsi, WSI_TOKEN_HOST, 256);
        if (!header.empty()) {
            host = HostOfHeader(header);
        }
        const std::string served = host ? ServedHost(wsi, *host) : std::string();
        if (served.empty()) {
            return Respond(wsi, HTTP_STATUS_BAD_REQUEST, {}, nullptr, "Bad request\n");
        }
        const std::string path(static_cast<const char*>(in), len);
        const std::string query = HeaderText(wsi, WSI_TOKEN_HTTP_URI_ARGS, 2048);
        // Uses the bound port, which may differ from the configured one, and encodes path and
        // query separately because a query follows rules of its own.
        std::string location = "https://" + served + ":" + std::to_string(serverPort.load()) +
                               PercentEncode(path.empty() ? std::string("/") : path, false);
        if (!query.empty()) {
            location += "?" + PercentEncode(query, true);
        }
        return Respond(wsi, HTTP_STATUS_FOUND, location, nullptr);
    }
    default:
        return lws_callback_http_dummy(wsi, reason, data, in, len);
    }
}

// The browser side of the relay. The filter case checks the upgrade, Accept creates the client,
// received frames go to the process's queue and the writable case empties the browser's queue or
// closes. After CLOSED the client lives on until the process's link has closed too.
int CorvinWebServer::Impl::OnClient(lws* wsi, lws_callback_reasons reason, BrowserData* data,
                                    void* in, std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_WSI_DESTROY:
        HandshakeEnded(wsi);
        return 0;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
        HandshakeEnded(wsi);
        // Only the panel's own page may open its socket: a page of another site (or of another
        // port of this host) would otherwise act with the browser's cookie.
        if (!lws_is_ssl(wsi) || !IsOwnOrigin(HeaderText(wsi, WSI_TOKEN_ORIGIN, 512),
                                             HeaderText(wsi, WSI_TOKEN_HOST, 512))) {
            Warn("Refused a WebSocket from " + PeerAddress(wsi) +
                 ": not from the panel's own page");
            return 1;
        }
        const auto cookieId = ReadSessionId(wsi);
        const int length = lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI);
        if (length < 0 || static_cast<std::size_t>(length) + 1 > UrlArea) {
            HALYARD_LOG(Log::Error, Channel)
                << "Failed to read URL it is too long: " << length + 1 << std::endl;
            return 1;
        }
        if (lws_hdr_copy(wsi, data->url, UrlArea, WSI_TOKEN_GET_URI) < 0) {
            HALYARD_LOG(Log::Error, Channel) << "Failed to read URL." << std::endl;
            return 1;
        }
        HALYARD_LOG(Log::Info, Channel) << "C-D: CLIENT-URL: " << data->url
                                        << " SID: " << (cookieId ? "<set>" : "<NONE>") << std::endl;
        const VisuConfig* visu = FindVisuByUrl(data->url);
        if (visu == nullptr) {
            HALYARD_LOG(Log::Error, Channel)
                << "C-D: FAILED TO FIND REQUESTED VISU: " << data->url << std::endl;
            return 1;
        }
        const SessionId id = cookieId ? *cookieId : SessionId{};
        // Marks the session as in use, so it does not expire while the panel is open; EndSession
        // releases it.
        if (!IsAuthenticated(id, *visu, true)) {
            HALYARD_LOG(Log::Info, Channel)
                << "C-D: Failed to authenticate user for visu: " << data->url << std::endl;
            return 1;
        }
        data->sessionId = id;
        // Stays null until Accept has run; the receive and writable cases close a connection that
        // has no client.
        data->client = nullptr;
        return 0;
    }
    case LWS_CALLBACK_ESTABLISHED:
        Accept(wsi, *data);
        return 0;
    case LWS_CALLBACK_RECEIVE: {
        WebClient* client = data->client;
        if (client == nullptr) {
            return -1;
        }
        // Queued even while the process has not connected yet; hws.wsi is null then, and the
        // frames go out after the link has joined and got its "PEER: " line.
        Queue(client->hws, wsi, in, len);
        if (client->hws.wsi != nullptr) {
            lws_callback_on_writable(client->hws.wsi);
        }
        return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        WebClient* client = data->client;
        if (client == nullptr) {
            return -1;
        }
        // Two reasons to close: the process's link has gone and its end is known, or a close was
        // requested. While awaitingEnd is set the browser stays open, so that it can still be told
        // the exit code. Frames still queued are not sent once this holds.
        if ((client->hws.closed && !client->awaitingEnd) || client->closeRequested) {
            if (client->close) {
                char reasonText[MaxCloseReason + 1];
                const std::size_t length = client->close->WriteReason(reasonText);
                lws_close_reason(wsi, static_cast<lws_close_status>(client->close->code),
                                 reinterpret_cast<unsigned char*>(reasonText), length);
            }
            // The code and reason set above go out in the close frame that the library sends on
            // this result.
            return -1;
        }
        const int written = WritePending(client->browser);
        if (written < 0) {
            return -1;
        }
        // One fragment is written for each writable callback, so this asks for the next one as
        // long as some remain.
        if (written == 0) {
            lws_callback_on_writable(wsi);
        }
        return 0;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
        if (len >= 2 && data->client != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(in);
            // The close frame starts with the code, high byte first: 0x03 and 0xE8 give 1000.
            const std::uint16_t code = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
            HALYARD_LOG(Log::Info, Channel) << "C-D: Disconnect code: " << code << std::endl;
            data->client->browserCloseCode = code;
        }
        return 0;
    case LWS_CALLBACK_CLOSED: {
        HALYARD_LOG(Log::Info, Channel) << "C-D: Client disconnected!" << std::endl;
        WebClient* client = data->client;
        if (client == nullptr) {
            return 0;
        }
        data->client = nullptr;
        if (client->browser.wsi != nullptr) {
            HALYARD_LOG(Log::Info, Channel)
                << "C-D: Client part of connection set to CLOSED!" << std::endl;
            client->browser.wsi = nullptr;
            client->browser.closed = true;
        }
        // The process's queue may have paused this connection. The pointer must go with it, or
        // WritePending would later resume a connection that no longer exists.
        if (client->hws.pausedSender == wsi) {
            client->hws.pausedSender = nullptr;
        }
        if (client->hws.wsi != nullptr) {
            HALYARD_LOG(Log::Info, Channel)
                << "C-D: Requesting writable callback on HWS to CLOSE." << std::endl;
            // The link's writable case sees browser.closed and closes itself, and its own CLOSED
            // case then calls EndSession. Without a link there is nothing to wait for, so the else
            // branch ends the session here. Either way the client is freed once.
            lws_callback_on_writable(client->hws.wsi);
        } else {
            EndSession(client);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Turns an established WebSocket into a WebClient and starts its process. The client is entered in
// the list before the checks, because a refused browser needs one as well: the writable case takes
// the close code from it and the CLOSED case frees it.
void CorvinWebServer::Impl::Accept(lws* wsi, BrowserData& data)
{
    HALYARD_LOG(Log::Info, Channel) << "C-D: Client connected!" << std::endl;
    const std::string peer = PeerAddress(wsi);
    HALYARD_LOG(Log::Info, Channel) << "C-D: Peer name:" << peer << std::endl;
    auto* client = new WebClient;
    client->peer = peer;
    client->sessionId = data.sessionId;
    client->visu = FindVisuByUrl(data.url);
    client->browser.wsi = wsi;
    clients.push_front(client);
    data.client = client;
    if (activeConnections >= connectionLimit) {
        HALYARD_LOG(Log::Info, Channel)
            << "C-D: Maximum limit of active connections reached!" << std::endl;
        RequestClose(*client, {CloseLimitReached, {}});
        return;
    }
    // Mebibytes to bytes, in 64 bits: a threshold of 4096 is 4294967296 bytes, which would wrap to
    // 0 in 32. A threshold of 0 never refuses.
    if (Memory::GetAvailable() < static_cast<std::uint64_t>(memoryThreshold) * 1048576) {
        HALYARD_LOG(Log::Info, Channel)
            << "C-D: Low memory threshold condition not fulfilled" << std::endl;
        RequestClose(*client, {CloseNotStarted, "memory too low"});
        return;
    }
    std::string errorText;
    if (!StartHwsProcess(*client, errorText)) {
        RequestClose(*client, {CloseNotStarted, errorText});
        return;
    }
    // Follows the counted mark that StartHwsProcess set, within the same callback, so the
    // decrement in EndSession always has its increment.
    ++activeConnections;
    waiting.push_back(client);
    childCount = processes->Running();
    HALYARD_LOG(Log::Info, Channel) << "C-D: Active connections " << activeConnections << std::endl;
}

// Starts the process for a client with credentials of its own. On failure it returns false with
// the system's error text, takes back the peer entry and leaves counted false, so EndSession has
// nothing to undo for it.
bool CorvinWebServer::Impl::StartHwsProcess(WebClient& client, std::string& errorText)
{
    client.credentials = H2H::Hello::NewCredentials();
    // Registered before the start, as the process may use its credentials as soon as it runs.
    if (addPeer) {
        addPeer(client.credentials.id, client.credentials.secret);
    }
    HwsLaunch launch;
    launch.visuGroup = client.visu->group;
    launch.visuName = client.visu->name;
    launch.daemonLinkPort = daemonLinkPort;
    launch.h2hPort = h2hPort;
    launch.credentials = client.credentials;
    const int error = processes->Start(launch, client.pid);
    if (error != 0) {
        // Start returns an errno value, 0 for success; its text goes to the browser as the close
        // reason.
        errorText = std::strerror(error);
        HALYARD_LOG(Log::Error, Channel)
            << "Starting Halyard (in HWS mode) failed: " << errorText << std::endl;
        if (removePeer) {
            removePeer(client.credentials.id);
        }
        return false;
    }
    client.counted = true;
    return true;
}

// Closes the browser with the process's exit code if that is known, and otherwise notes that the
// browser waits for it. The first call comes when the link closes and may hold the server thread
// for waitMs; Watch repeats it each second with no wait until the code is there.
void CorvinWebServer::Impl::CloseWhenEnded(WebClient& client, std::uint32_t waitMs)
{
    const int code = processes->ExitCode(client.pid, waitMs);
    if (code != ExitCodeStillActive) {
        client.awaitingEnd = false;
        RequestClose(client, ProcessEndedClose(code));
        return;
    }
    if (!client.awaitingEnd) {
        client.awaitingEnd = true;
        client.linkClosedAt = ticks();
    } else if (ticks() - client.linkClosedAt >= EndWaitMs) {
        // Kill does not end the wait by itself: awaitingEnd stays set, and a later round picks up
        // the exit code and closes the browser.
        processes->Kill(client.pid);
    }
}

// Stores the reason and asks for a writable callback, where the close takes place. It deletes
// nothing, so callers may loop over the clients. A second call would replace the first reason,
// which is why callers that can come late check for an earlier one.
void CorvinWebServer::Impl::RequestClose(WebClient& client, CloseRequest request)
{
    client.close = std::move(request);
    client.closeRequested = true;
    if (client.browser.wsi != nullptr) {
        lws_callback_on_writable(client.browser.wsi);
    }
}

// The process side of the relay. A link moves through fixed steps: the challenge goes out, the
// answer is checked, the "PEER: " line follows, and from then on frames pass both ways. A message
// that does not fit the current step closes the link.
int CorvinWebServer::Impl::OnHws(lws* wsi, lws_callback_reasons reason, HwsData* data, void* in,
                                 std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_HTTP:
        // The daemon link serves no pages.
        return -1;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
        const int length = lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI);
        if (length < 0 || static_cast<std::size_t>(length) + 1 > UrlArea) {
            HALYARD_LOG(Log::Error, Channel)
                << "Failed to read URL it is too long: " << length + 1 << std::endl;
            return 1;
        }
        if (lws_hdr_copy(wsi, data->url, UrlArea, WSI_TOKEN_GET_URI) < 0) {
            HALYARD_LOG(Log::Error, Channel) << "Failed to read URL." << std::endl;
            return 1;
        }
        HALYARD_LOG(Log::Info, Channel) << "HWS-URL: " << data->url << std::endl;
        data->link = nullptr;
        return 0;
    }
    case LWS_CALLBACK_ESTABLISHED: {
        HALYARD_LOG(Log::Info, Channel) << "HWS Connected!" << std::endl;
        const VisuConfig* visu = FindVisuByName(data->url);
        if (visu == nullptr) {
            HALYARD_LOG(Log::Warning, Channel)
                << "HWS started unknown visualization: " << data->url << std::endl;
            return -1;
        }
        // Held in the links list until its CLOSED case; Watch goes through that list to find links
        // that stay silent.
        auto* link = new HwsLink;
        link->wsi = wsi;
        link->url = data->url;
        link->visu = visu;
        link->startedAt = ticks();
        // New random bytes for each link, so that an answer seen on one link does not fit another.
        H2H::Hello::FillRandom(link->challenge.data(), link->challenge.size());
        links.push_back(link);
        data->link = link;
        lws_callback_on_writable(wsi);
        return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
        HwsLink* link = data->link;
        if (link == nullptr || link->closing) {
            return -1;
        }
        if (link->client == nullptr) {
            // The answer must be text, come after the challenge and stay within AnswerTextSize
            // over all its fragments; the size is checked before the bytes are added.
            if (!link->challengeSent || lws_frame_is_binary(wsi) ||
                link->answer.size() + len > H2H::DaemonLink::AnswerTextSize) {
                HALYARD_LOG(Log::Warning, Channel)
                    << "HWS link: a message other than the answer to the challenge; closed."
                    << std::endl;
                return -1;
            }
            link->answer.append(static_cast<const char*>(in), len);
            if (!lws_is_final_fragment(wsi)) {
                return 0;
            }
            if (!CheckAnswer(*link)) {
                return -1;
            }
            // The link has just joined its client; the writable case now sends the "PEER: " line
            // and whatever the browser has sent meanwhile.
            lws_callback_on_writable(wsi);
            return 0;
        }
        WebClient* client = link->client;
        Queue(client->browser, wsi, in, len);
        if (client->browser.wsi != nullptr) {
            lws_callback_on_writable(client->browser.wsi);
        }
        return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        HwsLink* link = data->link;
        if (link == nullptr || link->closing) {
            return -1;
        }
        // The first thing written on a link. Nothing more goes out until the client is set, as the
        // return below sees to.
        if (!link->challengeSent) {
            link->challengeSent = true;
            return WriteText(wsi, H2H::DaemonLink::ChallengeText(link->challenge)) < 0 ? -1 : 0;
        }
        WebClient* client = link->client;
        if (client == nullptr) {
            return 0;
        }
        // The browser has gone, so the link closes too; its CLOSED case then ends the session.
        if (client->browser.closed) {
            HALYARD_LOG(Log::Info, Channel) << "Setting HWS connection to CLOSED." << std::endl;
            return -1;
        }
        if (!client->initialSent) {
            // This line goes ahead of the queue, so the process gets the browser's address before
            // the first relayed frame.
            client->initialSent = true;
            if (WriteText(wsi, "PEER: " + client->peer) < 0) {
                return -1;
            }
            HALYARD_LOG(Log::Info, Channel) << "Initial packet has been sent to HWS!" << std::endl;
            lws_callback_on_writable(wsi);
            return 0;
        }
        const int written = WritePending(client->hws);
        if (written < 0) {
            return -1;
        }
        if (written == 0) {
            lws_callback_on_writable(wsi);
        }
        return 0;
    }
    case LWS_CALLBACK_CLOSED: {
        HALYARD_LOG(Log::Info, Channel) << "HWS disconnected!" << std::endl;
        HwsLink* link = data->link;
        if (link == nullptr) {
            return 0;
        }
        data->link = nullptr;
        links.remove(link);
        WebClient* client = link->client;
        delete link;
        if (client == nullptr) {
            return 0;
        }
        // The browser's queue may have paused this link; the pointer must not outlive the
        // connection.
        if (client->browser.pausedSender == wsi) {
            client->browser.pausedSender = nullptr;
        }
        client->hws.wsi = nullptr;
        client->hws.closed = true;
        if (client->browser.wsi != nullptr) {
            // With the browser still there, the client has to stay until the browser has been told
            // how the process ended. If the browser went first, both sides are gone now and the
            // session ends below.
            CloseWhenEnded(*client, ReapWaitMs);
        } else {
            EndSession(client);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Joins a link to the browser it was started for. The id in the answer selects a waiting client of
// the same visualisation, and the proof must then match the one computed from that client's
// secret. On false the caller closes the link, and the client keeps waiting.
bool CorvinWebServer::Impl::CheckAnswer(HwsLink& link)
{
    const auto answer = H2H::DaemonLink::ParseAnswer(link.answer);
    auto waitingClient = waiting.end();
    if (answer) {
        waitingClient = std::find_if(waiting.begin(), waiting.end(), [&](const WebClient* client) {
            // A client that is already closing is passed over, so a process that comes late does
            // not join a browser that is being turned away.
            return client->credentials.id == answer->id && client->visu == link.visu &&
                   !client->closeRequested;
        });
    }
    if (waitingClient == waiting.end()) {
        HALYARD_LOG(Log::Warning, Channel)
            << (answer ? "There is no waiting client!" : "HWS link: not an answer to the challenge")
            << " (" << link.url << "); closed." << std::endl;
        return false;
    }
    WebClient* client = *waitingClient;
    // Secret, challenge and id all enter the proof, so the process shows that it holds the secret
    // without sending it.
    const H2H::Digest expected =
        H2H::DaemonLink::Proof(client->credentials.secret, link.challenge, client->credentials.id);
    if (!H2H::Hello::SameDigest(expected.data(), answer->proof.data(), expected.size())) {
        HALYARD_LOG(Log::Warning, Channel)
            << "HWS link: wrong answer to the challenge (" << link.url << "); closed." << std::endl;
        return false;
    }
    // Taken off the list on success, so the same credentials cannot join a second link.
    waiting.erase(waitingClient);
    link.client = client;
    client->hws.wsi = link.wsi;
    return true;
}

// Appends one received piece to the queue of the other side; the caller then asks that side for a
// writable callback, if it is connected. The sender is the connection whose callback is running,
// as the frame flags are read from it.
void CorvinWebServer::Impl::Queue(FrameQueue& to, lws* sender, const void* in, std::size_t len)
{
    Fragment fragment;
    const auto* bytes = static_cast<const unsigned char*>(in);
    // Copied, because the library's buffer is valid just for the duration of the callback.
    fragment.data.assign(bytes, bytes + len);
    fragment.final = lws_is_final_fragment(sender) != 0;
    fragment.binary = lws_frame_is_binary(sender) != 0;
    to.pendingBytes += len;
    to.pending.push_back(std::move(fragment));
    // The first sender over the mark is paused once: 1048000 bytes queued plus 4196 make 1052196,
    // above the 1048576 allowed. The piece itself is kept, so the queue can end a little above the
    // mark.
    if (to.pendingBytes > PauseAbove && to.pausedSender == nullptr) {
        // The receiving side does not keep up: the sender waits instead of memory growing.
        lws_rx_flow_control(sender, 0);
        to.pausedSender = sender;
    }
}

// Writes at most one fragment, as the library expects one write for each writable callback. On 0
// the caller must ask for another callback, or the rest would stay in the queue.
int CorvinWebServer::Impl::WritePending(FrameQueue& queue)
{
    if (queue.pending.empty()) {
        return 1;
    }
    // The socket cannot take more at present; nothing is taken off the queue.
    if (lws_send_pipe_choked(queue.wsi)) {
        return 0;
    }
    Fragment& fragment = queue.pending.front();
    std::memcpy(work + LWS_PRE, fragment.data.data(), fragment.data.size());
    // Rebuilds the message framing: of a text message in two pieces, the first goes out as text
    // without the end mark, the second as a continuation with it. continuation, updated after the
    // write, remembers which case comes next.
    const int flags = lws_write_ws_flags(fragment.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT,
                                         !queue.continuation, fragment.final);
    if (lws_write(queue.wsi, work + LWS_PRE, fragment.data.size(),
                  static_cast<lws_write_protocol>(flags)) < 0) {
        return -1;
    }
    queue.continuation = !fragment.final;
    queue.pendingBytes -= fragment.data.size();
    queue.pending.pop_front();
    // Resumes the paused sender once the queue has drained below the lower mark, and clears the
    // pointer so that Queue can pause again.
    if (queue.pausedSender != nullptr && queue.pendingBytes < ResumeBelow) {
        lws_rx_flow_control(queue.pausedSender, 1);
        queue.pausedSender = nullptr;
    }
    return queue.pending.empty() ? 1 : 0;
}

// For the short lines of the link's own conversation, sent as one whole message past the queue;
// text beyond the work area is cut off. Negative when the write failed.
int CorvinWebServer::Impl::WriteText(lws* wsi, const std::string& text)
{
    const std::size_t length = std::min(text.size(), ReceiveBuffer);
    std::memcpy(work + LWS_PRE, text.data(), length);
    return lws_write(wsi, work + LWS_PRE, length, LWS_WRITE_TEXT);
}

// The one place where a running server frees a client. It is reached from the CLOSED case of
// whichever connection goes last, so no callback holds the client afterwards. It changes the
// lists, so it must not be called from within a loop over them.
void CorvinWebServer::Impl::EndSession(WebClient* client)
{
    HALYARD_LOG(Log::Info, Channel) << "Session ended: Removing session data!" << std::endl;
    auto w = std::find(waiting.begin(), waiting.end(), client);
    // A client is still here when its process never joined, for example because the browser left
    // first.
    if (w != waiting.end()) {
        waiting.erase(w);
    }
    auto c = std::find(clients.begin(), clients.end(), client);
    if (c != clients.end()) {
        clients.erase(c);
    }
    // Refused browsers and failed starts took no place and have no process, so there is nothing to
    // give back for them.
    if (client->counted) {
        --activeConnections;
        HALYARD_LOG(Log::Info, Channel) << "Active connections " << activeConnections << std::endl;
        if (removePeer) {
            removePeer(client->credentials.id);
        }
        // Hands the process over to the process list, as no client will ask for its exit code any
        // more.
        processes->Abandon(client->pid);
        childCount = processes->Running();
    }
    if (client->visu != nullptr && client->visu->authenticationRequired) {
        // A logout ends the login for good; any other close releases it, so that a reload of the
        // page within the session's lifetime needs no new password.
        if (client->browserCloseCode == CloseLogout) {
            sessions->Remove(client->sessionId, client->visu->urlPath);
        } else {
            sessions->Release(client->sessionId, client->visu->urlPath);
        }
        sessionCount = sessions->Size();
    }
    delete client;
}

} // namespace WebInterface
