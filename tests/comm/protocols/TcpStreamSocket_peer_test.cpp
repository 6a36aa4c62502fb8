// The blocking stream socket against real peers on 127.0.0.1.
#include "LoopbackPeer.h"

#include <protocols/TcpStreamSocket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using Halyard::Test::Loopback;
using Halyard::Test::LoopbackListener;
using Halyard::Test::PeerSocket;
using Halyard::Test::RefusingPort;
using kc::Protocol::TcpStreamSocket;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the blocking stream socket over the loopback interface and checks what both ends see. The
// fixture connects to a listener and then accepts, so its tests start with one open connection:
// they act on one end and check the other. Tests of binding, accepting and failing connects build
// their own sockets. Where a blocking call needs the other side to act meanwhile, one of the two
// runs on a second thread. Failures are read back from the socket as a text and a code, with code
// 1 standing for a time-out.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A stream socket connected to a listener, and the listener's side of the connection.
struct Connected : ::testing::Test
{
    void SetUp() override
    {
        // A default-constructed socket must already count as open here, before it is connected.
        ASSERT_TRUE(static_cast<bool>(m_Socket));
        // One thread can do both steps: the system completes the handshake for a listening socket,
        // so Connect returns before Accept is called.
        ASSERT_TRUE(m_Socket.Connect(Loopback, m_Listener.Port())) << m_Socket.GetLastError();
        m_Peer = m_Listener.Accept();
        ASSERT_TRUE(static_cast<bool>(m_Peer));
    }

    LoopbackListener m_Listener;
    TcpStreamSocket m_Socket;
    PeerSocket m_Peer;
};

} // namespace

TEST_F(Connected, SendDeliversEveryByte)
{
    // Far more than the socket buffers hold at once, so the send goes out in several pieces.
    std::vector<unsigned char> block(4 * 1024 * 1024);
    for (size_t i = 0; i < block.size(); ++i) {
        // The cast keeps the low byte, so index 37 gives 259 - 256 = 3. Neighbouring bytes differ,
        // which makes a lost or shifted piece show up in the comparison.
        block[i] = static_cast<unsigned char>(i * 7);
    }
    // The reader needs its own thread, because Send cannot finish until the peer drains the
    // connection. A failed read yields an empty vector, which cannot equal the block.
    auto received = std::async(std::launch::async, [this, size = block.size()] {
        std::vector<unsigned char> got(size);
        return m_Peer.ReceiveExact(got.data(), got.size(), 5000) ? got
                                                                 : std::vector<unsigned char>();
    });
    ASSERT_TRUE(m_Socket.SetSendTimeout(2000));
    EXPECT_TRUE(m_Socket.Send(block.data(), static_cast<unsigned>(block.size())));
    EXPECT_EQ(block, received.get());
}

TEST_F(Connected, SendToAPeerThatStopsReadingFailsWithTimeout)
{
    ASSERT_TRUE(m_Socket.SetSendTimeout(200));
    // Nothing reads from m_Peer in this test, so the buffers of both ends fill long before 32 MiB
    // are taken and Send has to give up.
    std::vector<unsigned char> block(32 * 1024 * 1024);
    EXPECT_FALSE(m_Socket.Send(block.data(), static_cast<unsigned>(block.size())));
    EXPECT_STREQ("Connection timeout", m_Socket.GetLastError());
    EXPECT_EQ(1u, m_Socket.GetLastErrorCode());
}

TEST_F(Connected, RecvWithCountReturnsWhatArrived)
{
    ASSERT_TRUE(m_Peer.SendText("hello"));
    char buffer[16] = {};
    // 99 is neither a possible outcome nor the initial value of a fresh variable, so a count of 5
    // proves that Recv wrote it.
    unsigned received = 99;
    // With a count pointer Recv returns as soon as something has arrived; it does not wait to fill
    // the 16 bytes.
    ASSERT_TRUE(m_Socket.Recv(buffer, sizeof buffer, &received, 2000));
    EXPECT_EQ(5u, received);
    EXPECT_EQ("hello", std::string(buffer, received));
}

TEST_F(Connected, RecvWithoutCountWaitsForTheWholeBlock)
{
    ASSERT_TRUE(m_Peer.SendText("abcd"));
    // Recv first finds 4 of its 10 bytes and has to go on waiting for the 6 that follow 100 ms
    // later.
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_Peer.SendText("efghij");
    });
    char buffer[10] = {};
    // EXPECT rather than ASSERT, so that a failure still reaches the join; leaving with a joinable
    // thread would end the process.
    EXPECT_TRUE(m_Socket.Recv(buffer, sizeof buffer, nullptr, 2000)) << m_Socket.GetLastError();
    later.join();
    EXPECT_EQ("abcdefghij", std::string(buffer, sizeof buffer));
}

TEST_F(Connected, RecvWithoutCountOfAShortBlockFails)
{
    ASSERT_TRUE(m_Peer.SendText("abcd"));
    char buffer[10] = {};
    // Without a count pointer a partial block is a failure: 4 of 10 bytes within 200 ms give code
    // 1.
    EXPECT_FALSE(m_Socket.Recv(buffer, sizeof buffer, nullptr, 200));
    EXPECT_EQ(1u, m_Socket.GetLastErrorCode());

    // Whether or not the earlier four bytes still count, two more make at most 6 of 10, so the
    // close is what ends this Recv.
    ASSERT_TRUE(m_Peer.SendText("xy"));
    m_Peer.Close();
    EXPECT_FALSE(m_Socket.Recv(buffer, sizeof buffer, nullptr, 2000));
    EXPECT_STREQ("Connection closed", m_Socket.GetLastError());
}

