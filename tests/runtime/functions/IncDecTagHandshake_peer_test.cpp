// The PLC steps a tag through the function-execute handshake: DRV.Modbus on the libmodbus test
// server, the test playing the PLC by writing the control registers and the tag's register.
#include <support/ModbusPeer.h>
#include <support/PlcAccessPeerLink.h>

#include <drivers/modbus/plugin/ServerProcess.h>

#include <plc/ControlStatusServices.h>
#include <plc/HandshakeServices.h>
#include <sf/IncDecTag.h>
#include <sf/SpecialFunctions.h>

#include <support/FakeTouchManager.h>
#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/ValueManager.h>

#include <services/TaskQueue.h>

#include <core/command/Commands.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

constexpr unsigned StatusWords = 7;
constexpr unsigned ControlWords = 6;
constexpr std::uint16_t StatusRegister = 400;
constexpr std::uint16_t ControlRegister = 500;
constexpr std::uint16_t TagRegister = 600;
constexpr std::uint32_t TagId = 77;
constexpr std::uint16_t StepUp = 1683;

class IncDecTagHandshakePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        Tag::ValueManager::Instance()->AddBucket(TagId, 1);
        Tag::ValueManager::Instance()->SetValue(TagId, Tag::Value::Create<std::uint16_t>(0));
        tag = static_cast<Tag::NumericValue<std::uint16_t>*>(
            Tag::ValueManager::Instance()->Find(TagId));
        tag->SetMaximum(100);
    }
    void TearDown() override
    {
        if (service) {
            service->ReleaseCommunications();
        }
        Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
        if (m_Number >= 0) {
            kc::Manager::Instance().CloseCommunication(m_Number);
        }
        kc::Manager::Destroy();
        service.reset();
        Tag::ValueManager::Release();
    }

    // A registry that allows 1683 to the callers of the mask, and the handshakes that use it.
    void Start(std::uint8_t mask)
    {
        SF::detail::Permissions table;
        table.Insert(StepUp, mask);
        functions = std::make_shared<SF::SpecialFunctions>(&table, &queue);
        functions->Add(StepUp, SF::IncDecTag{&formats});
        service = std::make_unique<Tag::CS::ServiceHalyard>(
            [this] { return &touch; }, &queue,
            std::make_shared<Tag::CS::detail::ProcessHandshakeServices>(nullptr, functions,
                                                                        &queue));
    }

    // With viaPlcAccess the tag is the project's tag of communication 0, as a loaded project's.
    void Connect(int port, bool viaPlcAccess = false)
    {
        m_Number = kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        if (viaPlcAccess) {
            auto record = std::make_shared<Halyard::Test::ManagerNumbers>();
            record->numbers[0] = m_Number;
            Tag::PlcAccess::Instance().SetCommunicationRecord(record);
            Tag::PlcAccess::Instance().SetNumberOfCommunications(1);
            tag->SetCommunicationMask(0x01);
        }
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(m_Number);
        service->AddWordAreas(0, StatusWords, ControlWords, proxy);
        kc::Core::DataList cyclic;
        for (unsigned i = 0; i < StatusWords; ++i) {
            ASSERT_TRUE(proxy.RegisterTag(
                Halyard::Test::HoldingRegister(static_cast<std::uint16_t>(StatusRegister + i),
                                               service->GetStatus(0).GetWord(i).GetData(), 1 | 2)));
        }
        for (unsigned i = 0; i < ControlWords; ++i) {
            cyclic.push_back(service->GetControl(0).GetWord(i).GetData());
            ASSERT_TRUE(proxy.RegisterTag(Halyard::Test::HoldingRegister(
                static_cast<std::uint16_t>(ControlRegister + i), cyclic.back(), 1 | 4)));
        }
        cyclic.push_back(tag->GetData());
        ASSERT_TRUE(proxy.RegisterTag(
            Halyard::Test::HoldingRegister(TagRegister, tag->GetData(), 1 | 2 | 4)));
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        std::atomic<bool> subscribed{false};
        proxy.Subscribe(cyclic, {}, [&](bool ok) { subscribed = ok; });
        ASSERT_TRUE(RunQueue([&] { return subscribed.load(); }));
    }
    // Ends the cyclic read of the stepped tag once its first value is in: a read finishing while
    // the step's write waits would put the old value back before the write sends it.
    void StopPollingTheTag()
    {
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(m_Number);
        std::atomic<bool> done{false};
        proxy.Subscribe({}, {tag->GetData()}, [&](bool ok) { done = ok; });
        ASSERT_TRUE(RunQueue([&] { return done.load(); }));
    }
    // The test thread is the GUI thread: it runs the queue until the condition holds.
    template <typename Condition> bool RunQueue(Condition condition)
    {
        return Halyard::Test::WaitFor([&] {
            queue.Run();
            return condition();
        });
    }

    // Runs 1683 on the tag by handshake and waits until the handshake is over.
    void RequestStep(ServerClient& plc)
    {
        ASSERT_NO_FATAL_FAILURE(Request(plc));
        ASSERT_TRUE(RunQueue([&] { return (Status(plc, 2) & 0x8000) == 0; }));
        EXPECT_EQ(Status(plc, 3), 0);
    }
    int Status(ServerClient& plc, int word) { return plc.Read(StatusRegister + word); }
    // Sets the request with its parameters, waits for the acknowledge and withdraws it.
    void Request(ServerClient& plc)
    {
        const auto status = [&](int word) { return Status(plc, word); };
        ASSERT_TRUE(plc.Write(ControlRegister + 3, StepUp));
        ASSERT_TRUE(plc.Write(ControlRegister + 4, TagId));
        ASSERT_TRUE(plc.Write(ControlRegister + 5, SF::IncDecTag::NoFormat));
        // The communication reads the control words one by one: the request bit goes out only
        // once the runtime holds the parameters, as a PLC sets it a cycle after them.
        Tag::CS::detail::WordArea& control = service->GetControl(0);
        ASSERT_TRUE(RunQueue([&] {
            return control.GetWord(3).AsUInt16() == StepUp &&
                   control.GetWord(4).AsUInt16() == TagId &&
                   control.GetWord(5).AsUInt16() == SF::IncDecTag::NoFormat;
        }));
        ASSERT_TRUE(plc.Write(ControlRegister + 2, 0x8000));
        ASSERT_TRUE(RunQueue([&] { return (status(2) & 0x8000) != 0 && status(3) == StepUp; }));
        ASSERT_TRUE(plc.Write(ControlRegister + 2, 0));
        ASSERT_TRUE(RunQueue([&] { return control.GetWord(2).AsUInt16() == 0; }))
            << "the panel never saw the request withdrawn";
    }

    Halyard::Test::SystemMessageRecorder messages;
    Tiller::Utility::TaskQueue queue;
    Halyard::Test::FakeTouchManager touch;
    Tag::FormatTable formats;
    Tag::NumericValue<std::uint16_t>* tag = nullptr;
    std::shared_ptr<SF::SpecialFunctions> functions;
    std::unique_ptr<Tag::CS::ServiceHalyard> service;

