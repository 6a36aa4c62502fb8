// The client socket that connects on the calling thread, against real peers on 127.0.0.1.
#include "LoopbackPeer.h"

#include <protocols/ClientSocketImpl.h>
#include <protocols/RoundTripTime.h>

#include <logger/Logger.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Halyard::Test::Loopback;
using Halyard::Test::LoopbackListener;
using Halyard::Test::PeerSocket;
using Halyard::Test::RefusingPort;
using kc::Protocol::Socket::ClientSocketImpl;
using kc::Protocol::Socket::Endpoint;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

Endpoint LoopbackEndpoint(uint16_t port)
{
    return Endpoint("127.0.0.1", port);
}

struct ConnectedClient : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(0, m_Client.Connect(LoopbackEndpoint(m_Listener.Port())));
        m_Peer = m_Listener.Accept();
        ASSERT_TRUE(static_cast<bool>(m_Peer));
        ASSERT_TRUE(m_Client.IsIOReady());
    }

    LoopbackListener m_Listener;
    ClientSocketImpl m_Client;
    PeerSocket m_Peer;
};

} // namespace

TEST(ClientSocketImplPeer, ConnectsToAListener)
{
    LoopbackListener listener;
    ClientSocketImpl client;
    EXPECT_EQ(0, client.Connect(LoopbackEndpoint(listener.Port())));
    EXPECT_TRUE(client.IsIOReady());
    EXPECT_EQ("", client.GetConnectError(kc::Protocol::Socket::Connected));
    EXPECT_EQ(Loopback, client.GetLocalIPAddress());
    EXPECT_TRUE(static_cast<bool>(listener.Accept()));
}

TEST(ClientSocketImplPeer, RefusedPortGivesSelectErrorWithTheSystemText)
{
    RefusingPort refusing;
    ClientSocketImpl client;
    EXPECT_EQ(-4, client.Connect(LoopbackEndpoint(refusing.Port())));
    EXPECT_FALSE(client.IsIOReady());
    EXPECT_EQ(10061, client.GetLastSystemError());
    EXPECT_EQ("Select error: system error: Connection refused",
              client.GetConnectError(kc::Protocol::Socket::SelectError));
    // The system error is appended whatever code is asked for.
    EXPECT_EQ(": system error: Connection refused",
              client.GetConnectError(kc::Protocol::Socket::Connected));
}

TEST(ClientSocketImplPeer, SilentPeerTimesOutWithinTheBounds)
{
    // A listener whose backlog is full answers no further connects: the peer stays silent.
    LoopbackListener silent(0);
    if (!silent.FillBacklog()) {
        GTEST_SKIP() << "this system completes every connect to a full listener";
    }
    ClientSocketImpl client;
    client.SetConnectTimeout(400);
    const auto start = Clock::now();
    const int code = client.Connect(LoopbackEndpoint(silent.Port()));
    const long long elapsed = MsSince(start);
    // 1 when 127.0.0.1 answers echo requests, 2 where this process may not send them.
    EXPECT_TRUE(code == 1 || code == 2) << code;
    EXPECT_GE(elapsed, 390);
    EXPECT_LT(elapsed, 400 + 3000 + 1500);
    EXPECT_FALSE(client.IsIOReady());
    EXPECT_EQ(0, client.GetLastSystemError());
    EXPECT_EQ(code == 1 ? "Connection timeout" : "Connection timeout because host not reachable",
              client.GetConnectError(static_cast<kc::Protocol::Socket::ConnectError>(code)));
}

