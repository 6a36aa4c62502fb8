// The web server's relay side by side with a reference in the same run:
// (1) round trip of a 4 KiB binary frame from a TLS WebSocket client through the daemon's relay
//     to a web-server process that sends it back (fake_hws in echo mode), against the same
//     client and frame on a direct loopback WebSocket echo server over TLS; aim: ratio <= 2;
// (2) a browser's WebSocket to the first frame its process sends, against a plain posix_spawn
//     and exit of the same program; p50 and p95; aim: ratio <= 4, p95 <= 100 ms.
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

int main()
{
    Halyard::Test::TempDir dir;
    std::printf("web_relay on %u cores\n", std::thread::hardware_concurrency());
    RelayRig rig(dir, FAKE_HWS_PATH);
    if (!rig.Started()) {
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
        browser.Open(rig.Server().ServerPort(), true, "/line1", "control-protocol");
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
    const RelayRig::RoundTrips trips = rig.Measure(300);
    std::printf("4 KiB round trip: through the relay %.3f ms, direct echo %.3f ms; ratio %.2f "
                "(aim <= 2)\n",
                trips.throughRelay, trips.direct, trips.throughRelay / trips.direct);
    return 0;
}
