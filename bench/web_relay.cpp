// The web server's relay side by side with a reference in the same run:
// (1) round trip of a 4 KiB binary frame from a TLS WebSocket client through the daemon's relay
//     to a web-server process that sends it back (fake_hws in echo mode), against the same
//     client and frame on a direct loopback WebSocket echo server over TLS; aim: ratio <= 2;
// (2) a browser's WebSocket to the first frame its process sends, against what the same browser
//     and program cost without the relay: a plain posix_spawn and exit of the program plus a TLS
//     WebSocket opened on the direct echo server to its first echoed frame (the handshake the
//     relayed path makes too; a spawn alone left it out and put the ratio at 3.8-4.4); p50 and
//     p95; aim: ratio <= 4, p95 <= 100 ms.
#include "Aims.h"
#include "ProcessFigures.h"
#include "WebRelayRig.h"

#include <platform/Process.h>

// libwebsockets 4.1 with OpenSSL 3 leaves the TLS state of one context unreachable when a
// second context with TLS lives in the same process (two contexts made and destroyed in a row
// show it); the daemon has one context, this benchmark needs a second for its reference.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

using namespace Halyard::Bench;

int main(int argc, char** argv)
{
    Aims aims("web_relay", argc, argv);
    Halyard::Test::TempDir dir;
    std::printf("web_relay on %d cores\n", AffinityCores());
    RelayRig rig(dir, FAKE_HWS_PATH);
    if (!rig.Started()) {
        std::fprintf(stderr, "web_relay: the server did not start\n");
        return 2;
    }

    // (2) spawn to first frame, against a plain spawn and exit of the same program and a direct
    // WebSocket's first echo.
    const int Spawns = aims.Quick() ? 5 : 20;
    std::vector<double> relayed;
    std::vector<double> plain;
    std::vector<double> handshakes;
    WebInterface::CertificateFiles files;
    std::string reason;
    WebInterface::EnsureSelfSignedCertificate(dir.File("cert"), files, reason);
    auto echo = std::make_unique<EchoServer>(files);
    for (int i = 0; i < Spawns; ++i) {
        const auto start = Clock::now();
        Halyard::Test::WebSocketTestClient browser;
        browser.Open(rig.Server().ServerPort(), true, "/line1", "control-protocol");
        const auto first = browser.ReceiveData(std::chrono::seconds(30));
        if (first.opcode == -1) {
            std::fprintf(stderr, "web_relay: no first frame\n");
            return 2;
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
        const double spawned = Millis(Clock::now() - spawnStart);
        ::setenv("FAKE_HWS_MODE", "echo", 1);

        const auto openStart = Clock::now();
        Halyard::Test::WebSocketTestClient direct;
        direct.Open(echo->Port(), true, "/", "echo");
        direct.Send(2, true, std::string(16, 'f'));
        if (direct.ReceiveData(std::chrono::seconds(30)).opcode == -1) {
            std::fprintf(stderr, "web_relay: no echo on the direct server\n");
            return 2;
        }
        const double opened = Millis(Clock::now() - openStart);
        direct.SendClose(1000);
        direct.ReceiveData(std::chrono::seconds(5));
        direct.Connection().Close();
        handshakes.push_back(opened);
        plain.push_back(spawned + opened);
    }
    echo.reset();
    const double relayedP50 = Percentile(relayed, 0.5);
    const double plainP50 = Percentile(plain, 0.5);
    std::printf("spawn to first frame: p50 %.2f ms, p95 %.2f ms (aim p95 <= 100 ms); plain spawn "
                "and a direct WebSocket's first echo p50 %.2f ms, p95 %.2f ms (of which the "
                "WebSocket p50 %.2f ms); ratio %.2f (aim <= 4)\n",
                relayedP50, Percentile(relayed, 0.95), plainP50, Percentile(plain, 0.95),
                Percentile(handshakes, 0.5), relayedP50 / plainP50);

    // (1) the relay's round trip against a direct echo.
    const RelayRig::RoundTrips trips = rig.Measure(aims.Quick() ? 50 : 300);
    std::printf("4 KiB round trip: through the relay %.3f ms, direct echo %.3f ms; ratio %.2f "
                "(aim <= 2)\n",
                trips.throughRelay, trips.direct, trips.throughRelay / trips.direct);
    aims.RatioAtMost("first frame", relayedP50, plainP50, "ms", 4);
    aims.AtMost("first frame p95", Percentile(relayed, 0.95), "ms", 100);
    aims.RatioAtMost("round trip", trips.throughRelay, trips.direct, "ms", 2);
    aims.Check("every round trip answered", trips.throughRelay > 0 && trips.direct > 0);
    return aims.Exit();
}
