// The emulation end to end in one process: a web-server side's request client on a real link to a
// daemon side whose communication 1 is DRV.Modbus to the libmodbus test server. Both sides share
// the value pool here, so a value read by the daemon is at once the web side's value too; between
// processes the tag exchange carries it.
#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/FakeCommEmul.h>
#include <support/LockedTaskQueue.h>
#include <support/ModbusPeer.h>
#include <support/PlcAccessPeerLink.h>
#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <commemul/RequestClient.h>
#include <commemul/RequestService.h>
#include <core/command/Commands.h>
#include <h2h/Hello.h>
#include <h2h/Module.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace CommEmulH2H::Rpc {
namespace {

namespace C = kc::Core::Command;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;
using namespace std::chrono_literals;

constexpr std::uint32_t TagId = 70;

// The daemon's GUI thread: runs the task queue until stopped.
class QueueThread
{
public:
    explicit QueueThread(Halyard::Test::LockedQueue& queue)
        : m_Thread([this, &queue] {
              while (!m_Stop) {
                  queue.Run();
                  std::this_thread::sleep_for(1ms);
              }
          })
    {}
    ~QueueThread()
    {
        m_Stop = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

class CommEmulPeerTest : public ::testing::Test
{
protected:
    CommEmulPeerTest()
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        tags->Add(value.GetData(), TagId);
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_NO_FATAL_FAILURE(link.Connect(server.Port(), value, 300));
        daemonSide = std::make_unique<DaemonSide>(
            daemon->GetRpcClient(), tags, std::make_shared<detail::IO>(), queue,
            [] { return unsigned{Tag::PlcAccess::Instance().GetNumberOfCommunications()}; });
        daemon->GetRpcClient()->Start();
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon->AddPeer(credentials.id, credentials.secret);
        web = std::make_unique<H2H::ModuleHWS>(daemon->GetPort(), credentials, H2H::LinkSettings{});
        web->SetRpcResponseTimeout(5000);
        webSide = std::make_unique<ClientSide>(web->GetRpcClient(), tags);
        client().SetValuesAhead(values);
        client().SetOutcomeTimeout(60000);
        web->GetRpcClient()->Start();
    }

    void TearDown() override
    {
        webSide.reset();
        web.reset();
        daemonSide.reset();
        daemon.reset();
    }

    RequestClient& client() { return *webSide->GetRequestClient(); }

    Halyard::Test::SystemMessageRecorder messages;
    ServerProcess server{std::vector<std::string>{"--port", "0"}};
    Tag::NumericValueImpl<std::uint16_t> value{0};
    Halyard::Test::PlcAccessPeerLink link;
    std::shared_ptr<Halyard::Test::FakeTagIds> tags = std::make_shared<Halyard::Test::FakeTagIds>();
    std::shared_ptr<Halyard::Test::FakeValuesAhead> values =
        std::make_shared<Halyard::Test::FakeValuesAhead>(tags);
    Halyard::Test::LockedQueue queue;
    std::unique_ptr<H2H::ModuleHalyardDaemon> daemon =
        std::make_unique<H2H::ModuleHalyardDaemon>(0, H2H::LinkSettings{});
    std::unique_ptr<DaemonSide> daemonSide;
    std::unique_ptr<H2H::ModuleHWS> web;
    std::unique_ptr<ClientSide> webSide;
};

TEST_F(CommEmulPeerTest, AnEmulatedReadBringsTheRegisterAndAWriteReachesIt)
{
    QueueThread gui(queue);
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());

    ASSERT_TRUE(plc.Write(300, 4321));
    EXPECT_TRUE(client().PriorityReadSync(1, {value.GetData()}));
    EXPECT_EQ(value.Get(), 4321);

