#include <sf/RemoteLink.h>

#include <h2h/Dispatch.h>
#include <sf/Permissions.h>

#include <services/SystemMessages.h>
#include <support/LockedTaskQueue.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

using Halyard::Test::LockedQueue;
using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;

namespace {

using Bytes = std::vector<std::uint8_t>;

H2H::detail::Header HeaderOf(const Bytes& bytes, const std::uint8_t*& payload)
{
    H2H::detail::ReadStream stream(bytes.data(), bytes.size());
    H2H::detail::Header header;
    H2H::detail::UnmarshallHeader(header, stream);
    payload = stream.position;
    return header;
}

// One side of an in-process link: what it writes reaches the other side at once.
class LoopTransport final : public H2H::TransportAbs
{
public:
    explicit LoopTransport(int connection) : m_Connection(connection) {}

    void Start() override {}
    void Write(int connection, const std::uint8_t* data, std::size_t size) override
    {
        Deliver(connection, Bytes(data, data + size));
    }
    void Write(const std::uint8_t* data, std::size_t size) override
    {
        Deliver(m_Connection, Bytes(data, data + size));
    }
    void WriteToAllBut(int, const std::uint8_t* data, std::size_t size) override
    {
        Write(data, size);
    }
    void RegisterCompletionHandler(H2H::CompletionHandlerAbs& handler) override
    {
        completion.Register(handler);
    }
    void UnregisterCompletionHandler(H2H::CompletionHandlerAbs& handler) override
    {
        completion.Unregister(handler);
    }
    void RegisterServiceHandler(std::uint8_t id, std::shared_ptr<H2H::ServiceHandlerAbs> h) override
    {
        std::lock_guard lock(m_Lock);
        services[id] = std::move(h);
    }
    void UnregisterServiceHandler(std::uint8_t id) override
    {
        std::lock_guard lock(m_Lock);
        services.erase(id);
    }
    void AddConnectHandler(std::function<void(int)>) override {}
    void AddCloseHandler(std::function<void(int)>) override {}
    std::uint32_t GetThreadId() const override { return 0; }
    std::uint16_t GetPort() const override { return 0; }
    std::size_t GetMaxMessageSize() const override { return 16777216; }
    void SetMaxMessageSize(std::size_t) override {}
    bool IsLinkDown() const override { return false; }

    // The other side's handlers for service messages, and whose completion service gets the
    // replies (by connection).
    std::function<void(int connection, const Bytes&)> peer;
    H2H::detail::ServiceHandlerCompletion completion;
    std::map<std::uint8_t, std::shared_ptr<H2H::ServiceHandlerAbs>> services;
    std::vector<std::pair<int, Bytes>> sent;

private:
    void Deliver(int connection, Bytes bytes)
    {
        {
            std::lock_guard lock(m_Lock);
            sent.emplace_back(connection, bytes);
        }
        if (peer) {
            peer(connection, bytes);
        }
    }

    int m_Connection;
    std::mutex m_Lock;
};

constexpr std::uint16_t Remote = 164; // forwarded by the web side

class RemoteLink : public testing::Test
{
protected:
    RemoteLink()
    {
        SystemMessage::CreateCollector();
        for (int i = 0; i < 2; ++i) {
            clients.push_back(std::make_shared<LoopTransport>(i));
            links.push_back(std::make_shared<H2H::RpcClient>(clients.back()));
        }
        handler = std::make_shared<SF::detail::RpcServiceHandler>(daemonLink, registry, queue);
        for (int i = 0; i < 2; ++i) {
            clients[i]->peer = [this](int connection, const Bytes& bytes) {
                if (silent) {
                    return;
                }
                const std::uint8_t* payload = nullptr;
                const H2H::detail::Header header = HeaderOf(bytes, payload);
                handler->Handle(connection, header.token, payload, header.payloadLength);
            };
        }
        daemon->peer = [this](int connection, const Bytes& bytes) {
            const std::uint8_t* payload = nullptr;
            const H2H::detail::Header header = HeaderOf(bytes, payload);
            H2H::detail::SafeInvoke([&] {
                clients.at(connection)
                    ->completion.Handle(-1, header.token, payload, header.payloadLength);
            });
        };
    }

