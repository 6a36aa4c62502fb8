// The link's write queue between an in-process daemon and web-server clients on loopback: many
// threads writing at once, every message arriving once, whole and in each thread's order.
#include <h2h/Module.h>

#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace H2H;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t Service = 4;
constexpr int Threads = 8;
constexpr int PerThread = 1500;

// A message's payload: the writer's number, its sequence number and a tail whose length and
// bytes follow from both, now and then longer than a pooled buffer is kept.
std::size_t TailSize(int sequence)
{
    return sequence % 500 == 499 ? 100000 : static_cast<std::size_t>(sequence % 97);
}
// Every fourth a quarter of a megabyte: a few dozen fill any socket's buffers.
std::size_t HeavyTailSize(int sequence)
{
    return sequence % 4 == 3 ? 262144 : static_cast<std::size_t>(sequence % 97);
}
using TailSizes = std::size_t (*)(int sequence);

std::uint8_t TailByte(int writer, int sequence, std::size_t i)
{
    return static_cast<std::uint8_t>(writer * 31 + sequence * 7 + static_cast<int>(i));
}
std::size_t PayloadSize(int sequence, TailSizes tail = TailSize)
{
    return 1 + 4 + tail(sequence);
}
void WritePayload(detail::WriteStream& stream, int writer, int sequence, TailSizes tail = TailSize)
{
    detail::MarshallWriteUInt8(stream, static_cast<std::uint8_t>(writer));
    detail::MarshallWriteUInt32(stream, static_cast<std::uint32_t>(sequence));
    for (std::size_t i = 0; i < tail(sequence); ++i) {
        detail::MarshallWriteUInt8(stream, TailByte(writer, sequence, i));
    }
}

// Checks each message against what its writer sent next: a lost, repeated, reordered or
// damaged message is counted as a fault.
class OrderCheck final : public ServiceHandlerAbs
{
public:
    explicit OrderCheck(TailSizes tail = TailSize) : m_Tail(tail) {}

    void Handle(int connection, Token, const std::uint8_t* payload, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Count;
        detail::ReadStream stream(payload, length);
        std::uint8_t writer = 0;
        std::uint32_t sequence = 0;
        try {
            detail::MarshallReadUInt8(stream, writer);
            detail::MarshallReadUInt32(stream, sequence);
        } catch (const std::exception&) {
            m_Faults.push_back("short message of " + std::to_string(length) + " bytes");
            return;
        }
        int& next = m_Next[{connection, writer}];
        const int got = static_cast<int>(sequence);
        bool whole = length == PayloadSize(got, m_Tail);
        for (std::size_t i = 0; whole && i < m_Tail(got); ++i) {
            whole = stream.position[i] == TailByte(writer, got, i);
        }
        if (got != next || !whole) {
            m_Faults.push_back("writer " + std::to_string(writer) + ": got " + std::to_string(got) +
                               (whole ? "" : " damaged") + ", expected " + std::to_string(next));
        }
        next = got + 1;
    }

    int Count()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Count;
    }
    std::vector<std::string> Faults()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Faults;
    }
    // The next sequence number expected from each writer of each connection.
    std::map<std::pair<int, int>, int> Next()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Next;
    }

private:
    TailSizes m_Tail;
    std::mutex m_Lock;
    int m_Count = 0;
    std::map<std::pair<int, int>, int> m_Next;
    std::vector<std::string> m_Faults;
};

LinkSettings Settings()
{
    LinkSettings settings;
    // A loaded machine may be slow to let the hello through.
    settings.helloTimeout = 20s;
    return settings;
}

// Runs write(writer, sequence) for every sequence number of each writer, the writers at once.
template <typename Write> void WriteFromThreads(Write write)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < Threads; ++writer) {
        writers.emplace_back([&, writer] {
            ready.fetch_add(1);
            while (ready.load() < Threads) {
                std::this_thread::yield();
            }
            for (int sequence = 0; sequence < PerThread; ++sequence) {
                write(writer, sequence);
            }
        });
    }
    for (std::thread& thread : writers) {
        thread.join();
    }
}

// Holds the I/O thread that handles its message until it is opened (or half a minute has
// gone, so that a sender that waits for it fails the test rather than hanging it): that side
// of the link reads nothing meanwhile.
class Stall final : public ServiceHandlerAbs
{
public:
    void Handle(int, Token, const std::uint8_t*, std::size_t) override
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Held = true;
        m_Changed.notify_all();
        m_Changed.wait_for(lock, 30s, [this] { return m_Open; });
        m_Held = false;
    }
    bool Held()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Held;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Held = false;
    bool m_Open = false;
};

class WriteQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        daemon = std::make_shared<ModuleHalyardDaemon>(0, Settings());
        daemon->GetRpcClient()->GetIO().lock()->AddConnectHandler(
            [this](int count) { connected.store(count); });
        daemon->GetRpcClient()->RegisterServiceHandler(Service, daemonInbox);
        daemon->GetRpcClient()->Start();
    }

    void Connect(int count)
    {
        for (int i = 0; i < count; ++i) {
            const Credentials credentials = Hello::NewCredentials();
            daemon->AddPeer(credentials.id, credentials.secret);
            clients.push_back(
                std::make_shared<ModuleHWS>(daemon->GetPort(), credentials, Settings()));
            inboxes.push_back(std::make_shared<OrderCheck>());
            clients.back()->GetRpcClient()->RegisterServiceHandler(Service, inboxes.back());
            clients.back()->GetRpcClient()->Start();
        }
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return connected.load() == count; }, 60s));
    }

    // Clients first: their I/O threads hand messages to the inboxes until they end.
    void TearDown() override
    {
        clients.clear();
        daemon.reset();
    }

    Halyard::Test::SystemMessageRecorder messages;
    std::atomic<int> connected{0};
    std::shared_ptr<OrderCheck> daemonInbox = std::make_shared<OrderCheck>();
    std::shared_ptr<ModuleHalyardDaemon> daemon;
    std::vector<std::shared_ptr<ModuleHWS>> clients;
    std::vector<std::shared_ptr<OrderCheck>> inboxes;
};

TEST_F(WriteQueue, BroadcastsFromManyThreadsReachEveryClientOnceAndInOrder)
{
    Connect(3);
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    const std::shared_ptr<TransportAbs> transport = rpc->GetIO().lock();
    // Through the client's marshalling, and one writer through the copying write.
    WriteFromThreads([&](int writer, int sequence) {
        if (writer == 0) {
            std::vector<std::uint8_t> frame(detail::HeaderSize + PayloadSize(sequence));
            detail::WriteStream stream(frame.data(), frame.size());
            detail::MarshallHeader(
                {Service, NoReply, static_cast<std::uint32_t>(PayloadSize(sequence))}, stream);
            WritePayload(stream, writer, sequence);
            transport->Write(frame.data(), frame.size());
            return;
        }
        ASSERT_EQ(rpc->MarshalAndSend(
                      Service, NoReply, PayloadSize(sequence),
                      [&](detail::WriteStream& stream) { WritePayload(stream, writer, sequence); }),
                  RpcClient::Sent);
    });
    for (auto& inbox : inboxes) {
        EXPECT_TRUE(
            Halyard::Test::WaitFor([&] { return inbox->Count() >= Threads * PerThread; }, 120s))
            << inbox->Count();
        EXPECT_EQ(inbox->Count(), Threads * PerThread);
        EXPECT_EQ(inbox->Faults(), std::vector<std::string>{});
    }
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(WriteQueue, EveryFormOfWriteKeepsEachThreadsOrderPerConnection)
{
    // Daemon ids 0, 1, 2 in the order the clients connected.
    Connect(3);
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    // Even writers go to connection 1 alone, odd ones to all but connection 1.
    WriteFromThreads([&](int writer, int sequence) {
        const auto write = [&](detail::WriteStream& stream) {
            WritePayload(stream, writer, sequence);
        };
        const int sent =
            writer % 2 == 0
                ? rpc->MarshalAndSendTo(1, Service, NoReply, PayloadSize(sequence), write)
                : rpc->MarshalAndSendToAllBut(1, Service, NoReply, PayloadSize(sequence), write);
        ASSERT_EQ(sent, RpcClient::Sent);
    });
    const int half = Threads / 2 * PerThread;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return inboxes[i]->Count() >= half; }, 120s));
        EXPECT_EQ(inboxes[i]->Faults(), std::vector<std::string>{});
        for (const auto& [from, next] : inboxes[i]->Next()) {
            EXPECT_EQ(from.second % 2, i == 1 ? 0 : 1)
                << "client " << i << " writer " << from.second;
            EXPECT_EQ(next, PerThread);
        }
    }
    // Nothing more comes: every message was sent once.
    const bool more = Halyard::Test::WaitFor(
        [&] {
            return inboxes[0]->Count() > half || inboxes[1]->Count() > half ||
                   inboxes[2]->Count() > half;
        },
        300ms);
    EXPECT_FALSE(more);
}

