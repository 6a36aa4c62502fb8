/*
 * Checks which commands the start-up gives to three recording communications and how it sets their
 * CommunicationActive values. A test first changes the configuration or the builder's parameters,
 * because Run reads them, and then compares the recorded commands in order. What happens later is
 * driven by hand: the manual clock and the message loop fire the timers that end an error pause,
 * the stored connection callback plays the driver, and the task queue delivers the notices.
 */
#include "PlcFixture.h"

#include <plc/StartupCommands.h>

#include <tags/InternalValues.h>
#include <tags/NumericValue.h>
#include <tags/ValueManagerImpl.h>

#include <support/FakeConfiguration.h>
#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>
#include <support/TestMessageLoop.h>

#include <services/ShutdownHooks.h>
#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class StartupCommandsTest : public ::testing::Test
{
protected:
    explicit StartupCommandsTest(bool commOff = false) : fixture(3, commOff)
    {
        // The runtime and the test share this object, so a test can still change the settings up
        // to its call of Run.
        configuration = std::make_shared<Halyard::Test::FakeConfiguration>();
        fixture.runtime.SetConfiguration(configuration);
        values.AddBucket(Tag::InternalId::First, 8);
        for (std::uint32_t i = 0; i < 8; ++i) {
            // Value 1 starts false and the others true. With communications 0 and 2 switched off,
            // the first test thus sees all three values change, which a start-up that left them
            // alone would not pass.
            values.SetValue(Tag::InternalId::CommunicationActive + i,
                            Tag::Value::Create<bool>(i != 1));
        }
    }
    // Hooks and queued tasks may still refer to the members, so both are dealt with here, while
    // the members exist.
    ~StartupCommandsTest() override
    {
        Tiller::Utility::ShutdownHooks::Instance().RunAll();
        Tiller::Utility::TaskQueue::Destroy();
    }

    // The startup object is a temporary and gone when this returns. Timers and connection
    // callbacks that it set up have to work without it.
    void Run() { Plc::CommunicationStartup(fixture.Table(), &values).Run(); }

    bool Enabled(std::uint8_t i) const
    {
        return values.Find(Tag::InternalId::CommunicationActive + i)->AsBool();
    }
    Strings Commands(std::uint8_t i) const { return fixture.communications[i]->Commands(); }

    Halyard::Test::ManualClock clock;
    // Declared after the clock it installs, so it is destroyed before that clock.
    Halyard::Test::ScopedClock installed{clock};
    Halyard::Test::TestMessageLoop loop;
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::PlcFixture fixture;
    std::shared_ptr<Halyard::Test::FakeConfiguration> configuration;
    Tag::ValueManagerImpl values;
};

TEST_F(StartupCommandsTest, CommunicationOffBitsTurnThoseCommunicationsOff)
{
    // 0x05 is binary 101: bits 0 and 2, hence communications 0 and 2.
    configuration->communicationOff = 0x05;
    Run();
    EXPECT_FALSE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
    EXPECT_FALSE(Enabled(2));
    EXPECT_EQ(Commands(0), Strings{"disable"});
    EXPECT_EQ(Commands(1), Strings{"enable"});
    EXPECT_EQ(Commands(2), Strings{"disable"});
    EXPECT_TRUE(messages.Texts().empty());
}

class CommOffStartupTest : public StartupCommandsTest
{
protected:
    CommOffStartupTest() : StartupCommandsTest(true) {}
};

TEST_F(CommOffStartupTest, CommOffTurnsEveryCommunicationOff)
{
    // On its own this mask would turn off communication 1 alone; the runtime's commOff has to win
    // for 0 and 2 as well.
    configuration->communicationOff = 0x02;
    Run();
    for (std::uint8_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Enabled(i)) << int(i);
        EXPECT_EQ(Commands(i), Strings{"disable"}) << int(i);
    }
}

TEST_F(StartupCommandsTest, AStartupDelayPausesErrorReportingForItsSeconds)
{
    // Communication 1 keeps its default and serves as the comparison without a pause.
    fixture.builder.parameters[0].StartupDelay = "5";
    fixture.builder.parameters[2].StartupDelay = "5";
    configuration->communicationOff = 0x04;
    Run();
    // The pause applies to a communication that starts off, too.
    EXPECT_EQ(Commands(0), (Strings{"errors off", "enable"}));
    EXPECT_EQ(Commands(1), Strings{"enable"});
    EXPECT_EQ(Commands(2), (Strings{"errors off", "disable"}));
    // Five seconds are 5000 ms: at 4999 the reporting is still off, and one millisecond more turns
    // it on.
    clock.AdvanceMs(4999);
    loop.Pump();
    EXPECT_EQ(Commands(0).size(), 2u);
    clock.AdvanceMs(1);
    loop.Pump();
    EXPECT_EQ(Commands(0), (Strings{"errors off", "enable", "errors on"}));
    EXPECT_EQ(Commands(2), (Strings{"errors off", "disable", "errors on"}));
    // The timer fires once; a repeating one would add a second "errors on" within these ten
    // seconds.
    clock.AdvanceMs(10000);
    loop.Pump();
    EXPECT_EQ(Commands(0).size(), 3u);
}

