// What the web benchmarks share: the web server's relay in this process with web-server processes
// that echo every frame (fake_hws), a direct loopback WebSocket echo over the same TLS as its
// reference, and the round trip of a 4 KiB binary message through either.
#pragma once

#include <webserver/Certificate.h>
#include <webserver/CorvinWebServer.h>

#include <support/TempDir.h>
#include <support/WebSocketTestClient.h>

#include <libwebsockets.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Bench {

using Clock = std::chrono::steady_clock;

// Keeps the fraction: 250 microseconds give 0.25, where a cast to whole milliseconds would give 0.
inline double Millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's order stays. p is a fraction from 0 to 1, and the index p *
// size is cut to a whole number: four values at 0.5 give index 2, the upper middle. At p = 1 the
// index would be 4, one past the end, so it is capped at 3. An empty list gives 0.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Lowest byte first, whatever the byte order of the machine: 5 becomes the bytes 05 00 00 00.
inline std::string U32(std::uint32_t v)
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
        // The library takes a plain function pointer, so the lambda captures nothing and finds its
        // object through the context's user pointer, set below.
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
        // With explicit vhosts the context comes up without one; the listening vhost is created
        // separately below, and its pointer is what the port is read from.
        info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.user = this;
        m_Context = lws_create_context(&info);
        std::memset(&info, 0, sizeof info);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; the chosen one
        // is read back into m_Port.
        info.port = 0;
        info.iface = "127.0.0.1";
        info.protocols = m_Protocols;
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = files.certificate.c_str();
        info.ssl_private_key_filepath = files.privateKey.c_str();
        info.alpn = "http/1.1";
        info.user = this;
        m_Port = static_cast<std::uint16_t>(lws_get_vhost_port(lws_create_vhost(m_Context, &info)));
        // Started last, so that the port and context are set before the loop runs. The loop's own
        // thread also destroys the context, after its last service call.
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
        // The loop uses the members until it ends, so they may go only after the join.
        m_Thread.join();
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    std::uint16_t Port() const { return m_Port; }

private:
    // Echoes piece by piece, keeping the fragment borders. The queues belong to the server and not
    // to a connection, so it serves one client at a time. Once the loop runs, callbacks come on
    // its thread, and the queues need no lock.
    int Callback(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_RECEIVE:
            // Copied, because the library's buffer is valid only during this callback.
            m_Pending.emplace_back(static_cast<const char*>(in), len);
            m_Final.push_back(lws_is_final_fragment(wsi) != 0);
            lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            if (!m_Pending.empty()) {
                // lws_write puts the frame header in front of the payload, so LWS_PRE bytes must
                // be free there.
                std::vector<unsigned char> buffer(LWS_PRE + m_Pending.front().size());
                std::memcpy(buffer.data() + LWS_PRE, m_Pending.front().data(),
                            m_Pending.front().size());
                // A message in two pieces goes out first as binary without the final mark, then as
                // a continuation with it; m_Continuation turns true after the first and false
                // after the second.
                const int flags =
                    lws_write_ws_flags(LWS_WRITE_BINARY, !m_Continuation, m_Final.front());
                lws_write(wsi, buffer.data() + LWS_PRE, m_Pending.front().size(),
                          static_cast<lws_write_protocol>(flags));
                m_Continuation = !m_Final.front();
                m_Pending.pop_front();
                m_Final.pop_front();
                // One write per writable callback; the rest waits for the next one, which must be
                // asked for.
                if (!m_Pending.empty()) {
                    lws_callback_on_writable(wsi);
                }
            }
            return 0;
        default:
            return 0;
        }
    }

    // The second, zeroed entry ends the list.
    lws_protocols m_Protocols[2]{};
    lws_context* m_Context = nullptr;
    std::uint16_t m_Port = 0;
    std::atomic<bool> m_Running{true};
    std::thread m_Thread;
    // Both queues are pushed and popped together: entry i of m_Final tells whether piece i of
    // m_Pending ended its message.
    std::deque<std::string> m_Pending;
    std::deque<bool> m_Final;
    bool m_Continuation = false;
};

// Median round trip of a 4 KiB binary message; -1 when an answer is missing.
inline double RoundTrip(Test::WebSocketTestClient& client, int rounds)
{
    const std::string frame(4096, 'f');
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        client.Send(2, true, frame);
        std::size_t got = 0;
        // An answer may come in several pieces, so bytes are counted, not frames; the next message
        // goes out only once all 4096 are back.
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

// The web server in this process with one visualisation "/line1" whose web-server process is
// the echoing stand-in; its certificate and files live in `dir`.
class RelayRig
{
public:
    RelayRig(const Test::TempDir& dir, const std::string& fakeHws) : m_Dir(dir), m_FakeHws(fakeHws)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ReadVisuConfig. The 5, 1 and 6 equal the lengths of the three strings at the end.
        std::ofstream(dir.File("visu.cnf"), std::ios::binary)
            << U32(0) + U32(5) + U32(1) + U32(6) + std::string(20, '\0') + "Line1" + "G" + "/line1";
        ::setenv("FAKE_HWS_MODE", "echo", 1);
        m_Server.reset(WebInterface::CorvinWebServer::Create(4711));
        m_Server->SetCertificateDirectory(dir.File("cert"));
        m_Server->SetTlsFiles({}, {}, 0);
        m_Server->SetConnectionLimit(100);
        m_Server->SetHwsProgram(fakeHws, {fakeHws});
        // Start runs only when the configuration was read.
        m_Started = m_Server->ReadVisuConfig(dir.File("visu.cnf")) &&
                    m_Server->Start(0, dir.File("web"), dir.File("fonts"));
    }

    // A failed start does not throw, so ask this before Measure, which connects without looking.
    bool Started() const { return m_Started; }
    WebInterface::CorvinWebServer& Server() { return *m_Server; }

    struct RoundTrips
    {
        double throughRelay = -1;
        double direct = -1;
    };

    // The median 4 KiB round trip through the relay to an echoing process, and on a direct echo.
    RoundTrips Measure(int rounds)
    {
        RoundTrips result;
        Test::WebSocketTestClient browser;
        browser.Open(m_Server->ServerPort(), true, "/line1", "control-protocol");
        // RoundTrip counts the bytes of whatever arrives, so these two must be taken out first or
        // they would end the first round early.
        browser.ReceiveData(std::chrono::seconds(30)); // ARGS
        browser.ReceiveData(std::chrono::seconds(30)); // the "PEER: " text, sent back
        result.throughRelay = RoundTrip(browser, rounds);

        WebInterface::CertificateFiles files;
        std::string reason;
        WebInterface::EnsureSelfSignedCertificate(m_Dir.File("cert"), files, reason);
        EchoServer echo(files);
        // Declared after the echo server, so it is destroyed before it.
        Test::WebSocketTestClient direct;
        direct.Open(echo.Port(), true, "/", "echo");
        result.direct = RoundTrip(direct, rounds);
        // Closed only after both figures are taken, so that no closing falls into a timed round.
        browser.SendClose(1000);
        // The echo server ends its connection before its context goes.
        direct.SendClose(1000);
        direct.ReceiveData(std::chrono::seconds(5));
        direct.Connection().Close();
        // Leaves the echo server's thread time to see the closed connection before the destructor
        // stops its loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return result;
    }

private:
    // Held by reference: the directory must outlive the rig, as Measure reads it again.
    const Test::TempDir& m_Dir;
    std::string m_FakeHws;
    std::unique_ptr<WebInterface::CorvinWebServer> m_Server;
    bool m_Started = false;
};

} // namespace Halyard::Bench