TEST_F(WriteQueue, ClientWritesFromManyThreadsReachTheDaemonOnceAndInOrder)
{
    Connect(2);
    WriteFromThreads([&](int writer, int sequence) {
        // Each writer uses the client of its parity: both connections carry four writers.
        const std::shared_ptr<RpcClient> rpc = clients[writer % 2]->GetRpcClient();
        ASSERT_EQ(rpc->MarshalAndSend(
                      Service, NoReply, PayloadSize(sequence),
                      [&](detail::WriteStream& stream) { WritePayload(stream, writer, sequence); }),
                  RpcClient::Sent);
    });
    EXPECT_TRUE(
        Halyard::Test::WaitFor([&] { return daemonInbox->Count() >= Threads * PerThread; }, 120s));
    EXPECT_EQ(daemonInbox->Count(), Threads * PerThread);
    EXPECT_EQ(daemonInbox->Faults(), std::vector<std::string>{});
    const std::map<std::pair<int, int>, int> next = daemonInbox->Next();
    EXPECT_EQ(next.size(), static_cast<std::size_t>(Threads));
    for (const auto& [from, count] : next) {
        EXPECT_EQ(from.first, from.second % 2) << "writer " << from.second;
        EXPECT_EQ(count, PerThread);
    }
}

// The I/O thread watches the queue a short while after each drain; a message queued as that
// watch ends, whatever the pause before it, goes out without waiting for the next one.
TEST_F(WriteQueue, EachMessageAfterAPauseGoesOutOnItsOwn)
{
    Connect(1);
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    constexpr int Messages = 400;
    for (int sequence = 0; sequence < Messages; ++sequence) {
        // Pauses from none to 200 us, on both sides of the watch's end.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(sequence * 37 % 201);
        while (std::chrono::steady_clock::now() < until) {
        }
        ASSERT_EQ(rpc->MarshalAndSend(
                      Service, NoReply, PayloadSize(sequence),
                      [&](detail::WriteStream& stream) { WritePayload(stream, 0, sequence); }),
                  RpcClient::Sent);
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inboxes[0]->Count() > sequence; }, 10s))
            << "message " << sequence << " waits";
    }
    EXPECT_EQ(inboxes[0]->Faults(), std::vector<std::string>{});
}

// A side whose I/O thread is held up reads nothing: the other side's socket fills and its
// writes go on in parts as room comes, while no sender waits. Once the held side reads again
// every message comes whole and in order, from the daemon and from a web-server process.
TEST_F(WriteQueue, ASideThatStopsReadingHoldsNoSenderUpAndLosesNothing)
{
    constexpr std::uint8_t StallService = 7;
    constexpr int Messages = 256;
    Connect(1);
    const auto daemonHeavy = std::make_shared<OrderCheck>(HeavyTailSize);
    const auto clientHeavy = std::make_shared<OrderCheck>(HeavyTailSize);
    const auto daemonStall = std::make_shared<Stall>();
    const auto clientStall = std::make_shared<Stall>();
    daemon->GetRpcClient()->RegisterServiceHandler(Service, daemonHeavy);
    daemon->GetRpcClient()->RegisterServiceHandler(StallService, daemonStall);
    clients[0]->GetRpcClient()->RegisterServiceHandler(Service, clientHeavy);
    clients[0]->GetRpcClient()->RegisterServiceHandler(StallService, clientStall);
    struct Direction
    {
        std::shared_ptr<RpcClient> sender;
        std::shared_ptr<Stall> stall;
        std::shared_ptr<OrderCheck> inbox;
    };
    const Direction directions[] = {{daemon->GetRpcClient(), clientStall, clientHeavy},
                                    {clients[0]->GetRpcClient(), daemonStall, daemonHeavy}};
    for (const Direction& direction : directions) {
        ASSERT_EQ(
            direction.sender->MarshalAndSend(StallService, NoReply, 0, [](detail::WriteStream&) {}),
            RpcClient::Sent);
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return direction.stall->Held(); }, 10s));
        // 16 MiB, more than both sockets' buffers hold.
        for (int sequence = 0; sequence < Messages; ++sequence) {
            ASSERT_EQ(direction.sender->MarshalAndSend(
                          Service, NoReply, PayloadSize(sequence, HeavyTailSize),
                          [&](detail::WriteStream& stream) {
                              WritePayload(stream, 0, sequence, HeavyTailSize);
                          }),
                      RpcClient::Sent);
        }
        EXPECT_TRUE(direction.stall->Held()) << "a send waited for the held side";
        EXPECT_EQ(direction.inbox->Count(), 0);
        direction.stall->Open();
        EXPECT_TRUE(
            Halyard::Test::WaitFor([&] { return direction.inbox->Count() >= Messages; }, 60s))
            << direction.inbox->Count();
        EXPECT_EQ(direction.inbox->Count(), Messages);
        EXPECT_EQ(direction.inbox->Faults(), std::vector<std::string>{});
    }
    EXPECT_TRUE(messages.All().empty());
}