TEST(ClientSocketImplPeer, CloseOnAnotherThreadEndsTheConnectWait)
{
    LoopbackListener silent(0);
    if (!silent.FillBacklog()) {
        GTEST_SKIP() << "this system completes every connect to a full listener";
    }
    ClientSocketImpl client;
    client.SetConnectTimeout(20000);
    const auto start = Clock::now();
    auto result = std::async(std::launch::async,
                             [&] { return client.Connect(LoopbackEndpoint(silent.Port())); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.Close();
    ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(-4, result.get());
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_FALSE(client.IsIOReady());
}

TEST_F(ConnectedClient, SendAndReceive)
{
    ASSERT_EQ(0, m_Client.Send("request", 7));
    char request[7];
    ASSERT_TRUE(m_Peer.ReceiveExact(request, sizeof request, 2000));
    EXPECT_EQ("request", std::string(request, sizeof request));

    ASSERT_TRUE(m_Peer.SendText("answer"));
    char answer[16];
    unsigned received = 0;
    EXPECT_EQ(0, m_Client.Recv(answer, sizeof answer, &received));
    EXPECT_EQ("answer", std::string(answer, received));
    EXPECT_TRUE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, ReceiveTimeoutClearsTheConnectedFlag)
{
    m_Client.SetRecvTimeout(200);
    char buffer[4];
    const auto start = Clock::now();
    EXPECT_EQ(1, m_Client.Recv(buffer, sizeof buffer));
    EXPECT_GE(MsSince(start), 190);
    EXPECT_FALSE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, ReceiveTimeoutOfZeroIsAPoll)
{
    m_Client.SetRecvTimeout(0);
    char buffer[4];
    EXPECT_EQ(1, m_Client.Recv(buffer, sizeof buffer));
    EXPECT_FALSE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, PeerCloseAndResetAreDetected)
{
    m_Peer.Close();
    char buffer[4];
    EXPECT_EQ(2, m_Client.Recv(buffer, sizeof buffer));
    EXPECT_FALSE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, PeerResetIsCodeTwo)
{
    m_Peer.Reset();
    char buffer[4];
    EXPECT_EQ(2, m_Client.Recv(buffer, sizeof buffer));
    EXPECT_FALSE(m_Client.IsIOReady());
    // The socket stays open, only the flag is cleared; sending on it fails.
    EXPECT_NE(0, m_Client.Send("x", 1));
}

TEST_F(ConnectedClient, PartialSendIsAFailure)
{
    m_Client.SetSendTimeout(200);
    std::vector<unsigned char> block(32 * 1024 * 1024);
    const auto start = Clock::now();
    EXPECT_EQ(1, m_Client.Send(block.data(), static_cast<unsigned>(block.size())));
    EXPECT_LT(MsSince(start), 10000);
    EXPECT_FALSE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, DiscardInputDropsWhatIsWaiting)
{
    std::string pending(1500, 'x');
    ASSERT_TRUE(m_Peer.SendText(pending));
    // Wait until all of it has arrived before it is dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_Client.DiscardInput();
    ASSERT_TRUE(m_Peer.SendText("next"));
    char buffer[16];
    unsigned received = 0;
    ASSERT_EQ(0, m_Client.Recv(buffer, sizeof buffer, &received));
    EXPECT_EQ("next", std::string(buffer, received));
    EXPECT_TRUE(m_Client.IsIOReady());
}

TEST_F(ConnectedClient, ConnectToTheSameEndpointKeepsTheConnection)
{
    EXPECT_EQ(-7, m_Client.Connect(LoopbackEndpoint(m_Listener.Port())));
    EXPECT_TRUE(m_Client.IsIOReady());
    ASSERT_EQ(0, m_Client.Send("still", 5));
    char buffer[5];
    EXPECT_TRUE(m_Peer.ReceiveExact(buffer, sizeof buffer, 2000));
}

TEST_F(ConnectedClient, ConnectToAnotherEndpointMovesTheConnection)
{
    LoopbackListener other;
    EXPECT_EQ(0, m_Client.Connect(LoopbackEndpoint(other.Port())));
    EXPECT_TRUE(m_Client.IsIOReady());
    EXPECT_TRUE(m_Peer.SeesClose(2000));
    PeerSocket moved = other.Accept();
    ASSERT_TRUE(static_cast<bool>(moved));
    ASSERT_EQ(0, m_Client.Send("moved", 5));
    char buffer[5];
    EXPECT_TRUE(moved.ReceiveExact(buffer, sizeof buffer, 2000));
}

TEST_F(ConnectedClient, CloseAndSetEndpointClose)
{
    m_Client.SetEndpoint(LoopbackEndpoint(m_Listener.Port()));
    EXPECT_FALSE(m_Client.IsIOReady());
    EXPECT_TRUE(m_Peer.SeesClose(2000));
    EXPECT_EQ(0, m_Client.Connect());
    EXPECT_TRUE(m_Client.IsIOReady());
    m_Client.Close();
    EXPECT_FALSE(m_Client.IsIOReady());
    char byte;
    EXPECT_EQ(-1, m_Client.Send(&byte, 1));
}

TEST(ClientSocketImplPeer, BindsToTheStartpoint)
{
    LoopbackListener listener;
    RefusingPort taken;
    ClientSocketImpl client;
    // A start point already in use cannot be bound.
    client.SetStartpoint(Endpoint("127.0.0.1", taken.Port()));
    EXPECT_EQ(-10, client.Connect(LoopbackEndpoint(listener.Port())));

    // A free local port, found by binding a throw-away socket to port 0.
    uint16_t freePort = 0;
    {
        RefusingPort probe;
        freePort = probe.Port();
    }
    client.SetStartpoint(Endpoint("127.0.0.1", freePort));
    ASSERT_EQ(0, client.Connect());
    sockaddr_in local{};
    socklen_t size = sizeof local;
    PeerSocket peer = listener.Accept();
    ASSERT_TRUE(static_cast<bool>(peer));
    ASSERT_EQ(0, getpeername(peer.Handle(), reinterpret_cast<sockaddr*>(&local), &size));
    EXPECT_EQ(freePort, ntohs(local.sin_port));
}

TEST(ClientSocketImplPeer, EchoOfTheLoopbackAddress)
{
    ClientSocketImpl client(LoopbackEndpoint(1));
    if (!Halyard::Test::EchoAllowed()) {
        // The path where echo requests are not allowed: a handle that never gets a reply.
        const auto start = Clock::now();
        EXPECT_EQ(1, client.IsHostReachable());
        EXPECT_LT(MsSince(start), 1000);
        GTEST_SKIP() << "this process may open neither an ICMP datagram socket "
                        "(net.ipv4.ping_group_range) nor a raw one (CAP_NET_RAW), so no echo "
                        "can be answered";
    }
    EXPECT_EQ(0, client.IsHostReachable());
    kc::Protocol::Ethernet::IP::ICMP::RoundTripTime rtt("127.0.0.1", 3);
    EXPECT_TRUE(rtt.Measure());
    EXPECT_GT(rtt.GetAveragedRTT(), 0.0);
    EXPECT_LT(rtt.GetAveragedRTT(), 1000.0);
    EXPECT_GT(rtt.GetAveragedRTTError(), 0.0);
}

TEST_F(ConnectedClient, SocketErrorsAreLoggedAtDebug1OnComm)
{
    using kc::Logger::LineLogger;
    using kc::Logger::OutputPolicy::Dynamic;
    Halyard::Test::TempDir dir;
    const std::string file = dir.File("comm.log");
    ASSERT_TRUE(Dynamic::Set(file));
    const auto level = LineLogger::ReportingLevel();
    LineLogger::SetReportingLevel(kc::Logger::Log::Debug1);

    m_Peer.Reset();
    char buffer[4];
    EXPECT_EQ(2, m_Client.Recv(buffer, sizeof buffer));

    LineLogger::SetReportingLevel(level);
    Dynamic::Close();
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(std::string::npos,
              text.str().find("Debug1[Comm]: IOSocketImplBase: Socket error: 10054\n"))
        << text.str();
}
