#include <webserver/CorvinWebServer.h>

#include <webserver/AcceptPause.h>
#include <webserver/Certificate.h>
#include <webserver/CloseRequest.h>
#include <webserver/HttpRules.h>
#include <webserver/HwsProcesses.h>
#include <webserver/Sessions.h>

#include <h2h/DaemonLinkProof.h>
#include <services/LogFold.h>
#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/MessageBox.h>
#include <services/PathMapper.h>
#include <users/PasswordDigest.h>

#include <platform/Clock.h>
#include <platform/Process.h>

#include <libwebsockets.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace WebInterface {

namespace {

namespace Log = kc::Logger::Log;

constexpr const char* Channel = "WebVisu";
constexpr const char* StartPage = "/index.html";
constexpr const char* LoginPage = "/login.html";
constexpr const char* LimitPage = "/conLimReached.html";
constexpr std::size_t UrlArea = 100;
constexpr std::size_t ReceiveBuffer = 4196;
// What one read of the service takes in: a whole TLS record. With the library's 4096 bytes every
// frame of a full receive chunk came in two reads, and the relay passed each part on as a frame
// of its own, both ways.
constexpr unsigned int ServiceReadBuffer = 16384;
constexpr std::size_t MaxLoginBody = 4096;
constexpr std::size_t CookieArea = 1024;
constexpr std::uint32_t AnswerTimeoutMs = 2000;
// A process's link closes a moment before the process can be reaped: the close waits that long
// for its exit code at once, then the watch looks once a second, and a process still running
// this long after its link closed is killed.
constexpr std::uint32_t ReapWaitMs = 100;
constexpr std::uint32_t EndWaitMs = 5000;
// A side whose peer does not read stops the other side's reading above this many bytes queued.
constexpr std::size_t PauseAbove = 1 << 20;
constexpr std::size_t ResumeBelow = 256 << 10;
constexpr std::uint32_t ErrorBoxFlags = 17;

constexpr const char* TlsCiphers =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-SHA384:ECDHE-RSA-AES256-SHA384:ECDHE-ECDSA-AES128-SHA256:"
    "ECDHE-RSA-AES128-SHA256";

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
    std::size_t pendingBytes = 0;
    bool continuation = false;
    bool closed = false;
    // The connection whose reading this queue paused.
    lws* pausedSender = nullptr;
};

struct WebClient
{
    bool initialSent = false;
    std::string peer;
    const VisuConfig* visu = nullptr;
    FrameQueue browser;
    FrameQueue hws;
    bool closeRequested = false;
    std::optional<CloseRequest> close;
    SessionId sessionId{};
    bool counted = false;
    H2H::Credentials credentials;
    Platform::ProcessId pid = 0;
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
    std::string answer;
    bool closing = false;
    WebClient* client = nullptr;
};

struct HttpData
{
    char path[UrlArea];
    bool post;
    std::size_t bodySize;
    char body[MaxLoginBody + 1];
};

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

// The browser's address: dotted IPv4 (also when the listener took it as an IPv6-mapped one), an
// IPv6 address, or "UNKNOWN".
std::string PeerAddress(lws* wsi)
{
    char peer[64] = "";
    if (lws_get_peer_simple(wsi, peer, sizeof peer) == nullptr || peer[0] == '\0') {
        return "UNKNOWN";
    }
    std::string text = peer;
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) {
        text.erase(0, 7);
    }
    return text;
}