private:
    int m_Number = -1;
};

struct PeerCase
{
    std::uint8_t mask;
    std::uint16_t after;
    std::size_t failures;
};

class IncDecTagHandshakeCases : public IncDecTagHandshakePeerTest,
                                public ::testing::WithParamInterface<PeerCase>
{
};

TEST_P(IncDecTagHandshakeCases, ThePlcStepsTheTagOfARegisterWhenItMay)
{
    const PeerCase c = GetParam();
    Start(c.mask);
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    for (unsigned i = 0; i < ControlWords; ++i) {
        ASSERT_TRUE(plc.Write(ControlRegister + i, 0));
    }
    ASSERT_TRUE(plc.Write(TagRegister, 41));
    Connect(server.Port());
    ASSERT_TRUE(RunQueue([&] { return tag->AsUInt16() == 41; }));
    ASSERT_NO_FATAL_FAILURE(StopPollingTheTag());

    RequestStep(plc);
    EXPECT_EQ(c.after, tag->AsUInt16());
    ASSERT_TRUE(RunQueue([&] { return plc.Read(TagRegister) == c.after; }))
        << "the register holds " << plc.Read(TagRegister);
    EXPECT_EQ(c.failures, messages.All().size());
}

// A PLC that refuses the stepped tag's register: the function did not do what the PLC asked, so
// the acknowledge stays set after the PLC withdraws its request, with the function's number in
// status word 3, as for a recipe that cannot be loaded; only a new request runs it again. The
// same register accepted: the acknowledge goes once the PLC holds the new value.
TEST_F(IncDecTagHandshakePeerTest, AWriteThePlcRefusesLeavesTheAcknowledgeSet)
{
    Start(0x08);
    ServerProcess server({"--port", "0", "--refuse-write", std::to_string(TagRegister)});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    for (unsigned i = 0; i < ControlWords; ++i) {
        ASSERT_TRUE(plc.Write(ControlRegister + i, 0));
    }
    // The register and the tag both start at 0: the first read changes nothing.
    ASSERT_NO_FATAL_FAILURE(Connect(server.Port(), true));
    ASSERT_NO_FATAL_FAILURE(StopPollingTheTag());

    ASSERT_NO_FATAL_FAILURE(Request(plc));
    const auto acknowledged = [&] { return (Status(plc, 2) & 0x8000) != 0; };
    ASSERT_TRUE(RunQueue([&] { return !messages.All().empty() || !acknowledged(); }));
    ASSERT_TRUE(acknowledged()) << "the refused step was acknowledged as done";
    EXPECT_NE(messages.All().front().text.find("function 1683 could not write tag 77"),
              std::string::npos)
        << messages.All().front().text;
    // Long enough for a late completion to have cleared the acknowledge.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        queue.Run();
    }
    EXPECT_TRUE(acknowledged()) << "the refused step was acknowledged as done";
    EXPECT_EQ(Status(plc, 3), StepUp);
    EXPECT_EQ(plc.Read(TagRegister), 0);
}

TEST_F(IncDecTagHandshakePeerTest, TheAcknowledgeGoesOnceThePlcHoldsTheStep)
{
    Start(0x08);
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    for (unsigned i = 0; i < ControlWords; ++i) {
        ASSERT_TRUE(plc.Write(ControlRegister + i, 0));
    }
    ASSERT_TRUE(plc.Write(TagRegister, 41));
    ASSERT_NO_FATAL_FAILURE(Connect(server.Port(), true));
    ASSERT_TRUE(RunQueue([&] { return tag->AsUInt16() == 41; }));
    ASSERT_NO_FATAL_FAILURE(StopPollingTheTag());

    ASSERT_NO_FATAL_FAILURE(RequestStep(plc));
    EXPECT_EQ(plc.Read(TagRegister), 42);
    EXPECT_EQ(tag->AsUInt16(), 42);
    EXPECT_TRUE(messages.All().empty());
}

INSTANTIATE_TEST_SUITE_P(Masks, IncDecTagHandshakeCases,
                         ::testing::Values(PeerCase{0x08, 42, 0}, // permitted for the PLC
                                           PeerCase{0x01, 41, 1}  // the screen's only: refused
                                           ));

} // namespace
