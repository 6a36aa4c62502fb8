// The control/status handshakes through real words: DRV.Modbus on the libmodbus test server, the
// test playing the PLC by writing the server's control registers and reading its status
// registers.
#include <support/ModbusPeer.h>

#include <drivers/modbus/plugin/ServerProcess.h>

#include <plc/ControlStatusServices.h>

#include <support/FakeHandshakeServices.h>
#include <support/FakeTouchManager.h>

#include <services/TaskQueue.h>

#include <core/command/Commands.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

constexpr unsigned StatusWords = 7;
constexpr unsigned ControlWords = 6;
constexpr std::uint16_t StatusRegister = 400;
constexpr std::uint16_t ControlRegister = 500;

class HandshakePeerTest : public ::testing::Test
{
protected:
    // Initialisation follows the declaration order at the end of the class, so queue and touch are
    // already built when services and service take hold of them.
    HandshakePeerTest()
        : services(std::make_shared<Halyard::Test::FakeHandshakeServices>(queue)),
          service([this] { return &touch; }, &queue, services)
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
    }
    ~HandshakePeerTest() override
    {
        // The service lets go of its communications first, then the communication is closed, and
        // the manager singleton goes last. The next test therefore starts with a fresh manager.
        service.ReleaseCommunications();
        // -1 means Connect never stored a number, for example because the server did not start, so
        // there is nothing to close.
        if (m_Number >= 0) {
            kc::Manager::Instance().CloseCommunication(m_Number);
        }
        kc::Manager::Destroy();
    }

    // The words of communication 0 on the server: status words written, control words read
    // cyclically.
    void Connect(int port)
    {
        m_Number = kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(m_Number);
        // The word areas have to exist before the loops below, because GetStatus(0) and
        // GetControl(0) supply the tag data that is registered.
        service.AddWordAreas(0, StatusWords, ControlWords, proxy);
        kc::Core::DataList control;
        // Word i sits at register 400 + i, so the seven status words occupy 400 to 406. The
        // control loop does the same from 500 to 505.
        for (unsigned i = 0; i < StatusWords; ++i) {
            ASSERT_TRUE(proxy.RegisterTag(
                Halyard::Test::HoldingRegister(static_cast<std::uint16_t>(StatusRegister + i),
                                               service.GetStatus(0).GetWord(i).GetData(), 1 | 2)));
        }
        for (unsigned i = 0; i < ControlWords; ++i) {
            control.push_back(service.GetControl(0).GetWord(i).GetData());
            ASSERT_TRUE(proxy.RegisterTag(Halyard::Test::HoldingRegister(
                static_cast<std::uint16_t>(ControlRegister + i), control.back(), 1 | 4)));
        }
        // Registration is closed before the communication is enabled, and the subscription comes
        // last because it names tags that were registered above.
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        // Atomic, so the callback may set it from a different thread than the one polling in
        // RunQueue.
        std::atomic<bool> subscribed{false};
        proxy.Subscribe(control, {}, [&](bool ok) { subscribed = ok; });
        ASSERT_TRUE(RunQueue([&] { return subscribed.load(); }));
    }
    // The test thread is the GUI thread: it runs the queue until the condition holds.
    template <typename Condition> bool RunQueue(Condition condition)
    {
        // A steady clock keeps the 20 second limit independent of changes to the system time. On
        // expiry the false result fails the caller's ASSERT_TRUE instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the queue runs, so one that already holds costs no wait.
        // It is evaluated again on each pass, about 2 ms apart, and may itself do a Modbus read.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    Tiller::Utility::TaskQueue queue;
    Halyard::Test::FakeTouchManager touch;
    std::shared_ptr<Halyard::Test::FakeHandshakeServices> services;
    Tag::CS::ServiceHalyard service;

private:
    int m_Number = -1;
};

TEST_F(HandshakePeerTest, ScreenChangeAndFunctionExecutionFollowThePlcsRequests)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    // Cleared control words mean no request bit is set at the start, so the first request written
    // later is a real rising edge.
    for (unsigned i = 0; i < ControlWords; ++i) {
        ASSERT_TRUE(plc.Write(ControlRegister + i, 0));
    }
    Connect(server.Port());
    // Reads the server's register, not the service's memory, so a status check passes only once
    // the word has crossed the connection.
    const auto status = [&](int word) { return plc.Read(StatusRegister + word); };

    // Screen change to 5: acknowledge, the change, the withdrawal, the acknowledge cleared.
    ASSERT_TRUE(plc.Write(ControlRegister + 1, 5));
    // The screen number went into word 1 first, because the request bit starts the action and the
    // number must be there by then.
    ASSERT_TRUE(plc.Write(ControlRegister + 0, 0x1000));
    ASSERT_TRUE(RunQueue([&] { return !services->screens.empty(); }));
    EXPECT_EQ(services->screens[0], 5);
    ASSERT_TRUE(RunQueue([&] { return (status(0) & 0x1000) != 0; }));
    // Completing before the withdrawal takes the handshake to Done, where the acknowledge stays
    // set until the request bit falls.
    services->screenCompletions[0]();
    ASSERT_TRUE(plc.Write(ControlRegister + 0, 0));
    ASSERT_TRUE(RunQueue([&] { return (status(0) & 0x1000) == 0; }));

    // Function 42 with parameters 1 and 2 and the value bit.
    ASSERT_TRUE(plc.Write(ControlRegister + 3, 42));
    ASSERT_TRUE(plc.Write(ControlRegister + 4, 1));
    ASSERT_TRUE(plc.Write(ControlRegister + 5, 2));
    // 0xC000 is bit 15, the request, plus bit 14, the value bit that arrives as call.value 1. It
    // is written after words 3 to 5 because it triggers the call.
    ASSERT_TRUE(plc.Write(ControlRegister + 2, 0xC000));
    ASSERT_TRUE(RunQueue([&] { return !services->functions.calls.empty(); }));
    const auto call = services->functions.calls[0];
    EXPECT_EQ(call.number, 42);
    EXPECT_EQ(call.first, 1);
    EXPECT_EQ(call.second, 2);
    EXPECT_EQ(call.value, 1);
    EXPECT_EQ(call.caller, 8);
    // The acknowledgement and the echoed words are separate writes: wait for the last of them.
    ASSERT_TRUE(RunQueue([&] {
        return (status(2) & 0x8000) != 0 && status(3) == 42 && status(4) == 1 && status(5) == 2;
    }));
    EXPECT_EQ(status(4), 1);
    EXPECT_EQ(status(5), 2);
    call.completion();
    ASSERT_TRUE(plc.Write(ControlRegister + 2, 0));
    ASSERT_TRUE(RunQueue([&] { return (status(2) & 0x8000) == 0; }));
    EXPECT_EQ(status(3), 0);
    EXPECT_EQ(status(4), 0);
    EXPECT_EQ(status(5), 0);
    // The reset clears bit 15 and zeroes words 3 to 5, but the mirrored bit 14 keeps its value.
    EXPECT_EQ(status(2) & 0x4000, 0x4000);
    EXPECT_EQ(services->functions.calls.size(), 1u) << "nothing executed twice";
}

} // namespace
