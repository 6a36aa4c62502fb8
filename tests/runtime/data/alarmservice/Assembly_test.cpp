#include "AlarmServiceFixture.h"

#include <alarms/AlarmExceptions.h>
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <util/RuntimeExceptions.h>

#include <fstream>

namespace AlarmServiceTest {
namespace {

using Strings = std::vector<std::string>;

class AssemblyTest : public AlarmServiceFixture
{
};

TEST_F(AssemblyTest, ThePlainRuntimeKeepsItsHistoryInTheRegionsAcrossStarts)
{
    MakeService();
    Set(1, true);
    Set(3, true);
    Set(3, false);
    MakeService();
    EXPECT_EQ(Records(), (Strings{"1:1", "3:1", "3:0"}));
}

// As after a restart: the pending alarm's came state returns from the ring into its tag, and
// that restored state is no new transition.
TEST_F(AssemblyTest, ARestartRestoresThePendingAlarmWithoutANewRecord)
{
    MakeService();
    Set(1, true);
    Set(3, true);
    Set(3, false);
    m_Runtime.SetAlarmSink(nullptr);
    m_Tags[1]->RestoreState(false);
    MakeService();
    RunQueue();
    EXPECT_TRUE(m_Tags[1]->Get());
    EXPECT_FALSE(m_Tags[3]->Get());
    EXPECT_EQ(Records(), (Strings{"1:1", "3:1", "3:0"}));
    Set(1, false);
    EXPECT_EQ(Records(), (Strings{"1:1", "3:1", "3:0", "1:0"}));
}

TEST_F(AssemblyTest, EraseAtStartEmptiesTheHistoryAtEachStart)
{
    m_Runtime.SetEraseAlarmHistoryAtStart(true);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MakeService();
        EXPECT_TRUE(Records().empty());
        Set(1, start == 0);
        Set(3, true);
        Set(3, false);
        EXPECT_FALSE(Records().empty());
    }
}

TEST_F(AssemblyTest, NoHistoryMemoryIsPostedWithTheAbortActionAndEndsTheStart)
{
    // Files where the two kinds' region folders were: no region can be made.
    ASSERT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.File("blocked")), Hwapi::Success);
    for (const char* kind : {"Flash", "Nvram"}) {
        std::filesystem::remove_all(m_Dir.File("blocked/") + kind);
        std::ofstream(m_Dir.File("blocked/") + kind) << "x";
    }
    ::Alarm::FactoryHalyard factory;
    EXPECT_EQ(factory.Create(m_Runtime), nullptr);
    EXPECT_EQ(m_Aborts, 1);
    bool posted = false;
    for (const auto& message : m_Messages.All()) {
        if (message.text.find("NO HISTORY MEMORY FOUND") != std::string::npos) {
            posted = message.action == SystemMessage::Action::Abort;
        }
    }
    EXPECT_TRUE(posted);
    EXPECT_THROW(::Alarm::SetUpAlarmSink(m_Runtime, factory), ShutDownError);
    EXPECT_EQ(m_Runtime.GetAlarmSink(), nullptr);
}

TEST_F(AssemblyTest, AProjectWithoutAlarmsGetsAWorkingService)
{
    RuntimeImpl bare(false, false, false, false);
    ::Alarm::FactoryHalyard factory;
    ::Alarm::SetUpAlarmSink(bare, factory);
    ::Alarm::ServiceAbs& service = *bare.GetAlarmSink();
    m_Tags[1]->Set(true);
    RunQueue();
    EXPECT_EQ(service.GetCount(), 0u);
    service.ConfirmAll(true);
    EXPECT_TRUE(service.LoadHistory(true));
    bare.SetAlarmSink(nullptr);
}

} // namespace
} // namespace AlarmServiceTest