    // Runs the call on a web-server thread while this thread serves the daemon's queue.
    bool Execute(int client, std::uint16_t id, Caller caller, std::uint16_t value = 4,
                 const Param& first = {}, const Param& second = {})
    {
        SF::LinkRpcClient remote(links[client]);
        std::atomic<bool> done{false};
        bool result = false;
        std::thread web([&] {
            result = remote.Execute(id, first, second, value, caller);
            done = true;
        });
        while (!done) {
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        web.join();
        return result;
    }

    Halyard::Test::SystemMessageRecorder messages;
    LockedQueue queue;
    std::shared_ptr<SpecialFunctions> registry =
        std::make_shared<SpecialFunctions>(nullptr, &queue);
    std::shared_ptr<LoopTransport> daemon = std::make_shared<LoopTransport>(0);
    std::shared_ptr<H2H::RpcClient> daemonLink = std::make_shared<H2H::RpcClient>(daemon);
    std::vector<std::shared_ptr<LoopTransport>> clients;
    std::vector<std::shared_ptr<H2H::RpcClient>> links;
    std::shared_ptr<SF::detail::RpcServiceHandler> handler;
    bool silent = false;
};

TEST_F(RemoteLink, RunsInTheDaemonAndRaisesItsMessagesOnTheWebSide)
{
    std::vector<std::uint16_t> values;
    registry->Add(Remote, [&](std::uint16_t, const Param& first, const Param&, std::uint16_t value,
                              Caller, SpecialFunctions::Completion&) {
        values.push_back(value);
        SystemMessage::PostError("first " + first.text);
        SystemMessage::PostError("second");
        return first.number == 1;
    });
    EXPECT_TRUE(Execute(0, Remote, Caller::Script, 7, Param::FromNumberAndText(1, "x")));
    // Raised once, on the web side, in their order; the daemon's observers saw nothing.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"first x", "second"}));
    EXPECT_FALSE(Execute(0, Remote, Caller::Script, 7, Param::FromNumberAndText(2, "y")));
    // The screen's value is the daemon's own.
    EXPECT_TRUE(Execute(0, Remote, Caller::Screen, 7, Param::FromNumberAndText(1, "z")));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{7, 7, 0xFFFF}));
    EXPECT_TRUE(SystemMessage::GetCollected().empty());
}

TEST_F(RemoteLink, RefusalsAreFalseWithMessageNine)
{
    int runs = 0;
    SF::detail::Permissions table;
    table.Insert(Remote, 0x04);
    registry = std::make_shared<SpecialFunctions>(&table, &queue);
    handler = std::make_shared<SF::detail::RpcServiceHandler>(daemonLink, registry, queue);
    for (std::uint16_t id : {Remote, std::uint16_t{5}}) {
        registry->Add(id, [&](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) { return ++runs > 0; });
    }
    struct Case
    {
        const char* name;
        std::uint16_t id;
        Caller caller;
    };
    for (const Case& c :
         {Case{"not forwarded", 5, Caller::Screen}, Case{"the PLC", Remote, Caller::Plc},
          Case{"the runtime", Remote, Caller::Runtime},
          Case{"the permission table", Remote, Caller::Screen}}) {
        messages.Clear();
        EXPECT_FALSE(Execute(0, c.id, c.caller)) << c.name;
        ASSERT_EQ(messages.All().size(), 1u) << c.name;
        EXPECT_EQ(messages.All()[0].number, 9) << c.name;
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Execute(0, Remote, Caller::Script));
}

TEST_F(RemoteLink, AThrowingFunctionAnswersFalseWithItsMessage)
{
    registry->Add(Remote,
                  [](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                     SpecialFunctions::Completion&) -> bool { throw std::runtime_error("boom"); });
    EXPECT_FALSE(Execute(0, Remote, Caller::Screen));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Special function 0x00a4 failed: boom"});
}

TEST_F(RemoteLink, ASilentDaemonGivesFalseAfterTheTimeOutAndRaisesNothing)
{
    registry->Add(Remote, [](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) {
        SystemMessage::PostError("too late");
        return true;
    });
    links[0]->SetRpcResponseTimeout(50);
    silent = true;
    EXPECT_FALSE(Execute(0, Remote, Caller::Screen));
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(RemoteLink, TwoProcessesAreAnsweredEachOnItsConnection)
{
    registry->Add(Remote, [](std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) { return first.number == 1; });
    std::promise<bool> first, second;
    std::atomic<int> done{0};
    std::thread a([&] {
        first.set_value(SF::LinkRpcClient(links[0]).Execute(Remote, Param::FromNumberAndText(1, ""),
                                                            {}, 0, Caller::Screen));
        ++done;
    });
    std::thread b([&] {
        second.set_value(SF::LinkRpcClient(links[1]).Execute(
            Remote, Param::FromNumberAndText(2, ""), {}, 0, Caller::Screen));
        ++done;
    });
    while (done < 2) {
        queue.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    a.join();
    b.join();
    EXPECT_TRUE(first.get_future().get());
    EXPECT_FALSE(second.get_future().get());
    std::vector<int> replyConnections;
    for (const auto& [connection, bytes] : daemon->sent) {
        replyConnections.push_back(connection);
    }
    std::sort(replyConnections.begin(), replyConnections.end());
    EXPECT_EQ(replyConnections, (std::vector<int>{0, 1}));
}

TEST_F(RemoteLink, MessageSizes)
{
    registry->Add(Remote, [](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) { return true; });
    EXPECT_TRUE(Execute(0, Remote, Caller::Screen));
    ASSERT_EQ(clients[0]->sent.size(), 1u);
    ASSERT_EQ(daemon->sent.size(), 1u);
    EXPECT_EQ(clients[0]->sent[0].second.size(), 12u + 17u);
    EXPECT_EQ(daemon->sent[0].second, (Bytes{0x42, 0xD8, 1, 1, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0}));
    // A text the 16-bit length cannot carry is refused before anything is sent.
    messages.Clear();
    EXPECT_FALSE(Execute(0, Remote, Caller::Screen, 0,
                         Param::FromNumberAndText(0, std::string(65536, 'a'))));
    EXPECT_EQ(clients[0]->sent.size(), 1u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"H2H: text too long for the link"});
}

} // namespace
