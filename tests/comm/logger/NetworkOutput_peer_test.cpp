#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::LogCapture;
using kc::Logger::OutputPolicy::Dynamic;
namespace Log = kc::Logger::Log;

// A loopback listener that takes one connection and reads what arrives on it.
class Listener
{
public:
    // Port 0 picks a free port. A receive buffer size above 0 is fixed on the connection (no
    // growth by the kernel), so that what the sockets absorb does not depend on the machine.
    explicit Listener(int family = AF_INET, uint16_t port = 0, int receiveBuffer = 0)
    {
        m_Listen = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_Listen < 0) {
            return;
        }
        const int on = 1;
        ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (receiveBuffer > 0) {
            ::setsockopt(m_Listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *v4;
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            v6->sin6_addr = in6addr_loopback;
            length = sizeof *v6;
        }
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_Listen, 4) != 0 ||
            ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(m_Listen);
            m_Listen = -1;
            return;
        }
        m_Port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    ~Listener()
    {
        if (m_Peer >= 0) {
            ::close(m_Peer);
        }
        if (m_Listen >= 0) {
            ::close(m_Listen);
        }
    }

    bool Ok() const { return m_Listen >= 0; }
    int PeerFd() const { return m_Peer; }
    uint16_t Port() const { return m_Port; }

    bool Accept(int timeoutMs = 10000)
    {
        pollfd wanted{m_Listen, POLLIN, 0};
        if (::poll(&wanted, 1, timeoutMs) != 1) {
            return false;
        }
        m_Peer = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_Peer >= 0;
    }

    // Reads until the text holds count line ends, the peer closes, or nothing comes for a while.
    std::string ReadLines(std::size_t count, int timeoutMs = 10000)
    {
        while (m_LineEnds < count) {
            if (!ReadSome(timeoutMs)) {
                break;
            }
        }
        return m_Text;
    }

    // True when the peer has closed its side (after everything it sent was read).
    bool ReadsEndOfStream(int timeoutMs = 10000)
    {
        while (ReadSome(timeoutMs)) {
        }
        return m_Closed;
    }

private:
    bool ReadSome(int timeoutMs)
    {
        pollfd wanted{m_Peer, POLLIN, 0};
        if (::poll(&wanted, 1, timeoutMs) != 1) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = ::recv(m_Peer, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_Closed = true;
            return false;
        }
        m_Text.append(buffer, static_cast<std::size_t>(got));
        // Counted as the bytes come: counting the whole text after every read of a burst of
        // several megabytes took most of a minute.
        m_LineEnds += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
        return true;
    }

    int m_Listen = -1;
    int m_Peer = -1;
    uint16_t m_Port = 0;
    std::string m_Text;
    std::size_t m_LineEnds = 0;
    bool m_Closed = false;
};

class NetworkOutput : public ::testing::Test
{
protected:
    LogCapture reset; // returns the logger to its load state around the test
};

TEST_F(NetworkOutput, DeliversWholeLinesInOrderFromManyThreads)
{
    Listener listener(AF_INET, 0, 64 * 1024);
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    EXPECT_TRUE(Dynamic::IsOpen());

    // Logged before the connection is taken: waits in the queue.
    KC_LOG(Log::Info, "Net") << "first\n";
    ASSERT_TRUE(listener.Accept());

    // About 11 MiB logged while the listener does not read (it starts after the writers end),
    // more than the sockets hold: the burst waits in the queue and arrives whole.
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 6000;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < LinesPerThread; ++i) {
                KC_LOG(Log::Info, "Net") << "thread " << t << " line " << i << ' '
                                         << std::string(200, static_cast<char>('a' + t)) << '\n';
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    const std::string text = listener.ReadLines(1 + Threads * LinesPerThread);

    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + Threads * LinesPerThread));
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines[0]), "Info[Net]: first");
    std::vector<int> next(Threads, 0);
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const auto text = Halyard::Test::AfterTimePrefix(lines[n]);
        ASSERT_TRUE(text) << lines[n];
        int t = -1;
        int i = -1;
        char fill[256] = {};
        ASSERT_EQ(std::sscanf(text->c_str(), "Info[Net]: thread %d line %d %255s", &t, &i, fill), 3)
            << lines[n];
        ASSERT_TRUE(t >= 0 && t < Threads) << lines[n];
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(std::string(fill), std::string(200, static_cast<char>('a' + t)));
    }

    Dynamic::Close();
    EXPECT_FALSE(Dynamic::IsOpen());
    EXPECT_TRUE(listener.ReadsEndOfStream());
}

