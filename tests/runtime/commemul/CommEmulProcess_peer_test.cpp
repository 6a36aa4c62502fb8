// The emulation between processes: the daemon side in h2h_peer with DRV.Modbus to the libmodbus
// test server, the web side here, its communication made by the real CommEmulH2HDriver.so through
// KC.Manager. The read's values travel through the tag exchange, not tested here.
#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/FakeCommEmul.h>
#include <support/PipedChild.h>
#include <support/WaitFor.h>

#include <commemul/RequestClient.h>
#include <core/command/Commands.h>
#include <h2h/Hello.h>
#include <h2h/Module.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>

namespace CommEmulH2H::Rpc {
namespace {

namespace C = kc::Core::Command;
using namespace std::chrono_literals;
using Halyard::Test::PipedChild;
using Halyard::Test::ServerProcess;

class CommEmulProcessTest : public ::testing::Test
{
protected:
    CommEmulProcessTest()
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        tags->Add(&value, 70);
    }
    ~CommEmulProcessTest() override
    {
        communication = {};
        kc::Manager::Destroy();
        side.reset();
        web.reset();
    }

    // The daemon in h2h_peer over a Modbus server started with the arguments, and this process's
    // emulated communication 0 on it.
    void Start(std::vector<std::string> modbusArguments)
    {
        modbusArguments.insert(modbusArguments.begin(), {"--port", "0"});
        modbus = std::make_unique<ServerProcess>(modbusArguments);
        ASSERT_TRUE(modbus->IsReady()) << "the libmodbus test server did not start";
        daemon =
            std::make_unique<PipedChild>(H2H_PEER_PATH, std::vector<std::string>{"server", "0"});
        const auto ready = daemon->WaitFor("ready ");
        ASSERT_TRUE(ready);
        const auto port = static_cast<std::uint16_t>(std::stoi(ready->substr(6)));
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon->Send("peer " + H2H::Hello::IdText(credentials.id) + " " +
                     H2H::Hello::SecretText(credentials.secret));
        ASSERT_TRUE(daemon->WaitFor("peer added"));
        daemon->Send("emul-daemon " + std::to_string(modbus->Port()));
        ASSERT_EQ(daemon->WaitFor("emul-daemon "), "emul-daemon 1");
        daemon->Send("start");
        ASSERT_TRUE(daemon->WaitFor("started"));

        web = std::make_unique<H2H::ModuleHWS>(port, credentials, H2H::LinkSettings{});
        web->SetRpcResponseTimeout(5000);
        side = std::make_unique<ClientSide>(web->GetRpcClient(), tags);
        side->GetRequestClient()->SetOutcomeTimeout(60000);
        web->GetRpcClient()->Start();

        kc::Core::ConnectionProperties bag;
        bag.Set("LibraryPath", std::string("CommEmulH2HDriver.dll"));
        bag.Set("CommunicationID", 0x0E0403u);
        bag.Set("Io", std::shared_ptr<IOAbs>(side->GetRequestClient()));
        ASSERT_EQ(kc::Manager::Instance().CreateCommunication(bag), 0);
        communication = kc::Manager::Instance().GetCommunication(0);
    }

    DataModel::Data<std::uint16_t> value;
    std::shared_ptr<Halyard::Test::FakeTagIds> tags = std::make_shared<Halyard::Test::FakeTagIds>();
    std::unique_ptr<ServerProcess> modbus;
    std::unique_ptr<PipedChild> daemon;
    std::unique_ptr<H2H::ModuleHWS> web;
    std::unique_ptr<ClientSide> side;
    kc::CommunicationProxy communication;
};

TEST_F(CommEmulProcessTest, ReadsAndSwitchesOfTheEmulatedCommunicationRunOnTheDaemons)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_TRUE(communication.PriorityReadSync({&value}));

    C::DisableCommunication off;
    ASSERT_TRUE(communication.Execute(off));
    bool switched = false;
    ASSERT_TRUE(off.result && off.result->GetFor(20000, switched));
    EXPECT_TRUE(switched);
    EXPECT_FALSE(communication.PriorityReadSync({&value})) << "the daemon's communication is off";
    C::EnableCommunication on;
    ASSERT_TRUE(communication.Execute(on));
    ASSERT_TRUE(on.result && on.result->GetFor(20000, switched));
    EXPECT_TRUE(communication.PriorityReadSync({&value}));

    // Refused kinds throw and send nothing; the daemon still serves.
    EXPECT_THROW(communication.Execute(C::ResumeCommunication{}), ResumeThreadNotSupported);
    std::promise<bool> done;
    EXPECT_TRUE(communication.PriorityReadAsync({&value}, [&](bool ok) { done.set_value(ok); }));
    auto outcome = done.get_future();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(outcome.get());
    EXPECT_EQ(side->GetBuffer()->Size(), 0u);
}

TEST_F(CommEmulProcessTest, ADaemonKilledDuringAReadFailsItAtOnce)
{
    // Each Modbus answer takes 5 s: the read is under way on the daemon when it dies.
    ASSERT_NO_FATAL_FAILURE(Start({"--delay", "5000"}));
    auto read =
        std::async(std::launch::async, [this] { return communication.PriorityReadSync({&value}); });
    // Acknowledged: only the read's completion still waits.
    ASSERT_TRUE(Halyard::Test::WaitFor([this] { return side->GetBuffer()->Size() == 1; }, 20s));
    const auto start = std::chrono::steady_clock::now();
    daemon.reset();
    ASSERT_EQ(read.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(read.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(side->GetBuffer()->Size(), 0u);
    EXPECT_FALSE(communication.PriorityReadSync({&value}));
}

} // namespace
} // namespace CommEmulH2H::Rpc