void OnLibraryLog(int level, const char* line)
{
    std::string text = line != nullptr ? line : "";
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
    std::string program = Platform::CurrentExecutablePath();
    std::vector<std::string> ownArguments;
    std::string hwsLogFolder;
    std::function<void(std::uint32_t, const H2H::Secret&)> addPeer;
    std::function<void(std::uint32_t)> removePeer;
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
    std::deque<WebClient*> waiting;
    std::deque<WebClient*> clients;
    std::list<HwsLink*> links;
    unsigned activeConnections = 0;
    unsigned char work[LWS_PRE + ReceiveBuffer];
    AcceptPause acceptPause;
    Tiller::Utility::LogFold pauseLog;
    struct WatchTimer
    {
        lws_sorted_usec_list_t sul;
        Impl* impl;
    } watchTimer{};
    lws_protocols browserProtocols[3]{};
    lws_protocols hwsProtocols[2]{};
    lws_protocols redirectProtocols[2]{};

    std::atomic<bool> running{false};
    std::atomic<bool> keepRunning{true};
    std::atomic<std::size_t> childCount{0};
    std::atomic<std::size_t> sessionCount{0};
    std::thread thread;

    // DisconnectAllClients from another thread.
    std::mutex requestLock;
    bool disconnectRequested = false;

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

    // HTTP.
    int OnHttp(lws* wsi, lws_callback_reasons reason, HttpData* data, void* in, std::size_t len);
    int Respond(lws* wsi, unsigned status, const std::string& location, const SessionId* cookie);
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
    m->keepRunning = false;
    if (m->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m->requestLock);
            if (m->context != nullptr) {
                lws_cancel_service(m->context);
            }
        }
        m->thread.join();
    }
    m->Shutdown();
    if (g_Instance == this) {
        g_Instance = nullptr;
    }
}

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
    if (m->thread.joinable()) {
        m->thread.join();
    }
    lws_set_log_level(LLL_ERR | LLL_WARN | LLL_NOTICE, OnLibraryLog);
    m->serverPort = port;
    m->webDirectory = webDirectory;
    m->fontsDirectory = fontsDirectory;
    m->sessions = std::make_unique<SessionTable>(m->ticks);
    if (!m->processes) {
        m->processes =
            std::make_unique<HwsProcesses>(m->program, m->ownArguments, m->ticks, m->hwsLogFolder);
    }
    m->keepRunning = true;
    if (!m->InitContexts()) {
        HALYARD_LOG(Log::Error, Channel) << "Failed to initialize the web server." << std::endl;
        return false;
    }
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

    browserProtocols[0] = {
        "http-only",
        [](lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
            if (reason == LWS_CALLBACK_OPENSSL_LOAD_EXTRA_SERVER_VERIFY_CERTS) {
                // TLS 1.2 and 1.3 only; 1.3 keeps OpenSSL's own suites.
                SSL_CTX_set_min_proto_version(static_cast<SSL_CTX*>(user), TLS1_2_VERSION);
                return 0;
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
            return Of(wsi).OnRedirect(wsi, reason, static_cast<RedirectData*>(user), in, len);
        },
        sizeof(RedirectData),
        0,
        0,
        nullptr,
        0};

    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.max_http_header_pool = 100;
    info.pt_serv_buf_size = ServiceReadBuffer;
    info.user = this;
    info.port = CONTEXT_PORT_NO_LISTEN;
    {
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
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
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
    serverPort = static_cast<std::uint16_t>(lws_get_vhost_port(browser));

    std::memset(&info, 0, sizeof info);
    info.port = 0;
    info.iface = "127.0.0.1";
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

void CorvinWebServer::Impl::ServerThread()
{
    HALYARD_LOG(Log::Info, Channel) << "Starting server...!" << std::endl;
    watchTimer.impl = this;
    lws_sul_schedule(
        context, 0, &watchTimer.sul,
        [](lws_sorted_usec_list_t* sul) {
            Impl* impl = lws_container_of(sul, WatchTimer, sul)->impl;
            impl->Watch();
            lws_sul_schedule(impl->context, 0, &impl->watchTimer.sul, impl->watchTimer.sul.cb,
                             LWS_US_PER_SEC);
        },
        LWS_US_PER_SEC);
    while (keepRunning) {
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

void CorvinWebServer::Impl::Shutdown()
{
    if (processes) {
        processes->EndAll(5000);
        childCount = 0;
    }
}

void CorvinWebServer::Impl::PauseAfterFailedAccept()
{
    bool first = false;
    const auto pause = acceptPause.Take(first);
    if (!pause) {
        return;
    }
    if (first && pauseLog.Note("", std::chrono::steady_clock::now()).write) {
        HALYARD_LOG(Log::Warning, Channel)
            << "Cannot accept a connection: no descriptor free; accepting paused until "
               "descriptors are free"
            << std::endl;
    }
    // The whole service waits: the library offers no way to leave only its listeners out.
    const auto end = std::chrono::steady_clock::now() + *pause;
    while (keepRunning && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), end - std::chrono::steady_clock::now()));
    }
}

void CorvinWebServer::Impl::HandleRequests()
{
    bool disconnect = false;
    {
        std::lock_guard<std::mutex> lock(requestLock);
        std::swap(disconnect, disconnectRequested);
    }
    if (!disconnect) {
        return;
    }
    for (WebClient* client : clients) {
        if (!client->close && client->browser.wsi != nullptr) {
            RequestClose(*client, {CloseDisconnectAll, {}});
        }
    }
}

void CorvinWebServer::Impl::Watch()
{
    for (WebClient* client : waiting) {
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
        if (client->awaitingEnd && client->browser.wsi != nullptr) {
            CloseWhenEnded(*client, 0);
        }
    }
    const std::uint32_t now = ticks();
    for (HwsLink* link : links) {
        if (link->client == nullptr && !link->closing && now - link->startedAt > AnswerTimeoutMs) {
            HALYARD_LOG(Log::Warning, Channel) << "HWS link: no answer to the challenge within "
                                               << AnswerTimeoutMs << " ms; closed." << std::endl;
            link->closing = true;
            lws_callback_on_writable(link->wsi);
        }
    }
    processes->Watch();
    childCount = processes->Running();
}

const VisuConfig* CorvinWebServer::Impl::FindVisuByUrl(const std::string& url) const
{
    const auto segment = VisuSegment(url);
    if (!segment) {
        return nullptr;
    }
    auto found = visualisations.find(*segment);
    return found == visualisations.end() ? nullptr : &found->second;
}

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
    if (!id || IsZero(*id)) {
        // The value may be someone's session: it is not logged.
        HALYARD_LOG(Log::Error, Channel) << "Failed to parse session id from GUID string ("
                                         << value->size() << " bytes)" << std::endl;
        return std::nullopt;
    }
    return id;
}

