// The web server's relay side by side with a reference in the same run:
// (1) round trip of a 4 KiB binary frame from a TLS WebSocket client through the daemon's relay
//     to a web-server process that sends it back (fake_hws in echo mode), against the same
//     client and frame on a direct loopback WebSocket echo server over TLS; aim: ratio <= 2;
// (2) a browser's WebSocket to the first frame its process sends, against a plain posix_spawn
//     and exit of the same program; p50 and p95; aim: ratio <= 4, p95 <= 100 ms.
#include <webserver/Certificate.h>
#include <webserver/CorvinWebServer.h>

#include <platform/Process.h>

#include <support/TempDir.h>
#include <support/WebSocketTestClient.h>

#include <libwebsockets.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// libwebsockets 4.1 with OpenSSL 3 leaves the TLS state of one context unreachable when a
// second context with TLS lives in the same process (two contexts made and destroyed in a row
// show it); the daemon has one context, this benchmark needs a second for its reference.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    }
    return s;
}

// A direct echo server on loopback over TLS: what a WebSocket round trip costs without relay.
class EchoServer
{
public:
    explicit EchoServer(const WebInterface::CertificateFiles& files)
    {
        m_Protocols[0] = {
            "echo",
            [](lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) -> int {
                auto* self = static_cast<EchoServer*>(lws_context_user(lws_get_context(wsi)));
                return self->Callback(wsi, reason, in, len);
            },
            0,
            4196,
            0,
            nullptr,
            0};
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.user = this;
        m_Context = lws_create_context(&info);
        std::memset(&info, 0, sizeof info);
        info.port = 0;
        info.iface = "127.0.0.1";
        info.protocols = m_Protocols;
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = files.certificate.c_str();
        info.ssl_private_key_filepath = files.privateKey.c_str();
        info.alpn = "http/1.1";
        info.user = this;
        m_Port = static_cast<std::uint16_t>(lws_get_vhost_port(lws_create_vhost(m_Context, &info)));
        m_Thread = std::thread([this] {
            while (m_Running) {
                lws_service(m_Context, 0);
            }
            lws_context_destroy(m_Context);
        });
    }
    ~EchoServer()
    {
        m_Running = false;
        lws_cancel_service(m_Context);
        m_Thread.join();
    }
    std::uint16_t Port() const { return m_Port; }

private:
    int Callback(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_RECEIVE:
            m_Pending.emplace_back(static_cast<const char*>(in), len);
            m_Final.push_back(lws_is_final_fragment(wsi) != 0);
            lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            if (!m_Pending.empty()) {
                std::vector<unsigned char> buffer(LWS_PRE + m_Pending.front().size());
                std::memcpy(buffer.data() + LWS_PRE, m_Pending.front().data(),
                            m_Pending.front().size());
                const int flags =
                    lws_write_ws_flags(LWS_WRITE_BINARY, !m_Continuation, m_Final.front());
                lws_write(wsi, buffer.data() + LWS_PRE, m_Pending.front().size(),
                          static_cast<lws_write_protocol>(flags));
                m_Continuation = !m_Final.front();
                m_Pending.pop_front();
                m_Final.pop_front();
                if (!m_Pending.empty()) {
                    lws_callback_on_writable(wsi);
                }
            }
            return 0;
        default:
            return 0;
        }
    }

    lws_protocols m_Protocols[2]{};
    lws_context* m_Context = nullptr;
    std::uint16_t m_Port = 0;
    std::atomic<bool> m_Running{true};
    std::thread m_Thread;
    std::deque<std::string> m_Pending;
    std::deque<bool> m_Final;
    bool m_Continuation = false;
};

// Median round trip of a 4 KiB binary message; -1 when an answer is missing.
double RoundTrip(Halyard::Test::WebSocketTestClient& client, int rounds)
{
    const std::string frame(4096, 'f');
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        client.Send(2, true, frame);
        std::size_t got = 0;
        while (got < frame.size()) {
            const auto answer = client.ReceiveData(std::chrono::seconds(10));
            if (answer.opcode == -1) {
                return -1;
            }
            got += answer.payload.size();
        }
        times.push_back(Millis(Clock::now() - start));
    }
    return Percentile(times, 0.5);
}

} // namespace

