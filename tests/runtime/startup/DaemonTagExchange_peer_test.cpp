// A web daemon's project load against the libmodbus test server: the shared tags of a prjgen
// project are served to a web-server side on loopback, their changes published, and an assign
// from that side written to the server's register.
#include "ProjectPeerFixture.h"

#include <startup/DeserializationFactory.h>
#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <drivers/modbus/plugin/ServerProcess.h>
#include <h2h/Module.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/ModbusPeer.h>
#include <support/ReadProject.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ServerProcess;
using Bytes = std::vector<std::uint8_t>;

// Tag 0: shared (definition flag bit 2), read at start-up from holding register 30 and written by
// the panel (row flag bits 0 and 5); tag 1: the same without the definition flag, register 40.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "12", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "flags": "8", "word8": "1", "word12": "4294967295"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [
      {"words": ["0", "255", "1", "30"]},
      {"words": ["0", "255", "1", "40"]}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "33", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "33", "addresses": ["1"]}
    ]
  }
})";

class Inbox final : public H2H::ServiceHandlerAbs
{
public:
    void Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Got.emplace_back(payload, payload + length);
    }
    std::vector<Bytes> Got()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Got;
    }

private:
    std::mutex m_Lock;
    std::vector<Bytes> m_Got;
};

// The web daemon as the start-up makes it, without the runtime window.
struct DaemonRuntime
{
    DaemonRuntime()
    {
        factory->GetCoreModule();
        link = factory->GetH2HModule(0);
        tags = factory->GetTagModule();
        runtime = std::make_unique<RuntimeImpl>(false, false, false, factory,
                                                tags->GetControlStatusService(),
                                                tags->GetConnectionStatus(), false);
        factory->AttachRuntime(runtime.get());
        services = std::make_unique<Startup::LoadServices>(
            factory, factory->CreateDeserializationFactory(), factory->CreateTagFactory());
    }
    ~DaemonRuntime()
    {
        factory->AttachRuntime(nullptr);
        services->StopStartupRead();
        runtime.reset();
        services.reset();
    }
    DaemonRuntime(const DaemonRuntime&) = delete;
    DaemonRuntime& operator=(const DaemonRuntime&) = delete;

    std::shared_ptr<Factory::Base> factory = Factory::Create(Factory::WebDaemon);
    std::shared_ptr<H2H::ModuleAbs> link;
    std::shared_ptr<Tag::ModuleAbs> tags;
    std::unique_ptr<RuntimeImpl> runtime;
    std::unique_ptr<Startup::LoadServices> services;
};

class DaemonTagExchangePeerTest : public Halyard::Test::ProjectPeerTest
{
protected:
    static Tag::Value* TagAt(std::uint32_t id) { return Tag::ValueManager::Instance()->Find(id); }

    // A request of service 2 from the web-server side: the reply's payload.
    static std::optional<Bytes> Call(H2H::ModuleHWS& peer, const Bytes& payload)
    {
        Bytes reply;
        const int result = peer.GetRpcClient()->Call(
            H2H::ServiceId::TagExchange, payload.size(),
            [&](H2H::detail::WriteStream& stream) {
                H2H::detail::MarshallWriteBytes(stream, payload.data(),
                                                payload.data() + payload.size());
            },
            [&](H2H::detail::ReadStream& stream) {
                reply.assign(stream.position, stream.position + stream.left);
            });
        if (result != H2H::RpcClient::Sent) {
            return std::nullopt;
        }
        return reply;
    }
};

TEST_F(DaemonTagExchangePeerTest, TheLoadedDaemonServesPublishesAndWritesItsSharedTags)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Halyard::Test::ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_TRUE(plc.Write(30, 0x1234) && plc.Write(40, 7));
    PrjTools::Description description = Halyard::Test::ParseOrFail(Description);
    description.texts["project"] = {{5, "C:\\data"}, {10, "Shared"}, {11, "Local"}};
    ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
    Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", server.Port());

    DaemonRuntime daemon;
    ASSERT_TRUE(Halyard::Test::ReadProject(ProjectDir(), *daemon.runtime, *daemon.services))
        << ::testing::PrintToString(m_Messages.Texts());
    ASSERT_TRUE(RunQueueUntil([] { return TagAt(0)->AsUInt16() == 0x1234; }));

    // The load started the link: a web-server side gets in and is served.
    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    daemon.link->AddPeer(credentials.id, credentials.secret);
    H2H::ModuleHWS peer(daemon.link->GetPort(), credentials, H2H::LinkSettings{});
    auto inbox = std::make_shared<Inbox>();
    peer.GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::TagExchange, inbox);
    peer.GetRpcClient()->Start();
    EXPECT_EQ(Call(peer, {1, 1, 0, 0, 0, 0, 0}), (Bytes{1, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0x34, 0x12}));

    // A change of the shared tag in the daemon is published; the local tag's never.
    TagAt(1)->Set(std::uint16_t{8});
    TagAt(0)->Set(std::uint16_t{0x4321});
    const Bytes changed{0, 1, 0, 0, 0, 0, 0, 2, 0, 0x21, 0x43};
    ASSERT_TRUE(
        RunQueueUntil([&] { return !inbox->Got().empty() && inbox->Got().back() == changed; }));
    for (const Bytes& got : inbox->Got()) {
        EXPECT_EQ(got[3], 0) << "tag 1 published";
    }

    // An assign from the web-server side goes to the register: request 4 is answered 1 at once,
    // the write runs on the daemon's GUI thread (this one), its result goes out as function 5.
    EXPECT_EQ(Call(peer, {4, 0, 0, 0, 0, 3, 0, '5', '5', '5'}), (Bytes{1}));
    EXPECT_EQ(Call(peer, {4, 1, 0, 0, 0, 1, 0, '9'}), (Bytes{0})) << "a local tag";
    ASSERT_TRUE(RunQueueUntil([&] { return plc.Read(30) == 555; }))
        << ::testing::PrintToString(inbox->Got()) << ::testing::PrintToString(m_Messages.Texts());
    EXPECT_EQ(TagAt(1)->AsUInt16(), 8);
    // Function 5 with result 1 and no record (this process has no log server).
    ASSERT_TRUE(RunQueueUntil([&] {
        for (const Bytes& got : inbox->Got()) {
            if (got == Bytes{5, 1, 0, 0, 0, 0}) {
                return true;
            }
        }
        return false;
    }));
}

} // namespace