int CorvinWebServer::Impl::Respond(lws* wsi, unsigned status, const std::string& location,
                                   const SessionId* cookie)
{
    unsigned char* start = work + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = work + sizeof work - 1;
    if (lws_add_http_header_status(wsi, status, &p, end) != 0) {
        return -1;
    }
    if (!location.empty() &&
        lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_LOCATION,
                                     reinterpret_cast<const unsigned char*>(location.data()),
                                     static_cast<int>(location.size()), &p, end) != 0) {
        return -1;
    }
    if (cookie != nullptr) {
        const std::string value =
            "SID=" + SessionIdText(*cookie) + "; Path=/; Secure; HttpOnly; SameSite=Strict";
        if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("set-cookie:"),
                                        reinterpret_cast<const unsigned char*>(value.data()),
                                        static_cast<int>(value.size()), &p, end) != 0) {
            return -1;
        }
    }
    if (lws_add_http_header_content_length(wsi, 0, &p, end) != 0 ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

int CorvinWebServer::Impl::RedirectTo(lws* wsi, const VisuConfig& visu, const std::string& page,
                                      const SessionId* cookie)
{
    return Respond(wsi, HTTP_STATUS_SEE_OTHER, JoinVisuPath(visu.urlPath, page), cookie);
}

int CorvinWebServer::Impl::ServeFile(lws* wsi, const std::string& file, const SessionId& id)
{
    HALYARD_LOG(Log::Info, Channel)
        << "SERVING: " << file << " wsi: " << static_cast<const void*>(wsi) << " SID: <set>"
        << std::endl;
    unsigned char* start = work + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = work + sizeof work - 1;
    const std::string value =
        "SID=" + SessionIdText(id) + "; Path=/; Secure; HttpOnly; SameSite=Strict";
    if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("set-cookie:"),
                                    reinterpret_cast<const unsigned char*>(value.data()),
                                    static_cast<int>(value.size()), &p, end) != 0) {
        return -1;
    }
    const int result =
        lws_serve_http_file(wsi, file.c_str(), MimeType(file).c_str(),
                            reinterpret_cast<const char*>(start), static_cast<int>(p - start));
    if (result < 0) {
        return -1;
    }
    if (result > 0 && lws_http_transaction_completed(wsi)) {
        return -1;
    }
    return 0;
}

