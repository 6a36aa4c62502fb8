/*
 * Checks what follows when a communication's connected flag flips: a "Communication OK" message
 * after 15 seconds of unbroken connection, and a bit at the control status service that tells
 * whether all are connected. Set changes a flag and drains the task queue, Advance moves the
 * manual clock and pumps the loop so that due timers fire, and the recorder collects the texts.
 * The fixture's tests run twice, and with the parameter true no message may appear at all.
 */
#include <support/FakeCommunication.h>
#include <support/FakeControlStatusService.h>
#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>
#include <support/TestMessageLoop.h>

#include <app/RuntimeImpl.h>
#include <tags/ConnectionStatus.h>
#include <tags/PlcAccess.h>
#include <tags/SystemValues.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tag {
namespace {

using namespace Halyard::Test;

// Two communications; the test thread plays the GUI thread and moves the injected clock.
class ConnectionStatusTest : public ::testing::TestWithParam<bool>
{
protected:
    // The clock guard is initialised before the runtime and the status, so both start out under
    // the manual clock. AddCommunication returns the new count, hence 2 for the second call. Only
    // value 48, the name of index 0, is registered; index 1 stays without a name value, which two
    // tests rely on.
    ConnectionStatusTest()
        : clockGuard(clock), runtime(false, false, GetParam(), nullptr, nullptr, nullptr, false),
          status(&service), name(48, runtime)
    {
        status.SetRuntime(&runtime);
        status.AddCommunication();
        EXPECT_EQ(status.AddCommunication(), 2u);
        name.SetText("PLC_A");
        runtime.AddSystemValue(48, &name);
    }

    // The reaction to a flip is queued, so the queue is drained here; without that no timer would
    // be running when Advance moves the clock.
    void Set(std::uint32_t index, bool connected)
    {
        status.GetStateValue(index).Set(connected);
        Tiller::Utility::TaskQueue::Instance().Run();
    }
    // The clock moves first, because Pump fires what is due at the time it then reads.
    void Advance(int ms)
    {
        clock.AdvanceMs(ms);
        loop.Pump();
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const RaisedMessage& message : messages.All()) {
            texts.push_back(message.text);
        }
        return texts;
    }
    bool AtfTest() const { return GetParam(); }
    // Lets one test body serve both parameters: the given texts normally, an empty list in the
    // AtfTest run.
    std::vector<std::string> Expected(std::vector<std::string> texts) const
    {
        return AtfTest() ? std::vector<std::string>{} : texts;
    }

    // The order of these members matters: they are destroyed in reverse, so the status goes before
    // the loop, the clock and the service it works with.
    ManualClock clock;
    ScopedClock clockGuard;
    TestMessageLoop loop;
    SystemMessageRecorder messages;
    FakeControlStatusService service;
    RuntimeImpl runtime;
    ConnectionStatus status;
    SystemValue::TextValue name;
};

// Connected at 0 ms, lost at 10000, connected again at 14000: the message is due at 29000, not at
// 15000. At 28999 there is still none, and another minute brings no second one.
TEST_P(ConnectionStatusTest, CommunicationOkComesOnce15SecondsAfterTheLastConnect)
{
    Set(0, true);
    Advance(10000);
    Set(0, false);
    Advance(4000);
    Set(0, true);
    Advance(14999);
    EXPECT_TRUE(Messages().empty());
    Advance(1);
    EXPECT_EQ(Messages(), Expected({"PLC_A: Communication OK"}));
    Advance(60000);
    EXPECT_EQ(Messages(), Expected({"PLC_A: Communication OK"}));
}

TEST_P(ConnectionStatusTest, ACommunicationWithoutNameValueStartsTheMessageWithTheColon)
{
    Set(1, true);
    // Setting a flag that is already true is no flip and must not lead to a second message.
    Set(1, true);
    Advance(15000);
    EXPECT_EQ(Messages(), Expected({": Communication OK"}));
}

// Without the project's name value the communication's own name stands in the message.
TEST_P(ConnectionStatusTest, ACommunicationWithoutNameValueIsNamedByTheCommunication)
{
    auto record = std::make_shared<FakeCommunicationRecord>();
    record->Add(1, 1)->name = "Press_Line_2";
    Tag::PlcAccess::Instance().SetCommunicationRecord(record);
    Set(1, true);
    Advance(15000);
    // PlcAccess is shared by the whole process, so the record is taken out again before the
    // fixture ends.
    Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
    EXPECT_EQ(Messages(), Expected({"Press_Line_2: Communication OK"}));
}

// Seven Set calls lead to three service calls. The bit goes to 1 when index 1 joins index 0, to 0
// when index 1 drops, and back to 1 only when both are connected again; the repeated Set of index
// 0 and its own drop and return in between send nothing.
TEST_P(ConnectionStatusTest, TheAllConnectedBitFollowsOnlyFlipsOfTheFlag)
{
    Set(0, true);
    EXPECT_FALSE(status.IsAllConnected());
    Set(1, true);
    Set(0, true);
    EXPECT_TRUE(status.IsAllConnected());
    Set(1, false);
    Set(0, false);
    Set(0, true);
    Set(1, true);
    EXPECT_EQ(service.Calls(),
              (std::vector<std::string>{"word0bit2 1", "word0bit2 0", "word0bit2 1"}));
}

INSTANTIATE_TEST_SUITE_P(TestMode, ConnectionStatusTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AtfTest" : "Normal"; });

TEST(ConnectionStatusLifetimeTest, ADestroyedStatusLeavesNoTimerBehind)
{
    ManualClock clock;
    ScopedClock clockGuard(clock);
    TestMessageLoop loop;
    SystemMessageRecorder messages;
    {
        // The status dies at the end of this block with its timer still pending, while the loop
        // lives on. Moving 20 seconds ahead, past the 15 second delay, would expose a timer left
        // behind.
        ConnectionStatus status(nullptr);
        status.AddCommunication();
        status.GetStateValue(0).Set(true);
        Tiller::Utility::TaskQueue::Instance().Run();
        EXPECT_EQ(loop.ActiveCount(), 1u);
    }
    EXPECT_EQ(loop.ActiveCount(), 0u);
    clock.AdvanceMs(20000);
    loop.Pump();
    EXPECT_TRUE(messages.All().empty());
}

} // namespace
} // namespace Tag