TEST_F(Connected, PeerCloseIsACountOfZero)
{
    m_Peer.Close();
    char buffer[8];
    unsigned received = 99;
    // With a count pointer the peer's close is a success with no bytes. A caller must therefore
    // look at the count, not just the result; the text is set while the code stays 0.
    EXPECT_TRUE(m_Socket.Recv(buffer, sizeof buffer, &received, 2000));
    EXPECT_EQ(0u, received);
    EXPECT_STREQ("Connection closed", m_Socket.GetLastError());
    EXPECT_EQ(0u, m_Socket.GetLastErrorCode());
}

TEST_F(Connected, RecvTimeoutOfTheSocket)
{
    ASSERT_TRUE(m_Socket.SetRecvTimeout(300));
    char buffer[8];
    unsigned received = 99;
    const auto start = Clock::now();
    // A time-out argument of 0 leaves the wait to the value given to SetRecvTimeout.
    EXPECT_FALSE(m_Socket.Recv(buffer, sizeof buffer, &received, 0));
    // Ten milliseconds of slack below the 300 allow for coarse timers.
    EXPECT_GE(MsSince(start), 290);
    EXPECT_EQ(0u, received);
    EXPECT_EQ(1u, m_Socket.GetLastErrorCode());
}

TEST_F(Connected, InterruptEndsABlockedRecvOnAnotherThread)
{
    auto result = std::async(std::launch::async, [this] {
        char buffer[8];
        unsigned received = 99;
        // Neither this call nor the socket has been given a time-out here, so the wait relies on
        // Interrupt to end it. The outcome looks like a peer's close: true with a count of 0.
        const bool ok = m_Socket.Recv(buffer, sizeof buffer, &received, 0);
        return ok && received == 0;
    });
    // Gives the other thread time to enter Recv, so that the interrupt meets a blocked call.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_Socket.Interrupt();
    ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(5)));
    EXPECT_TRUE(result.get());
}

TEST_F(Connected, CloseTwice)
{
    EXPECT_TRUE(m_Socket.Close());
    EXPECT_FALSE(static_cast<bool>(m_Socket));
    // Closing again still reports success, but sending on the closed socket fails.
    EXPECT_TRUE(m_Socket.Close());
    EXPECT_TRUE(m_Peer.SeesClose(2000));
    char byte;
    EXPECT_FALSE(m_Socket.Send(&byte, 1));
}

TEST(TcpStreamSocket, BindToAnyAddressAndASystemChosenPort)
{
    TcpStreamSocket socket;
    // The port comes first, then the address. Port 0 lets the system choose, and address 0 stays 0
    // when asked for afterwards.
    ASSERT_TRUE(socket.Bind(0, 0)) << socket.GetLastError();
    const unsigned short port = socket.PortBoundTo();
    EXPECT_NE(0, port);
    EXPECT_EQ(port, socket.PortBoundTo());
    EXPECT_EQ(0u, socket.IpAddressBoundTo());
    EXPECT_TRUE(socket.Close());
}

TEST(TcpStreamSocket, ListenAndAccept)
{
    TcpStreamSocket server;
    ASSERT_TRUE(server.Bind(0, Loopback));
    // Listening must start before the client thread connects, or the connection would be refused.
    ASSERT_TRUE(server.Listen());
    TcpStreamSocket client;
    auto connected = std::async(std::launch::async,
                                [&] { return client.Connect(Loopback, server.PortBoundTo()); });
    std::string peerAddress;
    unsigned short peerPort = 0;
    auto accepted = server.Accept(peerAddress, peerPort);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(connected.get());
    EXPECT_EQ("127.0.0.1", peerAddress);
    // The client never called Bind; the port the system gave it on connecting is the one the
    // server sees.
    EXPECT_EQ(client.PortBoundTo(), peerPort);

    ASSERT_TRUE(accepted->Send("ping", 4));
    char buffer[4];
    ASSERT_TRUE(client.Recv(buffer, 4, nullptr, 2000));
    EXPECT_EQ("ping", std::string(buffer, 4));
}

TEST(TcpStreamSocket, ConnectErrors)
{
    RefusingPort refusing;
    TcpStreamSocket socket;
    EXPECT_FALSE(socket.Connect(Loopback, refusing.Port()));
    // The text is the one the WinSock table holds for 10061, the number that ECONNREFUSED maps to.
    EXPECT_STREQ("WSA:Connection refused", socket.GetLastError());

    TcpStreamSocket closed;
    // Once closed, the socket refuses to connect, to take a time-out and to receive; Connect does
    // not open it again.
    closed.Close();
    EXPECT_FALSE(closed.Connect(Loopback, refusing.Port()));
    EXPECT_FALSE(closed.SetRecvTimeout(100));
    char byte;
    EXPECT_FALSE(closed.Recv(&byte, 1, nullptr, 10));
}

TEST(TcpStreamSocket, InterruptEndsAConnectToASilentListener)
{
    LoopbackListener silent(0);
    // Connect stays pending only while the listener's queue is full, so a system that cannot be
    // brought to that state skips the test.
    if (!silent.FillBacklog()) {
        GTEST_SKIP() << "this system completes every connect to a full listener";
    }
    TcpStreamSocket socket;
    auto result =
        std::async(std::launch::async, [&] { return socket.Connect(Loopback, silent.Port()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    socket.Interrupt();
    ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(5)));
    // An interrupted Connect reports failure, unlike an interrupted Recv, which returns true with
    // a count of 0.
    EXPECT_FALSE(result.get());
}
