// halyard as web daemon (mode 1) on the demo project, the libmodbus test server changing its
// values, and browsers of ours: libwebsockets clients that log in (POST of "p="), open the
// visualisation's WebSocket with their session, say "READY" and move the pointer every 100 ms.
// Each figure beside its reference, side by side in the same run:
//   - spawn to first frame: the WebSocket's opening (where the daemon starts the client's
//     web-server process) to the first draw packet, against a plain spawn and exit of the same
//     program ("halyard -help") right after it; aim: ratio <= 4, p95 <= 100 ms;
//   - private memory of each web-server process (Private_Clean + Private_Dirty of its
//     smaps_rollup) against a bare process of ours with the same libraries loaded
//     (web_clients_bare); aim: ratio <= 2 and at most 25 MiB; and its RSS;
//   - draw packets per second and client with all clients against one client alone; aim >= 0.9;
//   - the relay's round trip of a 4 KiB frame against a direct loopback WebSocket echo (the
//     relay in this process with echoing processes, as web_relay), both in each of nine rounds,
//     judged on the round with the median ratio; aim: ratio <= 2;
//   - the daemon's share of one core with one client and with all, and each web-server process's
//     share beside it (the scheduler's count of their threads' CPU time).
// The demo's values change once a second (its tags' read cycle), so a client draws about one
// packet a second whatever the load: the rate is printed as measured, and the lowest client's
// rate is judged against the one client's, where a starved client shows.
// The cores printed are those of the process's affinity (a pinned run has fewer than the
// machine). --quick: 5 clients, 2 s windows.
// The clients join one after another, each once the one before has its first frame.
//
//   web_clients [clients] [seconds]     (default 50 clients, 10 s per frame-rate window)
#include "Aims.h"
#include "DemoProjectCopy.h"
#include "ProcessFigures.h"
#include "ProgramRun.h"
#include "WebRelayRig.h"

#include <drivers/modbus/plugin/ServerProcess.h>
#include <support/ClosedPort.h>
#include <support/ProgramEnvironment.h>

#include <PrjTools.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

// The client context and the relay's two server contexts live in one process: libwebsockets
// 4.1 with OpenSSL 3 then leaves TLS state of one of them unreachable (see web_relay).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using namespace Halyard::Bench;
using Halyard::Test::ProgramRun;
using Halyard::Test::TempDir;

constexpr const char* VisuPath = "/demo";
constexpr const char* Password = "demo";
constexpr std::uint32_t DrawPacket = 3;
constexpr std::uint32_t PointerMove = 10;
// The process asks for the application state that the browser keeps for it.
constexpr std::uint32_t AppStateFetch = 23;
constexpr int DisplayWidth = 640;
constexpr int DisplayHeight = 400;
constexpr lws_usec_t MoveInterval = 100 * LWS_US_PER_MS;
// "PING" every 10 s, as the web client does.
constexpr long PingTicks = 100;

