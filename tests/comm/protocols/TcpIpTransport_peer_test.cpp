// The TCP/IP transport thread and the request client against real peers on 127.0.0.1.
#include "LoopbackPeer.h"
#include "support/WaitFor.h"

#include <protocols/TcpIpClient.h>
#include <protocols/TcpIpTransport.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Halyard::Test::LoopbackListener;
using Halyard::Test::PeerSocket;
using Halyard::Test::WaitFor;
using kc::Protocol::TcpIpClient;
using kc::Protocol::TcpIpTransport;
using kc::Protocol::TransportEvents;

namespace {

using Clock = std::chrono::steady_clock;

// Records what the thread reports; the ping is left out unless a test wants it.
class RecordingTransport : public TcpIpTransport
{
public:
    using TcpIpTransport::TcpIpTransport;
    // The thread calls the overrides and uses the members of this class, so it has to end here,
    // before they are destroyed; the base destructor would come too late.
    ~RecordingTransport() override { TerminateThread(); }

    bool Stop() { return TerminateThread(); }

    std::vector<uint32_t> Overrides()
    {
        // The transport thread appends to the vector, so the copy is made under the lock and the
        // test works on its own snapshot.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Overrides;
    }
    std::vector<std::string> Errors()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Errors;
    }

    // The switches are atomic because the test sets them while the transport thread reads them;
    // the counters go the other way.
    std::atomic<bool> m_UsePing{false};
    std::atomic<bool> m_Skip{false};
    // ThMain: send this, expect an echo, then return m_MainResult.
    std::string m_Request = "ping";
    std::atomic<bool> m_MainResult{true};
    std::atomic<bool> m_WaitForStop{false};
    std::atomic<int> m_Connected{0};
    std::atomic<int> m_Disconnected{0};
    std::atomic<int> m_Echoes{0};
    std::atomic<int> m_PingFailures{0};
    std::atomic<int> m_AddressInvalid{0};
    std::atomic<int> m_Faults{0};
    std::atomic<bool> m_RecvEnded{false};

protected:
    bool ThTcpIpError(const char* text) override
    {
        // A null text is skipped, since a std::string cannot be built from it.
        if (text != nullptr) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Errors.emplace_back(text);
        }
        return false;
    }
    void ThAddressInvalid() override { ++m_AddressInvalid; }
    void ThPingFailed() override { ++m_PingFailures; }
    bool ThFault() override
    {
        ++m_Faults;
        return false;
    }
    bool ThPing(unsigned int address, unsigned int timeout) override
    {
        // By default answers true without sending anything, so the tests do not depend on the
        // right to send ICMP echoes.
        return m_UsePing ? TcpIpTransport::ThPing(address, timeout) : true;
    }
    // Called with the address whose turn it is. Answering false passes over the turn without a
    // connect, which lets a test watch the order of the addresses.
    bool ThOverride(unsigned int& address, unsigned short&) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Overrides.push_back(address);
        return !m_Skip;
    }
    void ThSocketIsConnected() override { ++m_Connected; }
    void ThSocketIsDisconnected() override { ++m_Disconnected; }
    bool ThMain(TransportEvents& events) override
    {
        if (m_WaitForStop) {
            // A receive without time-out that only TerminateThread can end.
            char byte;
            unsigned received = 0;
            ThRecv(&byte, 1, &received, 60000);
            // Set only once ThRecv has returned, which tells the test that the thread really left
            // the receive.
            m_RecvEnded = true;
            return !events.IsStopSet();
        }
        if (ThSend(m_Request.data(), static_cast<int>(m_Request.size()))) {
            // As long as the request, so the receive asks for exactly the bytes the echo server
            // sends back.
            std::string echo(m_Request.size(), '\0');
            if (ThRecv(echo.data(), static_cast<int>(echo.size()), nullptr, 2000) &&
                echo == m_Request) {
                ++m_Echoes;
            }
        }
        return m_MainResult;
    }

private:
    std::mutex m_Mutex;
    std::vector<uint32_t> m_Overrides;
    std::vector<std::string> m_Errors;
};