int CorvinWebServer::Impl::OnHttp(lws* wsi, lws_callback_reasons reason, HttpData* data, void* in,
                                  std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_HTTP: {
        const std::string url(static_cast<const char*>(in), len);
        HALYARD_LOG(Log::Info, Channel) << "HTTP REQUEST: " << url << std::endl;
        const VisuConfig* visu = FindVisuByUrl(url);
        if (visu == nullptr) {
            return -1;
        }
        const std::string page = StripVisuPrefix(url, StartPage);
        if (page.empty()) {
            return -1;
        }
        const std::string canonical = JoinVisuPath(visu->urlPath, page);
        if (canonical.size() + 1 > UrlArea) {
            return -1;
        }
        std::memcpy(data->path, canonical.c_str(), canonical.size() + 1);
        if (canonical != url) {
            return RedirectTo(wsi, *visu, page);
        }
        if (activeConnections >= connectionLimit && page == StartPage) {
            return RedirectTo(wsi, *visu, LimitPage);
        }
        if (activeConnections < connectionLimit && page == LimitPage) {
            return RedirectTo(wsi, *visu, StartPage);
        }
        std::string file;
        if (HasTtfExtension(page)) {
            if (!IsFontPage(page)) {
                return -1;
            }
            const auto confined = Tiller::Utility::PathMapper::Instance()->ConfinedPath(
                page.substr(1), fontsDirectory);
            if (!confined) {
                return -1;
            }
            file = *confined;
        } else if (InFileTable(page)) {
            file = webDirectory + page;
        } else {
            return -1;
        }
        const auto cookieId = ReadSessionId(wsi);
        const SessionId id = cookieId ? *cookieId : NewSessionId();
        data->post = lws_hdr_total_length(wsi, WSI_TOKEN_POST_URI) > 0;
        data->bodySize = 0;
        if (data->post) {
            // The login form: answered when its body has arrived.
            return 0;
        }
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
        if (!data->post || data->bodySize + len > MaxLoginBody) {
            return -1;
        }
        std::memcpy(data->body + data->bodySize, in, len);
        data->bodySize += len;
        return 0;
    case LWS_CALLBACK_HTTP_BODY_COMPLETION:
        return data->post ? OnLoginBody(wsi, *data) : -1;
    case LWS_CALLBACK_HTTP_FILE_COMPLETION:
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    case LWS_CALLBACK_ESTABLISHED:
        // A WebSocket without the browser protocol.
        return -1;
    default:
        return lws_callback_http_dummy(wsi, reason, data, in, len);
    }
}

int CorvinWebServer::Impl::OnLoginBody(lws* wsi, HttpData& data)
{
    data.post = false;
    const VisuConfig* visu = FindVisuByUrl(data.path);
    if (visu == nullptr) {
        return -1;
    }
    const auto cookieId = ReadSessionId(wsi);
    if (IsAuthenticated(cookieId ? *cookieId : SessionId{}, *visu, false)) {
        return RedirectTo(wsi, *visu, StartPage);
    }
    const auto password = PasswordOfForm(std::string(data.body, data.bodySize));
    const auto digest = password ? Users::ComputePasswordDigest(1, *password) : std::nullopt;
    if (digest && Users::DigestEquals(*digest, visu->passwordDigest)) {
        // A new id: one that a stranger may have planted in the browser stays logged out.
        const SessionId fresh = NewSessionId();
        sessions->Add(fresh, visu->urlPath);
        sessionCount = sessions->Size();
        return RedirectTo(wsi, *visu, StartPage, &fresh);
    }
    HALYARD_LOG(Log::Warning, Channel) << "Failed login to the visualisation " << visu->urlPath
                                       << " from " << PeerAddress(wsi) << std::endl;
    return RedirectTo(wsi, *visu, LoginPage);
}

