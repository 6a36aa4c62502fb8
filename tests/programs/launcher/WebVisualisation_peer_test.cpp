// The web visualisation end to end: the halyard program as web daemon starts a web-server process
// for a browser of ours, which gets the process's screens as draw packets once it is ready and
// whose pointer and requests reach the process; the browser's leaving ends the process. The
// daemon's doors under pressure: strangers on its H2H port, idle beyond its descriptor limit or
// refused by the thousand, cost it neither CPU nor its log and keep no browser out; a browser
// whose web-server process is killed learns how the process ended.
#include "LauncherFixture.h"

#include <h2h/Marshal.h>
#include <h2h/Service.h>
#include <services/DescriptorReserve.h>

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/ProcessCpu.h>
#include <support/WaitFor.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {
namespace {

using namespace std::chrono_literals;

// No communication, one visualisation without a password.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}],
  "webVisualisations": [{"name": "Local", "group": "Local", "path": "/plant"}]
})";

std::string Message(std::uint32_t type, std::initializer_list<std::uint16_t> values)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((type >> (8 * i)) & 0xFF);
    }
    for (std::uint16_t value : values) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    return bytes;
}

std::uint32_t TypeOf(const WsFrame& frame)
{
    if (frame.opcode != 2 || frame.payload.size() < 4) {
        return 0;
    }
    std::uint32_t type = 0;
    for (int i = 3; i >= 0; --i) {
        type = (type << 8) | static_cast<unsigned char>(frame.payload[static_cast<size_t>(i)]);
    }
    return type;
}

// Reads binary frames until one of the type arrives; false when the link ends or goes silent.
bool ReceiveBinary(WebSocketTestClient& browser, std::uint32_t type, WsFrame* found = nullptr)
{
    for (;;) {
        const WsFrame frame = browser.ReceiveData(std::chrono::seconds(60));
        if (frame.opcode == -1 || frame.opcode == 8) {
            return false;
        }
        if (TypeOf(frame) == type) {
            if (found != nullptr) {
                *found = frame;
            }
            return true;
        }
    }
}

// A plain TCP connection on loopback that says nothing unless told; from 127.0.0.<from>.
class Stranger
{
public:
    explicit Stranger(int port, std::uint8_t from = 1)
        : m_Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + from);
        if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Stranger() { ::close(m_Fd); }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    bool Connected() const { return m_Connected; }
    // A header that announces a message before the hello, then the wait for the daemon's close.
    bool SendGarbageAndWaitForTheClose()
    {
        std::uint8_t message[H2H::detail::HeaderSize + 1] = {};
        H2H::detail::WriteStream stream(message, sizeof message);
        H2H::detail::MarshallHeader({4, H2H::NoReply, 1}, stream);
        if (::send(m_Fd, message, sizeof message, MSG_NOSIGNAL) !=
            static_cast<ssize_t>(sizeof message)) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            pollfd fd{m_Fd, POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || ::poll(&fd, 1, 1000) < 0) {
                return false;
            }
            char chunk[256];
            const ssize_t got = fd.revents != 0 ? ::recv(m_Fd, chunk, sizeof chunk, 0) : 1;
            if (got <= 0) {
                return true;
            }
        }
    }

private:
    int m_Fd;
    bool m_Connected = false;
};

class WebDaemonDoorsTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        m_WebPort = ClosedPort();
        m_H2hPort = ClosedPort();
        ASSERT_NE(m_WebPort, 0);
        ASSERT_NE(m_H2hPort, 0);
        WriteProjectFrom(
            Description,
            {{"WebServerPort", static_cast<std::uint32_t>(m_WebPort)}, {"WebMaxClients", 2}}, {});
        m_Daemon = std::make_unique<ProgramRun>(
            HalyardProgram,
            std::vector<std::string>{"-webdaemon", "-nogui", "-h2hport", std::to_string(m_H2hPort),
                                     "-project", ProjectDir(), "-debug", "Info", "-dbglogpath",
                                     Log()},
            Registry(), m_Dir.File("run"), m_Dir.File("daemon-output"));
        ASSERT_TRUE(m_Daemon->Started());
        ASSERT_TRUE(WaitForStart(Log())) << m_Daemon->Output() << ReadText(Log());
        ASSERT_TRUE(WaitFor(
            [&] { return ReadText(Log()).find("Starting server") != std::string::npos; }, 60s))
            << ReadText(Log());
    }
    void TearDown() override
    {
        if (m_Daemon) {
            m_Daemon->Signal(SIGTERM);
            EXPECT_EQ(m_Daemon->Wait(), 0) << m_Daemon->Output() << ReadText(Log());
        }
    }

    std::string Log() const { return m_Dir.File("daemon.log"); }

    // The daemon uses less than a tenth of a core for the time.
    void ExpectIdleFor(std::chrono::milliseconds time)
    {
        const auto before = CpuTime(m_Daemon->Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(time);
        const auto used = CpuTime(m_Daemon->Pid()) - before;
        EXPECT_LT(used * 10, std::chrono::steady_clock::now() - start)
            << "the daemon used " << used.count() << " ms of CPU";
    }

    // A browser of ours at the panel; true once it has its first draw packet.
    bool OpenBrowser(WebSocketTestClient& browser)
    {
        const std::string head =
            browser.Open(static_cast<std::uint16_t>(m_WebPort), true, "/plant", "control-protocol");
        if (head.rfind("HTTP/1.1 101", 0) != 0 || !browser.SendText("READY")) {
            ADD_FAILURE() << head;
            return false;
        }
        for (;;) {
            const WsFrame frame = browser.ReceiveData(60s);
            if (frame.opcode == -1 || frame.opcode == 8) {
                return false;
            }
            if (frame.opcode == 2 && frame.payload.size() >= 4 && frame.payload[0] == 3 &&
                frame.payload[1] == 0 && frame.payload[2] == 0 && frame.payload[3] == 0) {
                return true;
            }
        }
    }

    int m_WebPort = 0;
    int m_H2hPort = 0;
    std::unique_ptr<ProgramRun> m_Daemon;
};

} // namespace