// Answers every connection by echoing what arrives, until stopped.
class EchoServer
{
public:
    EchoServer()
        : m_Thread([this] {
              while (!m_Stop) {
                  // A short wait, so that m_Stop is looked at again every 100 ms even when nobody
                  // connects.
                  PeerSocket peer = m_Listener.Accept(100);
                  if (!peer) {
                      continue;
                  }
                  ++m_Accepted;
                  char buffer[64];
                  // Serves one connection until it ends. A further client can already connect
                  // through the listener's backlog but is not counted in m_Accepted until then.
                  while (!m_Stop) {
                      pollfd entry{peer.Handle(), POLLIN, 0};
                      if (poll(&entry, 1, 100) <= 0) {
                          continue;
                      }
                      const ssize_t got = recv(peer.Handle(), buffer, sizeof buffer, 0);
                      // 0 bytes means that the client has closed. Leaving the loop destroys peer,
                      // which closes this side as well.
                      if (got <= 0 || !peer.SendAll(buffer, static_cast<size_t>(got))) {
                          break;
                      }
                  }
              }
          })
    {}
    ~EchoServer()
    {
        // Must come before the join, because the thread ends only when it sees this flag.
        m_Stop = true;
        m_Thread.join();
    }
    uint16_t Port() const { return m_Listener.Port(); }
    std::atomic<int> m_Accepted{0};

private:
    LoopbackListener m_Listener;
    std::atomic<bool> m_Stop{false};
    // Declared last on purpose of order: the thread starts in the constructor and uses the
    // listener, the flag and the counter at once, so they must be constructed before it.
    std::thread m_Thread;
};

} // namespace

TEST(TcpIpTransport, StoresDottedAddressesCanonically)
{
    // Leading zeros are dropped and the parts read as decimal. RemoteName gives the server address
    // before any connect, even though an alternate is set.
    RecordingTransport transport("010.000.000.001", "host.example", 502, nullptr);
    EXPECT_STREQ("10.0.0.1", transport.SvrAddressOriginal());
    EXPECT_STREQ("10.0.0.1", transport.RemoteName());
    // The all-ones address does not count as valid as an IpAddress, but its text must still be
    // kept. With no connection the local address is 0.
    RecordingTransport names("255.255.255.255", nullptr, 502, nullptr);
    EXPECT_STREQ("255.255.255.255", names.SvrAddressOriginal());
    EXPECT_EQ(0u, names.LocalAddress());
}

TEST(TcpIpTransport, ConnectsTalksAndReconnects)
{
    EchoServer server;
    RecordingTransport transport("127.0.0.1", nullptr, server.Port(), "127.0.0.1");
    ASSERT_TRUE(transport.Init());
    // A second Init is refused while the thread of the first is there.
    EXPECT_FALSE(transport.Init());
    // ThMain returns true: the transport disconnects and connects again after its pause.
    ASSERT_TRUE(WaitFor([&] { return transport.m_Echoes >= 2; }, std::chrono::seconds(8)));
    // ThMain makes one echo per connection, so two echoes need two connects on this side and two
    // accepts on the server's.
    EXPECT_GE(transport.m_Connected.load(), 2);
    EXPECT_GE(server.m_Accepted.load(), 2);
    EXPECT_STREQ("127.0.0.1", transport.RemoteName());
    EXPECT_TRUE(transport.Errors().empty());
}

TEST(TcpIpTransport, MainReturningFalseEndsTheThread)
{
    EchoServer server;
    RecordingTransport transport("127.0.0.1", nullptr, server.Port(), nullptr);
    // Set before Init, so that the first run of ThMain already returns false.
    transport.m_MainResult = false;
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return transport.m_Disconnected >= 1; }, std::chrono::seconds(5)));
    // Longer than the pause between connections, so a thread that went on would have connected a
    // second time by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(TcpIpTransport::PauseMs + 500));
    EXPECT_EQ(1, transport.m_Connected.load());
    EXPECT_EQ(1, server.m_Accepted.load());
}

TEST(TcpIpTransport, AlternatesBetweenServerAndAlternateAddress)
{
    RecordingTransport transport("127.0.0.1", "127.0.0.2", 1, nullptr);
    // With every turn skipped, port 1 is never contacted and only the sequence of addresses is
    // seen.
    transport.m_Skip = true;
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return transport.Overrides().size() >= 3; },
                        std::chrono::seconds(3 * TcpIpTransport::PauseMs / 1000 + 3)));
    const auto seen = transport.Overrides();
    EXPECT_EQ(0x7F000001u, seen[0]);
    EXPECT_EQ(0x7F000002u, seen[1]);
    EXPECT_EQ(0x7F000001u, seen[2]);
    // Skipped turns never connect.
    EXPECT_EQ(0, transport.m_Connected.load());
}

