// The client socket whose failed connect goes on in a background thread, against real peers.
#include "LoopbackPeer.h"
#include "support/WaitFor.h"

#include <protocols/ClientSocketImpl_ConnectThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Halyard::Test::LoopbackListener;
using Halyard::Test::PeerSocket;
using Halyard::Test::RefusingPort;
using Halyard::Test::WaitFor;
using kc::Protocol::Socket::ClientSocketImpl_ConnectThread;
using kc::Protocol::Socket::Endpoint;

namespace {

using Clock = std::chrono::steady_clock;

Endpoint LoopbackEndpoint(uint16_t port)
{
    return Endpoint("127.0.0.1", port);
}

// Counts the outcomes of the connect attempts.
struct Outcomes
{
    // Atomic because the callback can run in the background thread while the test body reads the
    // counts.
    std::atomic<int> m_Successes{0};
    std::atomic<int> m_Failures{0};

    void Attach(ClientSocketImpl_ConnectThread& socket)
    {
        // The callback holds a pointer to this object, so no attempt may report once the Outcomes
        // is gone.
        socket.m_ConnectCallback = [this](bool ok) { ++(ok ? m_Successes : m_Failures); };
    }
};

} // namespace

TEST(ConnectThread, WithoutBackgroundConnectOneAttemptOnly)
{
    // The object keeps the port bound but not listening, so the system refuses the connect at once
    // and no other process can take the port.
    RefusingPort refusing;
    ClientSocketImpl_ConnectThread socket;
    Outcomes outcomes;
    outcomes.Attach(socket);
    EXPECT_EQ(-4, socket.Connect(LoopbackEndpoint(refusing.Port())));
    EXPECT_FALSE(socket.IsConnecting());
    EXPECT_FALSE(socket.IsIOReady());
    // 10061 is the Winsock number for a refused connection; the client reports that numbering
    // although the peers here are BSD sockets.
    EXPECT_EQ(10061, socket.GetLastSystemError());
    // The system error is recorded but not shown.
    EXPECT_EQ("Select error", socket.GetConnectError(kc::Protocol::Socket::SelectError));
    EXPECT_EQ(1, outcomes.m_Failures.load());
    EXPECT_EQ(0, outcomes.m_Successes.load());
}

TEST(ConnectThread, ConnectWhileConnectedLeavesTheConnection)
{
    LoopbackListener listener;
    ClientSocketImpl_ConnectThread socket;
    ASSERT_EQ(0, socket.Connect(LoopbackEndpoint(listener.Port())));
    PeerSocket peer = listener.Accept();
    ASSERT_TRUE(static_cast<bool>(peer));
    // Connect without an endpoint answers 0 on a live connection. The bytes sent afterwards must
    // reach the peer accepted earlier, which shows that the old connection was kept and not
    // replaced.
    EXPECT_EQ(0, socket.Connect());
    ASSERT_EQ(0, socket.Send("same", 4));
    char buffer[4];
    EXPECT_TRUE(peer.ReceiveExact(buffer, sizeof buffer, 2000));
}

TEST(ConnectThread, BackgroundConnectRetriesUntilAListenerAppears)
{
    RefusingPort port;
    ClientSocketImpl_ConnectThread socket;
    // Has to be set before Connect: without it a failed attempt is final, as the first test shows.
    socket.m_BackgroundConnect = true;
    Outcomes outcomes;
    outcomes.Attach(socket);

    // The first attempt runs inside Connect and its failure is returned as usual; only then does
    // the worker carry on, so IsConnecting is true although the call gave -4.
    EXPECT_EQ(-4, socket.Connect(LoopbackEndpoint(port.Port())));
    EXPECT_TRUE(socket.IsConnecting());
    EXPECT_FALSE(socket.IsIOReady());
    // -9 is the code for "Is already connecting": a second Connect is turned away while the worker
    // runs.
    EXPECT_EQ(-9, socket.Connect());

    // The listener appears only after the worker's own first attempt has failed too, so that
    // the connection comes from a retry after the period.
    ASSERT_TRUE(WaitFor([&] { return outcomes.m_Failures >= 2; }, std::chrono::seconds(3)));
    // Taken just after the second failure was counted, so the next attempt should still be most of
    // a retry period away.
    const auto listening = Clock::now();
    ASSERT_TRUE(port.Listen());
    // Two whole periods plus 2 s of slack, so that one missed retry on a slow machine does not
    // fail the test.
    const auto retryLimit =
        std::chrono::milliseconds(2 * ClientSocketImpl_ConnectThread::RetryPeriodMs + 2000);
    ASSERT_TRUE(WaitFor([&] { return socket.IsIOReady(); }, retryLimit));
    // A gap of at least 1 s shows that the connection came from a timed retry and not from an
    // attempt made as soon as the port began to listen.
    EXPECT_GE(Clock::now() - listening, std::chrono::milliseconds(1000));
    EXPECT_FALSE(socket.IsConnecting());
    EXPECT_EQ(1, outcomes.m_Successes.load());
    EXPECT_GE(outcomes.m_Failures.load(), 1);

    PeerSocket peer = port.Accept();
    ASSERT_TRUE(static_cast<bool>(peer));
    ASSERT_EQ(0, socket.Send("late", 4));
    char buffer[4];
    EXPECT_TRUE(peer.ReceiveExact(buffer, sizeof buffer, 2000));
}

