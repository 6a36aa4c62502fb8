/*
 * Checks when a new alarm record makes the runtime switch to the screen configured for its class.
 * The changer is called with a record, queues the change at the screen host and counts as pending
 * until the host has run it. The fake host holds queued changes back until RunQueued, so the tests
 * can look at the state between request and completion. The last test reaches the changer through
 * a backend's record callback.
 */
#include <alarms/Alarm.h>
#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <alarms/ScreenChanger.h>
#include <alarms/ServiceBackend.h>

#include <app/RuntimeImpl.h>

#include <support/AlarmTags.h>
#include <support/FakeScreenHost.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using ::Alarm::Alarm;
using ::Alarm::ScreenChanger;
using Halyard::Test::AlarmTags;
using Halyard::Test::FakeScreenHost;

constexpr std::uint16_t ErrorScreen = 11;
constexpr std::uint16_t WarningScreen = 12;
constexpr std::uint16_t MessageScreen = 13;
constexpr std::uint16_t Shown = 1;

class ScreenChangerTest : public testing::Test
{
protected:
    ScreenChangerTest()
    {
        // No screen is set for warnings, which is what the "warning without a screen" case relies
        // on.
        m_Runtime.SetErrorAlarmScreen(ErrorScreen);
        m_Runtime.SetMessageAlarmScreen(MessageScreen);
        for (std::uint32_t id = 0; id < 6; ++id) {
            // Ids 0, 1 and 2 get classes 0, 1 and 2, that is error, warning and message.
            m_Tags.Define(id, true, true).alarmCode = static_cast<std::uint8_t>(id % 3);
        }
        m_Host.current = Shown;
    }

    Alarm Came(std::uint32_t id) { return Alarm(m_Tags[id], 100, 2); }

    RuntimeImpl m_Runtime{false, false, false, false};
    AlarmTags m_Tags;
    FakeScreenHost m_Host;
};

TEST_F(ScreenChangerTest, OnlyANewUnconfirmedAlarmWithAScreenQueuesAChange)
{
    struct Case
    {
        const char* name;
        Alarm record;
        std::optional<std::uint16_t> current;
        std::optional<std::uint16_t> queued; // none: nothing queued
    };
    Alarm confirmed = Came(0);
    // Still active but already confirmed: being active alone must not switch the screen.
    confirmed.SetStateFlags(::Alarm::State::Came | ::Alarm::State::ConfirmedActive);
    const Case cases[] = {
        {"error alarm", Came(0), Shown, ErrorScreen},
        {"message alarm", Came(2), Shown, MessageScreen},
        {"warning without a screen", Came(1), Shown, std::nullopt},
        {"gone", Alarm(m_Tags[0], 100, 1), Shown, std::nullopt},
        {"confirmed", confirmed, Shown, std::nullopt},
        {"screen already shown", Came(0), ErrorScreen, std::nullopt},
        {"no screen shown yet", Came(0), std::nullopt, std::nullopt},
        {"system alarm", Alarm::MakeSystemAlarm(0, 5, 100), Shown, ErrorScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new changer for each case, because one left pending by the case before would queue
        // nothing.
        ScreenChanger changer(m_Runtime);
        m_Host.queued.clear();
        m_Host.current = c.current;
        changer(c.record);
        if (c.queued) {
            ASSERT_EQ(m_Host.queued.size(), 1u);
            EXPECT_EQ(m_Host.queued[0].first, *c.queued);
            EXPECT_TRUE(changer.IsPending());
        } else {
            EXPECT_TRUE(m_Host.queued.empty());
            EXPECT_FALSE(changer.IsPending());
        }
    }
    // The last case leaves its change queued; it is dropped here instead of being run.
    m_Host.queued.clear();
}

TEST_F(ScreenChangerTest, WhileAChangeIsQueuedFurtherAlarmsQueueNone)
{
    ScreenChanger changer(m_Runtime);
    // Copies must share the pending state. If each had its own, the copy would queue the message
    // screen while the error screen is still waiting.
    const ScreenChanger copy = changer; // the backend keeps a copy
    changer(Came(0));
    // This alarm's change is dropped, not postponed: after the queue has run, the same alarm has
    // to be passed again before the message screen is queued.
    copy(Came(2));
    ASSERT_EQ(m_Host.queued.size(), 1u);
    EXPECT_EQ(m_Host.queued[0].first, ErrorScreen);
    m_Host.RunQueued();
    EXPECT_FALSE(changer.IsPending());
    copy(Came(2));
    ASSERT_EQ(m_Host.queued.size(), 1u);
    EXPECT_EQ(m_Host.queued[0].first, MessageScreen);
    m_Host.RunQueued();
}

TEST_F(ScreenChangerTest, WithoutARunnerGuiNothingChanges)
{
    ScreenChanger changer(m_Runtime);
    ::Alarm::ScreenHostAbs::Install(nullptr);
    // Without a host there is no queued change that could end the pending state, so the changer
    // must not enter it.
    changer(Came(0));
    EXPECT_FALSE(changer.IsPending());
    ::Alarm::ScreenHostAbs::Install(&m_Host);
}

// The queued change completes after the alarm objects are gone: it must touch nothing.
TEST_F(ScreenChangerTest, AChangeThatCompletesAfterTheBackendIsGoneTouchesNothing)
{
    {
        auto history = std::make_shared<::Alarm::History>(
            std::make_shared<::Alarm::FlashHistoryNull>(), 6, 10);
        auto backend = std::make_shared<::Alarm::ServiceBackend>(
            history, nullptr, m_Tags.Pool(), AlarmTags::FirstId, false, nullptr, nullptr);
        // The temporary changer is gone after this statement and the backend's copy goes at the
        // end of the block. The queued change is then the only thing left, and it still has to
        // bring the host from screen 1 to screen 11.
        backend->SetRecordCallback(ScreenChanger(m_Runtime));
        EXPECT_EQ(backend->AddEntry(Came(0)), ::Alarm::ServiceBackend::Added);
    }
    ASSERT_EQ(m_Host.queued.size(), 1u);
    m_Host.RunQueued();
    EXPECT_EQ(m_Host.current, ErrorScreen);
}

} // namespace