TEST_F(StartupCommandsTest, AnInvalidStartupDelayIsReportedAndNoPauseTakesPlace)
{
    // No number at all, a negative one, one more than 32 bits hold (4294967295 is the largest),
    // and a number with trailing text.
    for (const char* text : {"abc", "-5", "4294967296", "5s"}) {
        SCOPED_TRACE(text);
        fixture.builder.parameters[1].StartupDelay = text;
        // A recorder for each pass, so that the texts compared below are those of this one value.
        Halyard::Test::SystemMessageRecorder recorder;
        EXPECT_EQ(Plc::CommunicationStartup(fixture.Table(), &values).GetStartupDelay(1), 0u);
        EXPECT_EQ(recorder.Texts(),
                  Strings{std::string("Communication 1: StartupErrorDisableTime is invalid: "
                                      "Conversion error: Conversion of '") +
                          text + "' to numeric type failed"});
    }
    // The parameter still holds "5s" from the last pass. The communication starts without "errors
    // off", so a bad delay does not keep it from being enabled.
    Run();
    EXPECT_EQ(Commands(1), Strings{"enable"});
}

TEST_F(StartupCommandsTest, LongDelaysAreCappedAtWhatTheTimerHolds)
{
    constexpr std::uint32_t Max = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(Plc::CommunicationStartup::DelayMs(5), 5000u);
    // 4294967 s is the last value that fits: 4294967000 ms lies below the maximum of 4294967295,
    // and one second more exceeds it.
    EXPECT_EQ(Plc::CommunicationStartup::DelayMs(4294967), 4294967000u);
    EXPECT_EQ(Plc::CommunicationStartup::DelayMs(4294968), Max);
    EXPECT_EQ(Plc::CommunicationStartup::DelayMs(Max), Max);

    // Without the 64-bit product, 4294968 s would wrap to a pause of 704 ms.
    fixture.builder.parameters[0].StartupDelay = "4294968";
    Run();
    const auto armed = loop.ArmedTimers();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].ms, Max);
}

TEST_F(StartupCommandsTest, WithoutTheSettingNoHandlerIsInstalled)
{
    Run();
    for (std::uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Commands(i), Strings{"enable"});
        EXPECT_FALSE(fixture.communications[i]->ConnectionCallback());
    }
}

TEST_F(StartupCommandsTest, ConnectionFailuresTurnTheCommunicationOffWithOneNotice)
{
    configuration->turnCommOffOnConnectFail = true;
    fixture.communications[0]->name = "Press";
    Run();
    // The callback is installed before the enable, so the first connection attempt is already
    // covered.
    EXPECT_EQ(Commands(0), (Strings{"name", "connection callback", "enable"}));
    const kc::Core::Completion callback = fixture.communications[0]->ConnectionCallback();
    ASSERT_TRUE(callback);

    // The first failure finds the communication enabled and disables it. The second asks again,
    // finds it off and does nothing more, which is why two failures give one notice.
    callback(false);
    callback(false);
    EXPECT_EQ(Commands(0), (Strings{"name", "connection callback", "enable", "is enabled",
                                    "disable", "is enabled"}));
    EXPECT_FALSE(Enabled(0));
    // The notice comes from the GUI thread's queue.
    EXPECT_TRUE(messages.Texts().empty());
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(messages.Texts(),
              Strings{"Communication 'Press' will be turned off because the connection could "
                      "not be established. No errors will be reported until a connection could "
                      "be established"});

    // A later success reverses the switch-off: both the value and the communication go on again.
    callback(true);
    EXPECT_TRUE(Enabled(0));
    EXPECT_EQ(Commands(0).back(), "enable");
    // On again, the next failure is announced again.
    callback(false);
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(StartupCommandsTest, AfterTheCommunicationIsClosedTheHandlerOnlySetsTheValue)
{
    configuration->turnCommOffOnConnectFail = true;
    Run();
    const kc::Core::Completion callback = fixture.communications[2]->ConnectionCallback();
    ASSERT_TRUE(callback);
    std::weak_ptr<Halyard::Test::RecordingCommunication> closed = fixture.communications[2];
    // The set and the fixture each hold a reference. With both dropped, the expired weak pointer
    // proves that the stored callback does not keep the communication alive.
    fixture.set.SetCommunication(2, -1, kc::CommunicationProxy());
    fixture.communications[2].reset();
    ASSERT_TRUE(closed.expired());

    callback(false);
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(Enabled(2));
    // Set to false by hand, as the value was still true and the effect of the success would not
    // show.
    values.Find(Tag::InternalId::CommunicationActive + 2)->Set(false);
    callback(true);
    EXPECT_TRUE(Enabled(2));
}

} // namespace