    // Held back from the implicit write, so that the emulated write is what reaches the server.
    Tag::PlcAccess::Instance().SwitchValueCommand(&value, true);
    value.Set(1234);
    EXPECT_TRUE(client().PriorityWriteSync(1, {value.GetData()}));
    EXPECT_EQ(plc.Read(300), 1234);
    EXPECT_EQ(values->sent, std::vector<std::vector<std::uint32_t>>{{TagId}});

    // Asynchronous: the completion comes later on the link's thread.
    ASSERT_TRUE(plc.Write(300, 77));
    std::promise<bool> done;
    EXPECT_TRUE(
        client().PriorityReadAsync(1, {value.GetData()}, [&done](bool ok) { done.set_value(ok); }));
    auto outcome = done.get_future();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(outcome.get());
    EXPECT_EQ(value.Get(), 77);
    Tag::PlcAccess::Instance().SwitchValueCommand(&value, false);

    // A communication the daemon does not have.
    EXPECT_FALSE(client().PriorityReadSync(5, {value.GetData()}));
    EXPECT_EQ(webSide->GetBuffer()->Size(), 0u);
}

TEST_F(CommEmulPeerTest, CallbacksGoBackToTheRequestingProcessOnly)
{
    QueueThread gui(queue);
    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    daemon->AddPeer(credentials.id, credentials.secret);
    H2H::ModuleHWS otherLink(daemon->GetPort(), credentials, H2H::LinkSettings{});
    ClientSide other(otherLink.GetRpcClient(), tags);
    otherLink.GetRpcClient()->Start();
    // The other process waits under the very ids this one's read uses.
    int completed = 0;
    other.GetBuffer()->Add([&](bool) { ++completed; });
    other.GetBuffer()->Add([&](bool) { ++completed; });

    EXPECT_TRUE(client().PriorityReadSync(1, {value.GetData()}));
    EXPECT_TRUE(client().Execute(1, C::EnableErrorReporting{}));
    EXPECT_EQ(other.GetBuffer()->Size(), 2u);
    EXPECT_EQ(completed, 0);
}

TEST_F(CommEmulPeerTest, TheCommunicationIsSwitchedOffAndOnFromTheWebSide)
{
    QueueThread gui(queue);
    C::DisableCommunication off;
    ASSERT_TRUE(client().Execute(1, off));
    ASSERT_TRUE(off.result);
    bool switched = false;
    ASSERT_TRUE(off.result->GetFor(20000, switched));
    EXPECT_TRUE(switched);
    // Off: the daemon's communication refuses reads.
    EXPECT_FALSE(client().PriorityReadSync(1, {value.GetData()}));

    C::EnableCommunication on;
    ASSERT_TRUE(client().Execute(1, on));
    switched = false;
    ASSERT_TRUE(on.result->GetFor(20000, switched));
    EXPECT_TRUE(switched);
    EXPECT_TRUE(client().PriorityReadSync(1, {value.GetData()}));

    C::GetCommunicationName name;
    EXPECT_TRUE(client().Execute(1, name));
    EXPECT_EQ(name.name, "PLC_0");
}

TEST_F(CommEmulPeerTest, ADaemonThatGoesEndsAWaitingWriteAtOnce)
{
    // No GUI thread on the daemon: the write is answered but never acknowledged.
    auto write = std::async(std::launch::async,
                            [this] { return client().PriorityWriteSync(1, {value.GetData()}); });
    ASSERT_TRUE(Halyard::Test::WaitFor([this] { return queue.Size() > 0; }, 20s));
    const auto start = std::chrono::steady_clock::now();
    daemonSide.reset();
    daemon.reset();
    ASSERT_EQ(write.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(write.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "ended by the link, not a time-out";
    EXPECT_EQ(webSide->GetBuffer()->Size(), 0u);
    // Later calls fail at once.
    EXPECT_FALSE(client().PriorityReadSync(1, {value.GetData()}));
    EXPECT_FALSE(client().Execute(1, C::EnableErrorReporting{}));
}

} // namespace
} // namespace CommEmulH2H::Rpc