TEST(TcpIpTransport, UnresolvableServerIsReportedEveryTurn)
{
    // Names under .invalid are reserved and do not resolve. Two reports show that the thread keeps
    // trying after the first failure.
    RecordingTransport transport("no-such-host.invalid", nullptr, 1, nullptr);
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return transport.m_AddressInvalid >= 2; }, std::chrono::seconds(5)));
    // A turn whose address did not resolve ends before ThOverride is asked.
    EXPECT_TRUE(transport.Overrides().empty());
}

TEST(TcpIpTransport, InvalidLocalAddressIsReported)
{
    EchoServer server;
    RecordingTransport transport("127.0.0.1", nullptr, server.Port(), "not an address");
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return transport.m_AddressInvalid >= 1; }, std::chrono::seconds(5)));
    // A bad local address stops the turn before the connect, although the server is there and
    // listening.
    EXPECT_EQ(0, transport.m_Connected.load());
}

TEST(TcpIpTransport, RefusedConnectReportsTheSocketError)
{
    RecordingTransport transport("127.0.0.1", nullptr, Halyard::Test::RefusingPort().Port(),
                                 nullptr);
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return !transport.Errors().empty(); }, std::chrono::seconds(5)));
    // The text after the prefix is the system's message for a refused connection.
    EXPECT_EQ("WSA:Connection refused", transport.Errors().front());
    // The disconnect is reported even though the connection never came up, so this count can run
    // ahead of m_Connected.
    EXPECT_EQ(1, transport.m_Disconnected.load());
}

TEST(TcpIpTransport, TerminateEndsABlockingReceive)
{
    EchoServer server;
    RecordingTransport transport("127.0.0.1", nullptr, server.Port(), nullptr);
    transport.m_WaitForStop = true;
    ASSERT_TRUE(transport.Init());
    ASSERT_TRUE(WaitFor([&] { return transport.m_Connected >= 1; }, std::chrono::seconds(5)));
    // Gives the thread time to get from the connected report into the blocking receive; otherwise
    // the stop might come before the wait it is meant to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    // Stop returns after the thread has ended, so the results below are final. The server sends
    // nothing unasked, so only the stop can have ended the receive this early.
    EXPECT_TRUE(transport.Stop());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(transport.m_RecvEnded.load());
    EXPECT_EQ(0u, transport.LocalAddress());
}

TEST(TcpIpTransport, DefaultPingDecidesWhetherToConnect)
{
    // Asked separately from the transport, so the expected branch does not depend on the code
    // under test.
    const bool echoAllowed = Halyard::Test::EchoAllowed();
    EchoServer server;
    RecordingTransport transport("127.0.0.1", nullptr, server.Port(), nullptr);
    transport.m_UsePing = true;
    ASSERT_TRUE(transport.Init());
    // Waits for either outcome, so the test ends quickly whether or not echoes are allowed.
    ASSERT_TRUE(WaitFor([&] { return transport.m_Connected >= 1 || transport.m_PingFailures >= 1; },
                        std::chrono::seconds(5)));
    if (echoAllowed) {
        // 127.0.0.1 answers the echo request, so the transport goes on to connect.
        EXPECT_EQ(0, transport.m_PingFailures.load());
        EXPECT_GE(transport.m_Connected.load(), 1);
    } else {
        // Where echo requests are not allowed none is ever answered: no connect.
        EXPECT_EQ(0, transport.m_Connected.load());
        EXPECT_EQ(0, server.m_Accepted.load());
        // A ping that cannot be sent counts as a failed ping and not as a fault.
        EXPECT_EQ(0, transport.m_Faults.load());
    }
}

namespace {

// A client whose request sends one text and reads its echo.
class EchoClient : public TcpIpClient
{
public:
    using TcpIpClient::TcpIpClient;
    // Ends the thread while the overrides and counters of this class still exist.
    ~EchoClient() override { TerminateThread(); }

    bool Request() { return StartIt(); }