// Large broadcasts are written by two threads, each connection by one of them at a time. One
// client that stops reading fills its socket while the others go on getting every message; once
// it reads again it gets all of them too, whole and in order, small ones among them.
TEST_F(WriteQueue, LargeBroadcastsToAHeldClientAndToTheOthersLoseNothing)
{
    constexpr std::uint8_t StallService = 7;
    constexpr int Messages = 256;
    Connect(4);
    std::vector<std::shared_ptr<OrderCheck>> heavy;
    for (const auto& client : clients) {
        heavy.push_back(std::make_shared<OrderCheck>(HeavyTailSize));
        client->GetRpcClient()->RegisterServiceHandler(Service, heavy.back());
    }
    const auto stall = std::make_shared<Stall>();
    clients[1]->GetRpcClient()->RegisterServiceHandler(StallService, stall);
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    ASSERT_EQ(rpc->MarshalAndSendTo(1, StallService, NoReply, 0, [](detail::WriteStream&) {}),
              RpcClient::Sent);
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return stall->Held(); }, 10s));
    for (int sequence = 0; sequence < Messages; ++sequence) {
        ASSERT_EQ(rpc->MarshalAndSend(Service, NoReply, PayloadSize(sequence, HeavyTailSize),
                                      [&](detail::WriteStream& stream) {
                                          WritePayload(stream, 0, sequence, HeavyTailSize);
                                      }),
                  RpcClient::Sent);
    }
    for (const int i : {0, 2, 3}) {
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return heavy[i]->Count() >= Messages; }, 60s))
            << "client " << i << ": " << heavy[i]->Count();
    }
    EXPECT_TRUE(stall->Held());
    EXPECT_LT(heavy[1]->Count(), Messages);
    stall->Open();
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return heavy[1]->Count() >= Messages; }, 60s))
        << heavy[1]->Count();
    for (std::size_t i = 0; i < heavy.size(); ++i) {
        EXPECT_EQ(heavy[i]->Count(), Messages) << "client " << i;
        EXPECT_EQ(heavy[i]->Faults(), std::vector<std::string>{}) << "client " << i;
    }
    EXPECT_TRUE(messages.All().empty());
}

// A web-server process that goes while large broadcasts are being written to it takes nothing
// from the others: they get every message, whole and in order.
TEST_F(WriteQueue, AClientThatGoesDuringLargeBroadcastsLeavesTheOthersWhole)
{
    constexpr int Messages = 256;
    // The daemon's last close comes after the test, in TearDown.
    const auto left = std::make_shared<std::atomic<int>>(-1);
    daemon->GetRpcClient()->GetIO().lock()->AddCloseHandler(
        [left](int count) { left->store(count); });
    Connect(3);
    std::vector<std::shared_ptr<OrderCheck>> heavy;
    for (const auto& client : clients) {
        heavy.push_back(std::make_shared<OrderCheck>(HeavyTailSize));
        client->GetRpcClient()->RegisterServiceHandler(Service, heavy.back());
    }
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    for (int sequence = 0; sequence < Messages; ++sequence) {
        if (sequence == Messages / 4) {
            clients[1].reset();
        }
        ASSERT_EQ(rpc->MarshalAndSend(Service, NoReply, PayloadSize(sequence, HeavyTailSize),
                                      [&](detail::WriteStream& stream) {
                                          WritePayload(stream, 0, sequence, HeavyTailSize);
                                      }),
                  RpcClient::Sent);
    }
    for (const int i : {0, 2}) {
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return heavy[i]->Count() >= Messages; }, 60s))
            << "client " << i << ": " << heavy[i]->Count();
        EXPECT_EQ(heavy[i]->Count(), Messages) << "client " << i;
        EXPECT_EQ(heavy[i]->Faults(), std::vector<std::string>{}) << "client " << i;
    }
    EXPECT_EQ(heavy[1]->Faults(), std::vector<std::string>{});
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return left->load() == 2; }, 10s));
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(WriteQueue, MessageWhoseMarshallingFailsSendsNothingAndTheNextGoes)
{
    Connect(1);
    const std::shared_ptr<RpcClient> rpc = daemon->GetRpcClient();
    const auto send = [&](int sequence) {
        return rpc->MarshalAndSend(
            Service, NoReply, PayloadSize(sequence),
            [&](detail::WriteStream& stream) { WritePayload(stream, 0, sequence); });
    };
    ASSERT_EQ(send(0), RpcClient::Sent);
    EXPECT_THROW(rpc->MarshalAndSend(Service, NoReply, 8,
                                     [](detail::WriteStream& stream) {
                                         detail::MarshallWriteUInt32(stream, 1);
                                         throw std::runtime_error("cannot marshal");
                                     }),
                 std::runtime_error);
    ASSERT_EQ(send(1), RpcClient::Sent);
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inboxes[0]->Count() >= 2; }, 60s));
    EXPECT_FALSE(Halyard::Test::WaitFor([&] { return inboxes[0]->Count() > 2; }, 300ms));
    EXPECT_EQ(inboxes[0]->Faults(), std::vector<std::string>{});
}

} // namespace