int CorvinWebServer::Impl::OnRedirect(lws* wsi, lws_callback_reasons reason, RedirectData* data,
                                      void* in, std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_HTTP: {
        std::optional<std::string> host;
        char header[256];
        if (lws_hdr_total_length(wsi, WSI_TOKEN_HOST) > 0 &&
            lws_hdr_copy(wsi, header, sizeof header, WSI_TOKEN_HOST) > 0) {
            host = HostOfHeader(header);
        }
        if (!host) {
            return Respond(wsi, HTTP_STATUS_BAD_REQUEST, {}, nullptr);
        }
        return Respond(wsi, HTTP_STATUS_FOUND,
                       "https://" + *host + ":" + std::to_string(serverPort.load()), nullptr);
    }
    default:
        return lws_callback_http_dummy(wsi, reason, data, in, len);
    }
}

int CorvinWebServer::Impl::OnClient(lws* wsi, lws_callback_reasons reason, BrowserData* data,
                                    void* in, std::size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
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
        if (!IsAuthenticated(id, *visu, true)) {
            HALYARD_LOG(Log::Info, Channel)
                << "C-D: Failed to authenticate user for visu: " << data->url << std::endl;
            return 1;
        }
        data->sessionId = id;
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
        if ((client->hws.closed && !client->awaitingEnd) || client->closeRequested) {
            if (client->close) {
                char reasonText[MaxCloseReason + 1];
                const std::size_t length = client->close->WriteReason(reasonText);
                lws_close_reason(wsi, static_cast<lws_close_status>(client->close->code),
                                 reinterpret_cast<unsigned char*>(reasonText), length);
            }
            return -1;
        }
        const int written = WritePending(client->browser);
        if (written < 0) {
            return -1;
        }
        if (written == 0) {
            lws_callback_on_writable(wsi);
        }
        return 0;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
        if (len >= 2 && data->client != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(in);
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
        if (client->hws.pausedSender == wsi) {
            client->hws.pausedSender = nullptr;
        }
        if (client->hws.wsi != nullptr) {
            HALYARD_LOG(Log::Info, Channel)
                << "C-D: Requesting writable callback on HWS to CLOSE." << std::endl;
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
    ++activeConnections;
    waiting.push_back(client);
    childCount = processes->Running();
    HALYARD_LOG(Log::Info, Channel) << "C-D: Active connections " << activeConnections << std::endl;
}

bool CorvinWebServer::Impl::StartHwsProcess(WebClient& client, std::string& errorText)
{
    client.credentials = H2H::Hello::NewCredentials();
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
        processes->Kill(client.pid);
    }
}

void CorvinWebServer::Impl::RequestClose(WebClient& client, CloseRequest request)
{
    client.close = std::move(request);
    client.closeRequested = true;
    if (client.browser.wsi != nullptr) {
        lws_callback_on_writable(client.browser.wsi);
    }
}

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
        auto* link = new HwsLink;
        link->wsi = wsi;
        link->url = data->url;
        link->visu = visu;
        link->startedAt = ticks();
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
        if (!link->challengeSent) {
            link->challengeSent = true;
            return WriteText(wsi, H2H::DaemonLink::ChallengeText(link->challenge)) < 0 ? -1 : 0;
        }
        WebClient* client = link->client;
        if (client == nullptr) {
            return 0;
        }
        if (client->browser.closed) {
            HALYARD_LOG(Log::Info, Channel) << "Setting HWS connection to CLOSED." << std::endl;
            return -1;
        }
        if (!client->initialSent) {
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
        if (client->browser.pausedSender == wsi) {
            client->browser.pausedSender = nullptr;
        }
        client->hws.wsi = nullptr;
        client->hws.closed = true;
        if (client->browser.wsi != nullptr) {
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

bool CorvinWebServer::Impl::CheckAnswer(HwsLink& link)
{
    const auto answer = H2H::DaemonLink::ParseAnswer(link.answer);
    auto waitingClient = waiting.end();
    if (answer) {
        waitingClient = std::find_if(waiting.begin(), waiting.end(), [&](const WebClient* client) {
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
    const H2H::Digest expected =
        H2H::DaemonLink::Proof(client->credentials.secret, link.challenge, client->credentials.id);
    if (!H2H::Hello::SameDigest(expected.data(), answer->proof.data(), expected.size())) {
        HALYARD_LOG(Log::Warning, Channel)
            << "HWS link: wrong answer to the challenge (" << link.url << "); closed." << std::endl;
        return false;
    }
    waiting.erase(waitingClient);
    link.client = client;
    client->hws.wsi = link.wsi;
    return true;
}

void CorvinWebServer::Impl::Queue(FrameQueue& to, lws* sender, const void* in, std::size_t len)
{
    Fragment fragment;
    const auto* bytes = static_cast<const unsigned char*>(in);
    fragment.data.assign(bytes, bytes + len);
    fragment.final = lws_is_final_fragment(sender) != 0;
    fragment.binary = lws_frame_is_binary(sender) != 0;
    to.pendingBytes += len;
    to.pending.push_back(std::move(fragment));
    if (to.pendingBytes > PauseAbove && to.pausedSender == nullptr) {
        // The receiving side does not keep up: the sender waits instead of memory growing.
        lws_rx_flow_control(sender, 0);
        to.pausedSender = sender;
    }
}

int CorvinWebServer::Impl::WritePending(FrameQueue& queue)
{
    if (queue.pending.empty()) {
        return 1;
    }
    if (lws_send_pipe_choked(queue.wsi)) {
        return 0;
    }
    Fragment& fragment = queue.pending.front();
    std::memcpy(work + LWS_PRE, fragment.data.data(), fragment.data.size());
    const int flags = lws_write_ws_flags(fragment.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT,
                                         !queue.continuation, fragment.final);
    if (lws_write(queue.wsi, work + LWS_PRE, fragment.data.size(),
                  static_cast<lws_write_protocol>(flags)) < 0) {
        return -1;
    }
    queue.continuation = !fragment.final;
    queue.pendingBytes -= fragment.data.size();
    queue.pending.pop_front();
    if (queue.pausedSender != nullptr && queue.pendingBytes < ResumeBelow) {
        lws_rx_flow_control(queue.pausedSender, 1);
        queue.pausedSender = nullptr;
    }
    return queue.pending.empty() ? 1 : 0;
}

int CorvinWebServer::Impl::WriteText(lws* wsi, const std::string& text)
{
    const std::size_t length = std::min(text.size(), ReceiveBuffer);
    std::memcpy(work + LWS_PRE, text.data(), length);
    return lws_write(wsi, work + LWS_PRE, length, LWS_WRITE_TEXT);
}

void CorvinWebServer::Impl::EndSession(WebClient* client)
{
    HALYARD_LOG(Log::Info, Channel) << "Session ended: Removing session data!" << std::endl;
    auto w = std::find(waiting.begin(), waiting.end(), client);
    if (w != waiting.end()) {
        waiting.erase(w);
    }
    auto c = std::find(clients.begin(), clients.end(), client);
    if (c != clients.end()) {
        clients.erase(c);
    }
    if (client->counted) {
        --activeConnections;
        HALYARD_LOG(Log::Info, Channel) << "Active connections " << activeConnections << std::endl;
        if (removePeer) {
            removePeer(client->credentials.id);
        }
        processes->Abandon(client->pid);
        childCount = processes->Running();
    }
    if (client->visu != nullptr && client->visu->authenticationRequired) {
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