std::set<pid_t> ChildPids(pid_t parent)
{
    std::set<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string line = ReadAll((entry.path() / "stat").string());
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
            children.insert(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

struct Memory
{
    double privateMiB = -1;
    double rssMiB = -1;
};

Memory MemoryOf(pid_t pid)
{
    std::istringstream lines(ReadAll("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    std::map<std::string, double> kib;
    std::string name;
    double value = 0;
    std::string unit;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        if (fields >> name >> value >> unit) {
            kib[name] = value;
        }
    }
    if (kib.count("Rss:") == 0) {
        return {};
    }
    return {(kib["Private_Clean:"] + kib["Private_Dirty:"]) / 1024, kib["Rss:"] / 1024};
}

// The shared objects a process has mapped, its own program file left out.
std::vector<std::string> LibrariesOf(pid_t pid)
{
    std::error_code ignored;
    const std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored).string();
    std::istringstream lines(ReadAll("/proc/" + std::to_string(pid) + "/maps"));
    std::vector<std::string> libraries;
    std::set<std::string> seen;
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string path = line.substr(slash);
        if (path != program && path.find(".so") != std::string::npos && seen.insert(path).second) {
            libraries.push_back(path);
        }
    }
    return libraries;
}

// The header field's quoted value, as in "WebServerPort": "8443", set to `value`.
bool SetHeaderValue(std::string& description, const std::string& field, int value)
{
    const std::string key = "\"" + field + "\": \"";
    const std::size_t at = description.find(key);
    const std::size_t end = at == std::string::npos ? at : description.find('"', at + key.size());
    if (end == std::string::npos) {
        return false;
    }
    description.replace(at + key.size(), end - at - key.size(), std::to_string(value));
    return true;
}

// The demo project with its PLC on the test server, a web port and a redirect port of its own
// and room for every client of the run.
bool WriteProject(const TempDir& dir, int plcPort, int webPort, int redirectPort, int clients)
{
    const std::string project = dir.File("project") + "/";
    if (!Halyard::Test::CopyDemoProject(project, plcPort)) {
        return false;
    }
    std::string description = ReadAll(HALYARD_DEMO_SOURCE "/project.json");
    if (!SetHeaderValue(description, "WebServerPort", webPort) ||
        !SetHeaderValue(description, "WebMaxClients", clients + 1)) {
        std::fprintf(stderr, "web_clients: the demo's description has no web port or limit\n");
        return false;
    }
    std::ofstream(dir.File("project.json")) << description;
    std::ostringstream out;
    std::ostringstream err;
    if (PrjTools::RunPrjGen({dir.File("project.json"), project}, out, err) != 0) {
        std::fprintf(stderr, "web_clients: prjgen: %s\n", err.str().c_str());
        return false;
    }
    std::ofstream(project + "appl/Halyard.ini", std::ios::app)
        << "\n[Web]\nRedirectPort="
        << redirectPort
        // All the clients come from one address, most of them in their handshake at once.
        << "\nHandshakesPerAddress=0\n";
    return true;
}

// One browser of ours. Its fields belong to the clients' service thread; the main thread reads
// and asks under the clients' lock.
struct Client
{
    enum class Phase
    {
        Idle,
        LoggingIn,
        LoggedIn,
        Opening,
        Open,
        Ended,
        Failed,
    };
    enum class Ask
    {
        None,
        LogIn,
        Open,
        Close,
    };

    std::size_t index = 0;
    Phase phase = Phase::Idle;
    Ask ask = Ask::None;
    std::string cookie;
    std::string failure;
    lws* wsi = nullptr;
    Clock::time_point opened;
    std::optional<double> firstFrameMs;
    long frames = 0;
    bool inMessage = false;
    // Texts to send, before the next pointer move.
    std::deque<std::string> texts;
    bool movePending = false;
    bool closePending = false;
    int moves = 0;
    int closeCode = 0;
};

// The browsers of ours on one libwebsockets client context and its service thread.
class Browsers
{
public:
    Browsers(std::uint16_t port, std::size_t count) : m_Port(port), m_Clients(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            m_Clients[i].index = i;
        }
        m_Protocols[0] = {"http-login", &Browsers::Callback, 0, 0, 0, nullptr, 0};
        m_Protocols[1] = {"control-protocol", &Browsers::Callback, 0, 65536, 0, nullptr, 0};
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = m_Protocols;
        // The origin goes out as given, "https://" and all: the library would prefix "http://".
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_JUST_USE_RAW_ORIGIN;
        info.user = this;
        info.gid = -1;
        info.uid = -1;
        m_Context = lws_create_context(&info);
        if (m_Context == nullptr) {
            return;
        }
        m_Timer.self = this;
        lws_sul_schedule(m_Context, 0, &m_Timer.sul, &Browsers::Tick, MoveInterval);
        m_Thread = std::thread([this] {
            while (m_Running) {
                lws_service(m_Context, 0);
            }
        });
    }
    ~Browsers()
    {
        if (m_Context == nullptr) {
            return;
        }
        m_Running = false;
        lws_cancel_service(m_Context);
        m_Thread.join();
        lws_context_destroy(m_Context);
    }
    Browsers(const Browsers&) = delete;
    Browsers& operator=(const Browsers&) = delete;

    bool Started() const { return m_Context != nullptr; }

    void Ask(std::size_t i, Client::Ask ask)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_Clients[i].ask = ask;
        }
        lws_cancel_service(m_Context);
    }

    // A copy of the client's state.
    Client State(std::size_t i)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        return m_Clients[i];
    }

    std::vector<long> Frames()
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        std::vector<long> frames;
        for (const Client& client : m_Clients) {
            frames.push_back(client.frames);
        }
        return frames;
    }