// Reads everything that arrives on a connected socket on a thread of its own.
class BackgroundReader
{
public:
    explicit BackgroundReader(int fd) : m_Thread([this, fd] { Run(fd); }) {}
    ~BackgroundReader()
    {
        m_Stop = true;
        m_Thread.join();
    }

    // Waits until the text holds wanted or a short while has passed.
    bool WaitFor(const std::string& wanted, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_Lock);
        return m_Changed.wait_for(lock, limit,
                                  [&] { return m_Text.find(wanted) != std::string::npos; });
    }
    std::string Text()
    {
        const std::lock_guard lock(m_Lock);
        return m_Text;
    }

private:
    void Run(int fd)
    {
        char buffer[65536];
        while (!m_Stop) {
            pollfd wanted{fd, POLLIN, 0};
            if (::poll(&wanted, 1, 20) != 1) {
                continue;
            }
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            const std::lock_guard lock(m_Lock);
            m_Text.append(buffer, static_cast<std::size_t>(got));
            m_Changed.notify_all();
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::string m_Text;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

TEST_F(NetworkOutput, DroppedLinesAreCountedInTheNextLineSent)
{
    Listener listener(AF_INET, 0, 64 * 1024);
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    ASSERT_TRUE(listener.Accept());

    // 32 MiB while nobody reads: more than the queue and the sockets' buffers hold together.
    constexpr int BurstLines = 8192;
    const std::string fill(4080, 'x');
    for (int i = 0; i < BurstLines; ++i) {
        Dynamic::Output("burst " + std::to_string(i) + ' ' + fill + '\n');
    }
    // Once the listener reads, the queue empties and a probe gets through, behind the count.
    BackgroundReader reader(listener.PeerFd());
    int probes = 0;
    bool through = false;
    while (!through && probes < 2000) {
        const std::string probe = "probe " + std::to_string(probes++) + '\n';
        Dynamic::Output(probe);
        through = reader.WaitFor(probe, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(through);

    std::istringstream stream(reader.Text());
    std::size_t received = 0;
    std::size_t dropped = 0;
    std::size_t notices = 0;
    for (std::string line; std::getline(stream, line);) {
        std::size_t count = 0;
        char tail = 0;
        if (std::sscanf(line.c_str(), "Logger: %zu lines dropped%c", &count, &tail) == 1) {
            ++notices;
            dropped += count;
            EXPECT_GT(count, 0u);
        } else {
            ASSERT_TRUE(line.starts_with("burst ") || line.starts_with("probe ")) << line;
            ++received;
        }
    }
    EXPECT_GE(notices, 1u);
    EXPECT_EQ(received + dropped, static_cast<std::size_t>(BurstLines + probes));
}

TEST_F(NetworkOutput, CloseSendsWhatIsStillQueued)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    for (int i = 0; i < 50; ++i) {
        Dynamic::Output("line " + std::to_string(i) + "\n");
    }
    std::thread closer([] { Dynamic::Close(); });
    ASSERT_TRUE(listener.Accept());
    closer.join();
    EXPECT_TRUE(listener.ReadsEndOfStream());
    EXPECT_EQ(listener.ReadLines(50).substr(0, 7), "line 0\n");
    EXPECT_NE(listener.ReadLines(50).find("line 49\n"), std::string::npos);
}

// Restores the default drain time however the test ends.
struct DrainTimeout
{
    explicit DrainTimeout(std::chrono::milliseconds timeout)
    {
        Dynamic::SetNetworkDrainTimeout(timeout);
    }
    ~DrainTimeout() { Dynamic::SetNetworkDrainTimeout(std::chrono::seconds(10)); }
};

// Whole lines of the form "line N <fill>"; a line cut short by the close does not count.
std::size_t CountWholeLines(const std::string& text, const std::string& fill)
{
    std::istringstream stream(text);
    std::size_t count = 0;
    for (std::string line; std::getline(stream, line);) {
        count += line.starts_with("line ") && line.ends_with(fill) ? 1 : 0;
    }
    return count;
}

// A reader slower than the burst still gets every line: the close waits for the queue.
TEST_F(NetworkOutput, CloseDrainsTheQueueForASlowReader)
{
    Listener listener(AF_INET, 0, 64 * 1024);
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    ASSERT_TRUE(listener.Accept());
    // About 14 MB, more than the sockets' buffers take, against a reader of at most 6.4 MB/s:
    // some two seconds of draining.
    constexpr int Lines = 140000;
    const std::string fill(90, 'x');
    for (int i = 0; i < Lines; ++i) {
        Dynamic::Output("line " + std::to_string(i) + ' ' + fill + '\n');
    }
    std::thread closer([] { Dynamic::Close(); });
    std::string text;
    static char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(listener.PeerFd(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    closer.join();
    EXPECT_EQ(CountWholeLines(text, fill), static_cast<std::size_t>(Lines));
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// A peer that reads nothing: the close ends after its bound and says how many lines it dropped,
// on stderr, so that what arrived and what was dropped add up to what was logged.
TEST_F(NetworkOutput, ABoundedCloseCountsTheLinesItDrops)
{
    DrainTimeout bound(std::chrono::milliseconds(300));
    Listener listener(AF_INET, 0, 64 * 1024);
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    ASSERT_TRUE(listener.Accept());
    constexpr int Lines = 40000;
    const std::string fill(90, 'x');
    for (int i = 0; i < Lines; ++i) {
        Dynamic::Output("line " + std::to_string(i) + ' ' + fill + '\n');
    }
    testing::internal::CaptureStderr();
    const auto before = std::chrono::steady_clock::now();
    Dynamic::Close();
    const auto took = std::chrono::steady_clock::now() - before;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(took, std::chrono::seconds(5));

    const std::size_t at = err.find("Logger: ");
    ASSERT_NE(at, std::string::npos) << err;
    std::size_t dropped = 0;
    ASSERT_EQ(std::sscanf(err.c_str() + at, "Logger: %zu lines dropped at close", &dropped), 1)
        << err;
    EXPECT_GT(dropped, 0u);
    EXPECT_TRUE(listener.ReadsEndOfStream());
    const std::string text = listener.ReadLines(Lines + 1, 100);
    EXPECT_EQ(CountWholeLines(text, fill) + dropped, static_cast<std::size_t>(Lines)) << err;
}

TEST_F(NetworkOutput, TooManyFieldsAreReportedAsTheFirstLine)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    const std::string specification = "127.0.0.1:" + std::to_string(listener.Port()) + ":extra";
    ASSERT_TRUE(Dynamic::Set("tcp://" + specification));
    Dynamic::Output("after\n");
    ASSERT_TRUE(listener.Accept());
    EXPECT_EQ(listener.ReadLines(2), "Network specification '" + specification +
                                         "' invalid: too many parameters\nafter\n");
}

TEST_F(NetworkOutput, BracketedIpv6Address)
{
    Listener listener(AF_INET6);
    if (!listener.Ok()) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    ASSERT_TRUE(Dynamic::Set("tcp://[::1]:" + std::to_string(listener.Port())));
    Dynamic::Output("over v6\n");
    ASSERT_TRUE(listener.Accept());
    EXPECT_EQ(listener.ReadLines(1), "over v6\n");
}

TEST_F(NetworkOutput, DefaultPortIs34223)
{
    Listener listener(AF_INET, 34223);
    if (!listener.Ok()) {
        GTEST_SKIP() << "port 34223 is taken";
    }
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1"));
    Dynamic::Output("default port\n");
    ASSERT_TRUE(listener.Accept());
    EXPECT_EQ(listener.ReadLines(1), "default port\n");
}

TEST_F(NetworkOutput, RefusedConnectLosesLinesQuietly)
{
    uint16_t closedPort = 0;
    {
        Listener gone; // a port that was free a moment ago and has no listener now
        ASSERT_TRUE(gone.Ok());
        closedPort = gone.Port();
    }
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(closedPort)));
    EXPECT_TRUE(Dynamic::IsOpen());
    for (int i = 0; i < 100; ++i) {
        KC_LOG(Log::Error, "Net") << "lost " << i << '\n';
    }
    Dynamic::Close();
    EXPECT_FALSE(Dynamic::IsOpen());

    // A replacement output works as before.
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    Dynamic::Output("again\n");
    ASSERT_TRUE(listener.Accept());
    EXPECT_EQ(listener.ReadLines(1), "again\n");
}

TEST_F(NetworkOutput, ReplacingTheOutputEndsTheConnection)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    ASSERT_TRUE(Dynamic::Set("tcp://127.0.0.1:" + std::to_string(listener.Port())));
    ASSERT_TRUE(listener.Accept());
    Dynamic::Output("before\n");
    EXPECT_EQ(listener.ReadLines(1), "before\n");
    ASSERT_TRUE(reset.Open());
    Dynamic::Output("in the file\n");
    EXPECT_TRUE(listener.ReadsEndOfStream());
    EXPECT_EQ(reset.Text(), "in the file\n");
}

} // namespace