int main()
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("visu.cnf"), std::ios::binary)
        << U32(0) + U32(5) + U32(1) + U32(6) + std::string(20, '\0') + "Line1" + "G" + "/line1";
    ::setenv("FAKE_HWS_MODE", "echo", 1);
    std::printf("web_relay on %u cores\n", std::thread::hardware_concurrency());

    std::unique_ptr<WebInterface::CorvinWebServer> server(
        WebInterface::CorvinWebServer::Create(4711));
    server->SetCertificateDirectory(dir.File("cert"));
    server->SetTlsFiles({}, {}, 0);
    server->SetConnectionLimit(100);
    server->SetHwsProgram(FAKE_HWS_PATH, {FAKE_HWS_PATH});
    if (!server->ReadVisuConfig(dir.File("visu.cnf")) ||
        !server->Start(0, dir.File("web"), dir.File("fonts"))) {
        std::fprintf(stderr, "web_relay: the server did not start\n");
        return 1;
    }

    // (2) spawn to first frame, against a plain spawn and exit of the same program.
    constexpr int Spawns = 20;
    std::vector<double> relayed;
    std::vector<double> plain;
    for (int i = 0; i < Spawns; ++i) {
        const auto start = Clock::now();
        Halyard::Test::WebSocketTestClient browser;
        browser.Open(server->ServerPort(), true, "/line1", "control-protocol");
        const auto first = browser.ReceiveData(std::chrono::seconds(30));
        if (first.opcode == -1) {
            std::fprintf(stderr, "web_relay: no first frame\n");
            return 1;
        }
        relayed.push_back(Millis(Clock::now() - start));
        browser.SendClose(1000);
        browser.ReceiveData(std::chrono::seconds(5));

        ::setenv("FAKE_HWS_MODE", "exit3", 1);
        const auto spawnStart = Clock::now();
        Platform::ProcessId pid = 0;
        if (Platform::SpawnProcess(FAKE_HWS_PATH, {FAKE_HWS_PATH}, std::nullopt, "", pid) == 0) {
            Platform::WaitForProcess(pid, std::nullopt, nullptr);
        }
        plain.push_back(Millis(Clock::now() - spawnStart));
        ::setenv("FAKE_HWS_MODE", "echo", 1);
    }
    const double relayedP50 = Percentile(relayed, 0.5);
    const double plainP50 = Percentile(plain, 0.5);
    std::printf("spawn to first frame: p50 %.2f ms, p95 %.2f ms (aim p95 <= 100 ms); plain spawn "
                "p50 %.2f ms, p95 %.2f ms; ratio %.2f (aim <= 4)\n",
                relayedP50, Percentile(relayed, 0.95), plainP50, Percentile(plain, 0.95),
                relayedP50 / plainP50);

    // (1) the relay's round trip against a direct echo.
    Halyard::Test::WebSocketTestClient browser;
    browser.Open(server->ServerPort(), true, "/line1", "control-protocol");
    browser.ReceiveData(std::chrono::seconds(30)); // ARGS
    browser.ReceiveData(std::chrono::seconds(30)); // the "PEER: " text, sent back
    constexpr int Rounds = 300;
    const double throughRelay = RoundTrip(browser, Rounds);

    WebInterface::CertificateFiles files;
    std::string reason;
    WebInterface::EnsureSelfSignedCertificate(dir.File("cert"), files, reason);
    EchoServer echo(files);
    Halyard::Test::WebSocketTestClient direct;
    direct.Open(echo.Port(), true, "/", "echo");
    const double directly = RoundTrip(direct, Rounds);
    std::printf("4 KiB round trip: through the relay %.3f ms, direct echo %.3f ms; ratio %.2f "
                "(aim <= 2)\n",
                throughRelay, directly, throughRelay / directly);
    browser.SendClose(1000);
    // The echo server ends its connection before its context goes.
    direct.SendClose(1000);
    direct.ReceiveData(std::chrono::seconds(5));
    direct.Connection().Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