private:
    struct Timer
    {
        lws_sorted_usec_list_t sul;
        Browsers* self = nullptr;
    };

    static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                        std::size_t len)
    {
        auto* self = static_cast<Browsers*>(lws_context_user(lws_get_context(wsi)));
        std::lock_guard<std::recursive_mutex> lock(self->m_Lock);
        return self->OnEvent(wsi, reason, static_cast<Client*>(user), in, len);
    }

    static void Tick(lws_sorted_usec_list_t* sul)
    {
        Browsers* self = reinterpret_cast<Timer*>(sul)->self;
        {
            std::lock_guard<std::recursive_mutex> lock(self->m_Lock);
            // The process ends a session whose browser stops pinging.
            const bool ping = ++self->m_Ticks % PingTicks == 0;
            for (Client& client : self->m_Clients) {
                if (client.phase == Client::Phase::Open && client.wsi != nullptr) {
                    client.movePending = true;
                    if (ping) {
                        client.texts.push_back("PING");
                    }
                    lws_callback_on_writable(client.wsi);
                }
            }
        }
        lws_sul_schedule(self->m_Context, 0, sul, &Browsers::Tick, MoveInterval);
    }

    void Connect(Client& client, bool login)
    {
        lws_client_connect_info info;
        std::memset(&info, 0, sizeof info);
        info.context = m_Context;
        info.address = "127.0.0.1";
        info.port = m_Port;
        info.host = "127.0.0.1";
        // The origin of a page that the daemon served at this host, as a browser sends it.
        info.origin = "https://127.0.0.1";
        info.ssl_connection = LCCSCF_USE_SSL | LCCSCF_ALLOW_SELFSIGNED |
                              LCCSCF_SKIP_SERVER_CERT_HOSTNAME_CHECK | LCCSCF_ALLOW_INSECURE |
                              LCCSCF_HTTP_NO_FOLLOW_REDIRECT;
        info.alpn = "http/1.1";
        info.userdata = &client;
        info.pwsi = &client.wsi;
        const std::string loginPath = std::string(VisuPath) + "/login.html";
        if (login) {
            info.path = loginPath.c_str();
            info.method = "POST";
            info.protocol = m_Protocols[0].name;
            info.local_protocol_name = m_Protocols[0].name;
            client.phase = Client::Phase::LoggingIn;
        } else {
            info.path = VisuPath;
            info.protocol = m_Protocols[1].name;
            info.local_protocol_name = m_Protocols[1].name;
            client.phase = Client::Phase::Opening;
        }
        if (lws_client_connect_via_info(&info) == nullptr &&
            client.phase != Client::Phase::Failed) {
            client.phase = Client::Phase::Failed;
            client.failure = "no connection";
        }
    }

    static int AddHeader(lws* wsi, lws_token_indexes token, const std::string& value, void* in,
                         std::size_t len)
    {
        auto** p = static_cast<unsigned char**>(in);
        return lws_add_http_header_by_token(wsi, token,
                                            reinterpret_cast<const unsigned char*>(value.data()),
                                            static_cast<int>(value.size()), p, *p + len);
    }

    int Write(lws* wsi, const std::string& bytes, lws_write_protocol kind)
    {
        std::vector<unsigned char> buffer(LWS_PRE + bytes.size());
        std::memcpy(buffer.data() + LWS_PRE, bytes.data(), bytes.size());
        return lws_write(wsi, buffer.data() + LWS_PRE, bytes.size(), kind) <
                       static_cast<int>(bytes.size())
                   ? -1
                   : 0;
    }

    void Fail(Client& client, const std::string& why)
    {
        client.phase = Client::Phase::Failed;
        client.failure = why;
        client.wsi = nullptr;
    }

    int OnEvent(lws* wsi, lws_callback_reasons reason, Client* client, void* in, std::size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            for (Client& each : m_Clients) {
                const Client::Ask ask = each.ask;
                each.ask = Client::Ask::None;
                if (ask == Client::Ask::LogIn || ask == Client::Ask::Open) {
                    Connect(each, ask == Client::Ask::LogIn);
                } else if (ask == Client::Ask::Close && each.wsi != nullptr) {
                    each.closePending = true;
                    lws_callback_on_writable(each.wsi);
                }
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            if (client != nullptr) {
                Fail(*client, in != nullptr ? std::string(static_cast<const char*>(in), len)
                                            : "connection error");
            }
            return 0;
        case LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER:
            if (client == nullptr) {
                return 0;
            }
            if (client->phase == Client::Phase::LoggingIn) {
                if (AddHeader(wsi, WSI_TOKEN_HTTP_CONTENT_TYPE, "application/x-www-form-urlencoded",
                              in, len) != 0 ||
                    AddHeader(wsi, WSI_TOKEN_HTTP_CONTENT_LENGTH,
                              std::to_string(std::strlen(Password) + 2), in, len) != 0) {
                    return -1;
                }
                lws_client_http_body_pending(wsi, 1);
                lws_callback_on_writable(wsi);
                return 0;
            }
            return AddHeader(wsi, WSI_TOKEN_HTTP_COOKIE, client->cookie, in, len);
        case LWS_CALLBACK_CLIENT_HTTP_WRITEABLE:
            lws_client_http_body_pending(wsi, 0);
            return Write(wsi, std::string("p=") + Password, LWS_WRITE_HTTP_FINAL);
        case LWS_CALLBACK_ESTABLISHED_CLIENT_HTTP: {
            // Also told of the WebSocket's upgrade answer.
            if (client == nullptr || client->phase != Client::Phase::LoggingIn) {
                return 0;
            }
            char cookie[256] = {};
            if (lws_http_client_http_response(wsi) != HTTP_STATUS_SEE_OTHER ||
                lws_hdr_copy(wsi, cookie, sizeof cookie, WSI_TOKEN_HTTP_SET_COOKIE) <= 0) {
                Fail(*client, "login refused");
                return -1;
            }
            const std::string text = cookie;
            client->cookie = text.substr(0, text.find(';'));
            return 0;
        }
        case LWS_CALLBACK_RECEIVE_CLIENT_HTTP: {
            char buffer[1024 + LWS_PRE];
            char* p = buffer + LWS_PRE;
            int size = sizeof buffer - LWS_PRE;
            return lws_http_client_read(wsi, &p, &size) < 0 ? -1 : 0;
        }
        case LWS_CALLBACK_COMPLETED_CLIENT_HTTP:
        case LWS_CALLBACK_CLOSED_CLIENT_HTTP:
            if (client != nullptr && client->phase == Client::Phase::LoggingIn) {
                client->wsi = nullptr;
                if (client->cookie.rfind("SID=", 0) == 0) {
                    client->phase = Client::Phase::LoggedIn;
                } else {
                    Fail(*client, "no session cookie");
                }
            }
            return reason == LWS_CALLBACK_COMPLETED_CLIENT_HTTP ? -1 : 0;
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            client->phase = Client::Phase::Open;
            client->opened = Clock::now();
            client->texts.push_back("READY");
            lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE: {
            if (!client->inMessage && lws_frame_is_binary(wsi) != 0 && len >= 4) {
                std::uint32_t type = 0;
                std::memcpy(&type, in, sizeof type);
                if (type == DrawPacket) {
                    ++client->frames;
                    if (!client->firstFrameMs) {
                        client->firstFrameMs = Millis(Clock::now() - client->opened);
                    }
                } else if (type == AppStateFetch) {
                    // A browser without a stored state answers with an empty one.
                    client->texts.push_back("APP_STATE:");
                    lws_callback_on_writable(wsi);
                }
            }
            client->inMessage = lws_is_final_fragment(wsi) == 0;
            return 0;
        }
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            if (client->closePending) {
                lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                return -1;
            }
            if (!client->texts.empty()) {
                const std::string text = client->texts.front();
                client->texts.pop_front();
                if (client->movePending || !client->texts.empty()) {
                    lws_callback_on_writable(wsi);
                }
                return Write(wsi, text, LWS_WRITE_TEXT);
            }
            if (client->movePending) {
                client->movePending = false;
                // Across the display and back, a new place each time.
                const int step = client->moves++;
                const auto x = static_cast<std::uint16_t>((step * 7) % DisplayWidth);
                const auto y = static_cast<std::uint16_t>((step * 5) % DisplayHeight);
                std::string move = U32(PointerMove);
                move += static_cast<char>(x & 0xFF);
                move += static_cast<char>(x >> 8);
                move += static_cast<char>(y & 0xFF);
                move += static_cast<char>(y >> 8);
                return Write(wsi, move, LWS_WRITE_BINARY);
            }
            return 0;
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (client != nullptr && len >= 2) {
                const auto* bytes = static_cast<const unsigned char*>(in);
                client->closeCode = bytes[0] << 8 | bytes[1];
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED:
            client->phase = Client::Phase::Ended;
            client->wsi = nullptr;
            return 0;
        default:
            return 0;
        }
    }

    std::uint16_t m_Port;
    std::vector<Client> m_Clients;
    lws_protocols m_Protocols[3]{};
    lws_context* m_Context = nullptr;
    Timer m_Timer{};
    long m_Ticks = 0;
    std::recursive_mutex m_Lock;
    std::atomic<bool> m_Running{true};
    std::thread m_Thread;
};