using WebVisualisationTest = LauncherFixture;

TEST_F(WebVisualisationTest, ABrowserGetsDrawPacketsAndItsLeavingEndsItsProcess)
{
    const int webPort = ClosedPort();
    ASSERT_NE(webPort, 0);
    WriteProjectFrom(Description,
                     {{"WebServerPort", static_cast<std::uint32_t>(webPort)}, {"WebMaxClients", 2}},
                     {});
    const std::string log = m_Dir.File("daemon.log");
    ProgramRun daemon = Start({"-webdaemon", "-nogui", "-h2hport", "0", "-project", ProjectDir(),
                               "-debug", "Info", "-dbglogpath", log});
    ASSERT_TRUE(daemon.Started());
    ASSERT_TRUE(WaitForStart(log)) << daemon.Output() << ReadText(log);
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadText(log).find("Starting server") == std::string::npos &&
           std::chrono::steady_clock::now() < started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    {
        // The daemon serves its own certificate without one of the project.
        WebSocketTestClient browser;
        const std::string head =
            browser.Open(static_cast<std::uint16_t>(webPort), true, "/plant", "control-protocol");
        ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head << daemon.Output() << ReadText(log);
        ASSERT_TRUE(browser.SendText("READY"));
        WsFrame packet;
        ASSERT_TRUE(ReceiveBinary(browser, 3, &packet)) << daemon.Output() << ReadText(log);
        EXPECT_GT(packet.payload.size(), 4u);

        // A click, then a font request: the answer shows that the process took in what came
        // before it and goes on running.
        ASSERT_TRUE(browser.Send(2, true, Message(11, {100, 50})));
        ASSERT_TRUE(browser.Send(2, true, Message(12, {100, 50})));
        ASSERT_TRUE(browser.Send(2, true, Message(15, {1, 0})));
        WsFrame font;
        ASSERT_TRUE(ReceiveBinary(browser, 14, &font)) << daemon.Output() << ReadText(log);
        EXPECT_NE(font.payload.find("arial"), std::string::npos) << "names are lower-cased";
        EXPECT_EQ(Halyard::Test::ChildrenOf(daemon.Pid()), 1u) << "one process for the one browser";
        browser.SendClose(1000);
    }

    // The browser's leaving ends its process; the daemon keeps no child.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Halyard::Test::ChildrenOf(daemon.Pid()) != 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Halyard::Test::ChildrenOf(daemon.Pid()), 0u) << daemon.Output() << ReadText(log);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.Output();
}

// Far more idle strangers than the daemon has descriptors: it spends next to nothing on them,
// and a browser still gets its panel, its web-server process's link among the strangers.
TEST_F(WebDaemonDoorsTest, IdleStrangersBeyondTheDescriptorLimitCostNoCpuAndKeepNoBrowserOut)
{
    const rlimit limit{256, 256};
    ASSERT_EQ(prlimit(m_Daemon->Pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    std::vector<std::unique_ptr<Stranger>> strangers;
    for (int i = 0; i < 400; ++i) {
        strangers.push_back(std::make_unique<Stranger>(m_H2hPort));
        ASSERT_TRUE(strangers.back()->Connected()) << i;
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadText(Log()).find("too many connections wait for their hello") !=
                   std::string::npos;
        },
        20s))
        << ReadText(Log());
    ExpectIdleFor(1500ms);

    WebSocketTestClient browser;
    EXPECT_TRUE(OpenBrowser(browser)) << ReadText(Log());
    browser.SendClose(1000);
}

// The descriptors a process holds now, of the numbers below the one given.
std::size_t OpenDescriptors(pid_t pid, std::size_t below = SIZE_MAX)
{
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        count += std::stoul(entry->path().filename().string()) < below ? 1 : 0;
    }
    return count;
}