    std::atomic<int> m_Requests{0};
    std::atomic<int> m_Faults{0};
    std::atomic<bool> m_Hold{false};
    std::atomic<bool> m_FailRequest{false};

protected:
    bool ThTcpIpError(const char*) override { return false; }
    void ThAddressInvalid() override {}
    void ThPingFailed() override {}
    bool ThFault() override
    {
        ++m_Faults;
        return false;
    }
    bool ThPing(unsigned int, unsigned int) override { return true; }
    bool ThDoRequest() override
    {
        // Keeps the request running, and so the client busy, for as long as a test wants. The loop
        // does not look at the stop, so m_Hold has to be cleared before the client is destroyed.
        while (m_Hold) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        char echo[3] = {};
        const bool ok =
            ThSend("req", 3) && ThRecv(echo, 3, nullptr, 2000) && std::string(echo, 3) == "req";
        if (ok) {
            ++m_Requests;
        }
        // With m_FailRequest set, a good echo still counts in m_Requests but the request is
        // reported as failed.
        return ok && !m_FailRequest;
    }
};

} // namespace

TEST(TcpIpClient, StartItBeforeTheConnectionIsUp)
{
    // Init is not called, so there is no thread and port 1 is never contacted.
    EchoClient client("127.0.0.1", nullptr, 1, nullptr);
    EXPECT_FALSE(client.IsOnline());
    EXPECT_FALSE(client.Request());
    // The refusal is reported through ThFault as well as by the return value.
    EXPECT_EQ(1, client.m_Faults.load());
    EXPECT_FALSE(client.IsOnline());
}

TEST(TcpIpClient, RunsRequestsOneAtATime)
{
    EchoServer server;
    EchoClient client("127.0.0.1", nullptr, server.Port(), nullptr);
    ASSERT_TRUE(client.Init());
    ASSERT_TRUE(WaitFor([&] { return client.IsReady(); }, std::chrono::seconds(5)));

    // Set before the request, so that it cannot finish before the busy checks below.
    client.m_Hold = true;
    ASSERT_TRUE(client.Request());
    EXPECT_TRUE(client.IsBusy());
    EXPECT_TRUE(client.IsOnline());
    // Busy: a second request is refused through ThFault.
    EXPECT_FALSE(client.Request());
    EXPECT_EQ(1, client.m_Faults.load());
    client.m_Hold = false;
    // Both conditions are needed: the count rises inside ThDoRequest, a moment before the client
    // is ready for the next request.
    ASSERT_TRUE(WaitFor([&] { return client.m_Requests == 1 && client.IsReady(); },
                        std::chrono::seconds(5)));

    ASSERT_TRUE(client.Request());
    ASSERT_TRUE(WaitFor([&] { return client.m_Requests == 2 && client.IsReady(); },
                        std::chrono::seconds(5)));
}

TEST(TcpIpClient, ConcurrentStartItGivesTheClientToOneCaller)
{
    EchoServer server;
    EchoClient client("127.0.0.1", nullptr, server.Port(), nullptr);
    ASSERT_TRUE(client.Init());
    ASSERT_TRUE(WaitFor([&] { return client.IsReady(); }, std::chrono::seconds(5)));
    // The winner stays busy for the whole race. Otherwise it could finish early, and a late caller
    // would rightly be granted a second request.
    client.m_Hold = true;
    std::atomic<int> granted{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            if (client.Request()) {
                ++granted;
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(1, granted.load());
    // Of the 8 callers one is granted and the other 7 each raise one fault, so no refusal is lost
    // or counted twice.
    EXPECT_EQ(7, client.m_Faults.load());
    client.m_Hold = false;
    ASSERT_TRUE(WaitFor([&] { return client.m_Requests == 1 && client.IsReady(); },
                        std::chrono::seconds(5)));
}

TEST(TcpIpClient, AFailedRequestRebuildsTheConnection)
{
    EchoServer server;
    EchoClient client("127.0.0.1", nullptr, server.Port(), nullptr);
    ASSERT_TRUE(client.Init());
    ASSERT_TRUE(WaitFor([&] { return client.IsReady(); }, std::chrono::seconds(5)));
    client.m_FailRequest = true;
    ASSERT_TRUE(client.Request());
    ASSERT_TRUE(WaitFor([&] { return client.m_Requests == 1; }, std::chrono::seconds(5)));
    client.m_FailRequest = false;
    // A second accept shows that the old connection was given up and a new one made; IsReady shows
    // that the client can take requests again.
    ASSERT_TRUE(WaitFor([&] { return server.m_Accepted >= 2 && client.IsReady(); },
                        std::chrono::seconds(5)));
}