struct ClientFigures
{
    double firstFrameMs = -1;
    double plainSpawnMs = -1;
    pid_t process = 0;
    Memory memory;
    double framesPerSecond = 0;
};

// The program's environment, shared by the daemon and its reference runs.
struct Environment
{
    const TempDir& dir;

    // This process's environment with the program's settings, as the program runs with them.
    std::vector<std::string> Variables() const
    {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "HALYARD_REGISTRY" && name != "XDG_RUNTIME_DIR" &&
                name != "HALYARD_DRIVER_DIR") {
                variables.push_back(text);
            }
        }
        variables.push_back("HALYARD_REGISTRY=" + dir.File("registry.ini"));
        variables.push_back("XDG_RUNTIME_DIR=" + dir.File("run"));
        variables.push_back(std::string("HALYARD_DRIVER_DIR=") + HALYARD_TEST_DRIVER_DIR);
        return variables;
    }

    ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& output) const
    {
        return ProgramRun(program, arguments, dir.File("registry.ini"), dir.File("run"),
                          dir.File(output));
    }
};

// A plain spawn of the same program ("halyard -help") to its first output, in the program's
// environment: what starting the executable costs before it does anything of its own.
double PlainSpawn(const Environment& environment)
{
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return -1;
    }
    std::vector<std::string> variables = environment.Variables();
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        // Headless as the daemon (-nogui): on a display, "-help" shows its text in a window.
        if (variable.rfind("DISPLAY=", 0) != 0) {
            envp.push_back(variable.data());
        }
    }
    envp.push_back(nullptr);
    std::string program = HALYARD_PROGRAM;
    std::string help = "-help";
    char* argv[] = {program.data(), help.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const auto start = Clock::now();
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    char first = 0;
    const bool answered = spawned && ::read(output[0], &first, 1) == 1;
    const double ms = Millis(Clock::now() - start);
    // The rest of its output, then its end.
    char rest[4096];
    while (spawned && ::read(output[0], rest, sizeof rest) > 0) {
    }
    ::close(output[0]);
    int status = 0;
    if (spawned) {
        ::waitpid(pid, &status, 0);
    }
    return answered ? ms : -1;
}