// More idle strangers on the web port than the daemon has descriptors, and more on its H2H port:
// both doors stop short of the reserve that the daemon keeps for its log, its files and the
// processes it starts, so that the table is never full. Each pauses its accepting and says so
// once, the daemon spends next to nothing on the strangers, and once they are gone a browser gets
// its panel. (The reserve also keeps the sanitizers of the test build working: their check of a
// virtual call opens a pipe, and with no descriptor free it reports every object as broken.)
TEST_F(WebDaemonDoorsTest, IdleStrangersBeyondTheDescriptorLimitLeaveTheReserveAndPauseBothDoors)
{
    constexpr std::size_t Room = 40;
    const std::size_t open = OpenDescriptors(m_Daemon->Pid());
    const rlimit limit{open + Room, open + Room};
    ASSERT_EQ(prlimit(m_Daemon->Pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    const std::size_t ceiling = open + Room - Tiller::Utility::DescriptorReserveAt(open + Room);
    // The web server lets 16 connections of one address wait for their handshake: the strangers
    // come from several.
    std::vector<std::unique_ptr<Stranger>> strangers;
    for (std::size_t i = 0; i < 2 * Room; ++i) {
        strangers.push_back(std::make_unique<Stranger>(m_WebPort, 2 + i / 16));
        ASSERT_TRUE(strangers.back()->Connected()) << i;
    }
    const std::string webPause = "Cannot accept a connection: the descriptors are used up; "
                                 "accepting paused until descriptors are free";
    const std::string h2hPause = "H2H: cannot accept a connection (only the reserved descriptors "
                                 "are free); accepting paused until descriptors are free";
    const auto logged = [&](const std::string& line) {
        return WaitFor([&] { return ReadText(Log()).find(line) != std::string::npos; }, 20s);
    };
    ASSERT_TRUE(logged(webPause)) << ReadText(Log()) << OpenDescriptors(m_Daemon->Pid());
    // The web strangers hold what the doors let them have: the H2H port finds the reserve.
    for (std::size_t i = 0; i < 8; ++i) {
        strangers.push_back(std::make_unique<Stranger>(m_H2hPort));
        ASSERT_TRUE(strangers.back()->Connected()) << i;
    }
    ASSERT_TRUE(logged(h2hPause)) << ReadText(Log()) << OpenDescriptors(m_Daemon->Pid());
    ExpectIdleFor(3s);
    // A descriptor that the daemon opened at a high number before stays open above the limit.
    const std::size_t held = OpenDescriptors(m_Daemon->Pid(), limit.rlim_cur);
    EXPECT_GE(held + 2, ceiling) << "the strangers took what the doors let them";
    EXPECT_LE(held, ceiling) << "the reserve stayed free";
    strangers.clear();

    WebSocketTestClient browser;
    EXPECT_TRUE(OpenBrowser(browser)) << ReadText(Log());
    browser.SendClose(1000);
    const std::string log = ReadText(Log());
    EXPECT_EQ(Occurrences(log, webPause), 1u) << log;
    EXPECT_EQ(Occurrences(log, h2hPause), 1u) << log;
    EXPECT_EQ(Occurrences(log, std::strerror(EMFILE)), 0u) << "the table was never full: " << log;
}

// Two thousand strangers turned away leave a handful of lines, not one each.
TEST_F(WebDaemonDoorsTest, ThousandsOfRefusedStrangersLeaveAFewLogLines)
{
    const std::size_t before = Occurrences(ReadText(Log()), "\n");
    for (int i = 0; i < 2000; ++i) {
        Stranger stranger(m_H2hPort);
        ASSERT_TRUE(stranger.Connected()) << i;
        ASSERT_TRUE(stranger.SendGarbageAndWaitForTheClose()) << i;
    }
    const std::string log = ReadText(Log());
    EXPECT_LT(Occurrences(log, "\n") - before, 20u) << log;
    EXPECT_EQ(Occurrences(log, "H2H: peer refused: "), 5u) << log;
    WebSocketTestClient browser;
    EXPECT_TRUE(OpenBrowser(browser)) << log;
    browser.SendClose(1000);
}

// A web-server process killed while its browser looks: the browser is closed with 4002 and the
// process's end, 128 + SIGKILL.
TEST_F(WebDaemonDoorsTest, TheBrowserOfAKilledProcessLearnsTheSignal)
{
    WebSocketTestClient browser;
    ASSERT_TRUE(OpenBrowser(browser)) << ReadText(Log());
    const std::vector<pid_t> processes = ChildPidsOf(m_Daemon->Pid());
    ASSERT_EQ(processes.size(), 1u);
    ASSERT_EQ(kill(processes.front(), SIGKILL), 0);
    for (;;) {
        const WsFrame frame = browser.ReceiveData(60s);
        ASSERT_NE(frame.opcode, -1) << "no close came" << ReadText(Log());
        if (frame.opcode == 8) {
            EXPECT_EQ(frame.CloseCode(), 4002);
            EXPECT_EQ(frame.CloseReason(), "137");
            break;
        }
    }
    EXPECT_TRUE(WaitFor([&] { return ChildrenOf(m_Daemon->Pid()) == 0; }, 30s));
}

} // namespace Halyard::Test