TEST(ConnectThread, CloseStopsTheWorker)
{
    RefusingPort port;
    ClientSocketImpl_ConnectThread socket;
    socket.m_BackgroundConnect = true;
    Outcomes outcomes;
    outcomes.Attach(socket);

    EXPECT_EQ(-4, socket.Connect(LoopbackEndpoint(port.Port())));
    ASSERT_TRUE(socket.IsConnecting());
    const auto start = Clock::now();
    socket.Close();
    // Close has to wake a worker that is pausing between attempts and wait for its end; the bound
    // catches a Close that hangs.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(socket.IsConnecting());
    // Read after Close has returned, so the sum is final if the worker has really ended; a later
    // attempt of either outcome would change it.
    const int attempts = outcomes.m_Failures.load() + outcomes.m_Successes.load();

    // With the worker joined nothing retries any more, even once a listener is there.
    ASSERT_TRUE(port.Listen());
    // Sleeps one period and 500 ms more, long enough for a worker that was still alive to make its
    // next attempt and be counted.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(ClientSocketImpl_ConnectThread::RetryPeriodMs + 500));
    EXPECT_EQ(attempts, outcomes.m_Failures.load() + outcomes.m_Successes.load());
    EXPECT_FALSE(socket.IsIOReady());

    // The next Connect starts afresh and finds the listener.
    EXPECT_EQ(0, socket.Connect());
    EXPECT_TRUE(socket.IsIOReady());
}

TEST(ConnectThread, CloseEndsAnAttemptThatIsWaiting)
{
    // The smallest backlog, so that few filler connections are needed before further connects stay
    // pending.
    LoopbackListener silent(0);
    if (!silent.FillBacklog()) {
        GTEST_SKIP() << "this system completes every connect to a full listener";
    }
    ClientSocketImpl_ConnectThread socket;
    // Keeps the first attempt, which blocks the test inside Connect, down to 300 ms.
    socket.SetConnectTimeout(300);
    socket.m_BackgroundConnect = true;
    const int code = socket.Connect(LoopbackEndpoint(silent.Port()));
    // Both codes are time-outs: 1 is the plain one, 2 the one for a host that is not reachable.
    // Which of them comes is left open.
    EXPECT_TRUE(code == 1 || code == 2) << code;
    ASSERT_TRUE(socket.IsConnecting());
    // Let the worker's first attempt begin its wait, then make the waits long.
    socket.SetConnectTimeout(20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    socket.Close();
    // Well under the 20 s set above, so a Close that sat out a wait of that length would fail
    // here.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(socket.IsConnecting());
}

TEST(ConnectThread, SetEndpointWhileConnectingStopsTheWorker)
{
    RefusingPort refusing;
    LoopbackListener listener;
    ClientSocketImpl_ConnectThread socket;
    socket.m_BackgroundConnect = true;
    EXPECT_EQ(-4, socket.Connect(LoopbackEndpoint(refusing.Port())));
    ASSERT_TRUE(socket.IsConnecting());
    // Changing the endpoint ends the running worker before it returns, so the old address is not
    // tried again. The Connect below takes no argument and goes to the new endpoint.
    socket.SetEndpoint(LoopbackEndpoint(listener.Port()));
    EXPECT_FALSE(socket.IsConnecting());
    EXPECT_EQ(0, socket.Connect());
    EXPECT_TRUE(socket.IsIOReady());
}

TEST(ConnectThread, DestructionJoinsARetryingWorker)
{
    RefusingPort refusing;
    // Declared outside the inner block so that it outlives the socket, whose worker may still call
    // back while the socket is being destroyed.
    Outcomes outcomes;
    {
        ClientSocketImpl_ConnectThread socket;
        socket.m_BackgroundConnect = true;
        outcomes.Attach(socket);
        EXPECT_EQ(-4, socket.Connect(LoopbackEndpoint(refusing.Port())));
        EXPECT_TRUE(socket.IsConnecting());
    }
    // Read after the destructor has run: a worker left behind could still raise this count during
    // the sleep.
    const int attempts = outcomes.m_Failures.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(attempts, outcomes.m_Failures.load());
}