// Private memory of a bare process of ours that loaded the libraries of `like`.
Memory BareMemory(const Environment& environment, pid_t like)
{
    ProgramRun bare = environment.Run(WEB_CLIENTS_BARE, LibrariesOf(like), "bare.out");
    if (!bare.Started() || !Within(std::chrono::seconds(30), [&] {
            return bare.Output().find("READY") != std::string::npos;
        })) {
        std::fprintf(stderr, "web_clients: the bare process did not start: %s\n",
                     bare.Output().c_str());
        return {};
    }
    const Memory memory = MemoryOf(bare.Pid());
    bare.Signal(SIGTERM);
    bare.Wait();
    return memory;
}

// Draw packets per second of each client over the window, and the daemon's share of a core.
// `processes`: the web-server processes, whose shares go to `processShares`.
std::vector<double> FrameRates(Browsers& browsers, pid_t daemon, double seconds,
                               double& daemonShare, const std::vector<pid_t>& processes,
                               std::vector<double>& processShares)
{
    const std::vector<long> before = browsers.Frames();
    const double cpuBefore = ProcessCpuSeconds(daemon);
    std::vector<double> processesBefore;
    for (const pid_t process : processes) {
        processesBefore.push_back(ProcessCpuSeconds(process));
    }
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::vector<long> after = browsers.Frames();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    daemonShare = (ProcessCpuSeconds(daemon) - cpuBefore) / elapsed;
    processShares.clear();
    for (std::size_t i = 0; i < processes.size(); ++i) {
        processShares.push_back((ProcessCpuSeconds(processes[i]) - processesBefore[i]) / elapsed);
    }
    std::vector<double> rates;
    for (std::size_t i = 0; i < after.size(); ++i) {
        rates.push_back(static_cast<double>(after[i] - before[i]) / elapsed);
    }
    return rates;
}

// Logs client i in, opens its WebSocket and waits for its first draw packet.
bool Join(Browsers& browsers, std::size_t i)
{
    const auto phase = [&] { return browsers.State(i).phase; };
    browsers.Ask(i, Client::Ask::LogIn);
    if (!Within(std::chrono::seconds(30),
                [&] {
                    return phase() == Client::Phase::LoggedIn || phase() == Client::Phase::Failed;
                }) ||
        phase() != Client::Phase::LoggedIn) {
        std::fprintf(stderr, "web_clients: client %zu did not log in: %s\n", i,
                     browsers.State(i).failure.c_str());
        return false;
    }
    browsers.Ask(i, Client::Ask::Open);
    if (!Within(std::chrono::seconds(60),
                [&] {
                    const Client state = browsers.State(i);
                    return state.firstFrameMs.has_value() || state.phase == Client::Phase::Failed ||
                           state.phase == Client::Phase::Ended;
                }) ||
        !browsers.State(i).firstFrameMs) {
        const Client state = browsers.State(i);
        std::fprintf(stderr, "web_clients: client %zu got no draw packet (%s, close code %d)\n", i,
                     state.failure.c_str(), state.closeCode);
        return false;
    }
    return true;
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

} // namespace

namespace {

int Run(int argc, char** argv)
{
    Aims aims("web_clients", argc, argv);
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1])))
                              : aims.Quick() ? 5
                                             : 50;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : aims.Quick() ? 2.0 : 10.0;
    std::printf("web_clients: %zu clients on %d cores (aims for 8)\n", count, AffinityCores());
    TempDir dir;
    Halyard::Test::WriteProgramEnvironment(dir);
    Halyard::Test::ServerProcess plc({"--port", "0", "--animate"});
    const int webPort = Halyard::Test::ClosedPort();
    const int redirectPort = Halyard::Test::ClosedPort();
    if (!plc.IsReady() || webPort == 0 || redirectPort == 0 ||
        !WriteProject(dir, plc.Port(), webPort, redirectPort, static_cast<int>(count))) {
        std::fprintf(stderr, "web_clients: no test server, no ports or no demo project\n");
        return 1;
    }
    const Environment environment{dir};
    const std::string log = dir.File("daemon.log");
    ProgramRun daemon =
        environment.Run(HALYARD_PROGRAM,
                        {"-webdaemon", "-nogui", "-h2hport", "0", "-project",
                         dir.File("project") + "/", "-debug", "Info", "-dbglogpath", log},
                        "daemon.out");
    if (!daemon.Started() || !Within(std::chrono::seconds(60), [&] {
            return ReadAll(log).find("Starting server") != std::string::npos;
        })) {
        std::fprintf(stderr, "web_clients: the daemon did not start:\n%s\n",
                     daemon.Output().c_str());
        return 1;
    }
    Browsers browsers(static_cast<std::uint16_t>(webPort), count);
    if (!browsers.Started()) {
        std::fprintf(stderr, "web_clients: no client context\n");
        return 1;
    }

    std::vector<ClientFigures> figures(count);
    std::set<pid_t> known = ChildPids(daemon.Pid());
    const auto join = [&](std::size_t i) {
        if (!Join(browsers, i)) {
            return false;
        }
        figures[i].firstFrameMs = *browsers.State(i).firstFrameMs;
        for (pid_t child : ChildPids(daemon.Pid())) {
            if (known.insert(child).second && figures[i].process == 0) {
                figures[i].process = child;
            }
        }
        figures[i].plainSpawnMs = PlainSpawn(environment);
        return true;
    };

    bool ok = join(0);
    double daemonShareOne = 0;
    double framesOne = 0;
    if (ok) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::vector<double> shareOne;
        framesOne = FrameRates(browsers, daemon.Pid(), seconds, daemonShareOne,
                               {figures[0].process}, shareOne)[0];
    }
    for (std::size_t i = 1; ok && i < count; ++i) {
        ok = join(i);
    }
    double daemonShareAll = 0;
    std::vector<double> framesAll;
    std::vector<double> processShares;
    Memory bare;
    if (ok) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::vector<pid_t> processes;
        for (const ClientFigures& f : figures) {
            processes.push_back(f.process);
        }
        framesAll =
            FrameRates(browsers, daemon.Pid(), seconds, daemonShareAll, processes, processShares);
        for (std::size_t i = 0; i < count; ++i) {
            figures[i].framesPerSecond = framesAll[i];
            figures[i].memory = MemoryOf(figures[i].process);
        }
        bare = BareMemory(environment, figures[0].process);
    }
    for (std::size_t i = 0; i < count; ++i) {
        browsers.Ask(i, Client::Ask::Close);
    }
    const bool childrenEnded =
        Within(std::chrono::seconds(60), [&] { return ChildPids(daemon.Pid()).empty(); });
    daemon.Signal(SIGTERM);
    const int daemonCode = daemon.Wait();
    if (!ok) {
        std::fprintf(stderr, "web_clients: daemon log:\n%s\n", ReadAll(log).c_str());
        return 1;
    }

    std::printf("%6s %14s %14s %6s %12s %12s %6s %9s %8s\n", "client", "first frame ms",
                "plain spawn ms", "ratio", "private MiB", "bare MiB", "ratio", "RSS MiB",
                "frames/s");
    std::vector<double> first, plain, spawnRatio, priv, memRatio, rss;
    for (std::size_t i = 0; i < count; ++i) {
        const ClientFigures& f = figures[i];
        first.push_back(f.firstFrameMs);
        plain.push_back(f.plainSpawnMs);
        spawnRatio.push_back(f.firstFrameMs / f.plainSpawnMs);
        priv.push_back(f.memory.privateMiB);
        memRatio.push_back(f.memory.privateMiB / bare.privateMiB);
        rss.push_back(f.memory.rssMiB);
        std::printf("%6zu %14.1f %14.1f %6.2f %12.1f %12.1f %6.2f %9.1f %8.2f\n", i, f.firstFrameMs,
                    f.plainSpawnMs, spawnRatio.back(), f.memory.privateMiB, bare.privateMiB,
                    memRatio.back(), f.memory.rssMiB, f.framesPerSecond);
    }
    const auto quantiles = [](const char* what, const std::vector<double>& values,
                              const char* unit) {
        std::printf("  %-28s p50 %8.2f  p95 %8.2f %s\n", what, Percentile(values, 0.5),
                    Percentile(values, 0.95), unit);
    };
    std::printf("spawn to first frame:\n");
    quantiles("first draw packet", first, "ms (aim p95 <= 100 ms)");
    quantiles("plain spawn of halyard", plain, "ms");
    quantiles("ratio", spawnRatio, "(aim <= 4)");
    std::printf("private memory of a web-server process:\n");
    quantiles("private", priv, "MiB (aim <= 25 MiB)");
    std::printf("  %-28s %8.2f MiB\n", "bare process, same libraries", bare.privateMiB);
    quantiles("ratio", memRatio, "(aim <= 2)");
    quantiles("RSS", rss, "MiB");
    const double meanAll = Mean(framesAll);
    std::printf("draw packets per second and client: %zu clients %.2f (lowest %.2f), 1 client "
                "%.2f; ratio %.2f (aim >= 0.9)\n",
                count, meanAll, *std::min_element(framesAll.begin(), framesAll.end()), framesOne,
                framesOne > 0 ? meanAll / framesOne : 0.0);
    std::printf("daemon's share of a core: %.1f %% with %zu clients, %.1f %% with 1\n",
                100 * daemonShareAll, count, 100 * daemonShareOne);
    std::vector<double> processPercent;
    for (const double share : processShares) {
        processPercent.push_back(100 * share);
    }
    quantiles("web-server process CPU", processPercent, "% of a core");
    aims.RatioAtMost("first frame", Percentile(first, 0.5), Percentile(plain, 0.5), "ms", 4);
    aims.AtMost("first frame p95", Percentile(first, 0.95), "ms", 100);
    aims.RatioAtMost("private memory", Percentile(priv, 0.5), bare.privateMiB, "MiB", 2);
    aims.AtMost("private memory p95", Percentile(priv, 0.95), "MiB", 25);
    aims.RatioAtLeast("lowest frame rate", *std::min_element(framesAll.begin(), framesAll.end()),
                      framesOne, "/s", 0.9);
    aims.Shown("daemon cpu", 100 * daemonShareAll, 100 * daemonShareOne, "% of a core");
    aims.Shown("web-server process cpu", Percentile(processPercent, 0.5), 100 * daemonShareAll,
               "% of a core");

    RelayRig rig(dir, FAKE_HWS_PATH);
    if (!rig.Started()) {
        std::fprintf(stderr, "web_clients: the relay's server did not start\n");
        return 1;
    }
    // This bench runs once, and its round trips come right after fifty processes have ended:
    // each of nine rounds measures the relay and the direct echo one right after the other, and
    // the round with the median of their ratios is judged (single rounds spread from 1.3 to 2.6
    // on a shared machine).
    std::vector<double> relayed;
    std::vector<double> direct;
    std::vector<double> ratios;
    for (int round = 0; round < 9; ++round) {
        const RelayRig::RoundTrips trips = rig.Measure(aims.Quick() ? 50 : 300);
        relayed.push_back(trips.throughRelay);
        direct.push_back(trips.direct);
        ratios.push_back(trips.throughRelay / trips.direct);
    }
    const std::size_t middle = MedianRound(ratios);
    std::printf("4 KiB round trip: through the relay %.3f ms, direct echo %.3f ms; ratio %.2f "
                "(aim <= 2, the round of the median of 9 rounds' ratios)\n",
                relayed[middle], direct[middle], ratios[middle]);
    aims.RatioAtMost("round trip", relayed[middle], direct[middle], "ms", 2);
    aims.Check("every round trip answered",
               *std::min_element(relayed.begin(), relayed.end()) > 0 &&
                   *std::min_element(direct.begin(), direct.end()) > 0);
    if (!childrenEnded || daemonCode != 0) {
        std::fprintf(stderr, "web_clients: %s, the daemon ended with %d\n",
                     childrenEnded ? "no process left" : "web-server processes left", daemonCode);
    }
    aims.Check("every web-server process ended and the daemon with 0",
               childrenEnded && daemonCode == 0);
    return aims.Exit();
}

} // namespace

int main(int argc, char** argv)
{
    // Unwound, so that the daemon, the test server and the folder go with a failed run too.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "web_clients: %s\n", error.what());
        return 2;
    }
}
