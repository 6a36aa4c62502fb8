#include "AlarmServiceFixture.h"

#include <alarms/AlarmExceptions.h>
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <services/RuntimeExceptions.h>

#include <support/FakeScreenHost.h>

#include <filesystem>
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

// Each common part, seen through the service the factory hands out: the history memory in
// region files, the texts of the runtime's table, the history of the setting's capacity that is
// loaded before anything watches the alarm tags, the screen changer as the backend's record
// callback, and the plain runtime's service.
TEST_F(AssemblyTest, TheFactoryAssemblesEveryCommonPart)
{
    constexpr std::uint16_t ErrorScreen = 21;
    m_Runtime.SetErrorAlarmScreen(ErrorScreen);
    m_Runtime.SetAlarmServiceSetting(3);
    Halyard::Test::FakeScreenHost host;
    host.current = 1;

    MakeService();
    Set(1, true);
    m_Runtime.SetAlarmSink(nullptr);
    m_Tags[1]->RestoreState(false);

    ::Alarm::ServiceAbs& service = MakeService();
    EXPECT_NE(dynamic_cast<::Alarm::ServiceHalyard*>(&service), nullptr);
    std::size_t regions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.File("nvm/Flash"))) {
        regions += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(regions, 4u) << "the history memory's four blocks";

    RunQueue();
    EXPECT_TRUE(m_Tags[1]->Get()) << "the history was loaded before the tags were watched";
    EXPECT_EQ(Records(), (Strings{"1:1"}));
    EXPECT_NE(service.GetText(Newest()).find("text 1"), std::string::npos);

    ASSERT_TRUE(host.queued.empty());
    Set(3, true); // class 0, unconfirmed
    ASSERT_EQ(host.queued.size(), 1u) << "the screen changer is the record callback";
    EXPECT_EQ(host.queued[0].first, ErrorScreen);
    host.RunQueued();

    Set(3, false);
    Set(5, true);
    EXPECT_EQ(service.GetCount(), 3u) << "the history holds the setting's number of records";
}

// A ring block whose file is cut short while the block is open (another holder keeps it open,
// so the next open shares that region and reads the file as it is now): the ring opens but
// cannot be read. The history's load failure leaves the create operation and the start-up as
// it is, not as an empty result, and the alarm tags stay unwatched.
TEST_F(AssemblyTest, AnUnreadableRingLetsHistoryLoadingFailedOutOfTheStart)
{
    MakeService();
    Set(1, true);
    m_Runtime.SetAlarmSink(nullptr);

    Hwapi::Guid firstBlock;
    ASSERT_TRUE(Hwapi::Guid::Parse("d0fb6718-a84f-d711-8b9e-00485412653f", firstBlock));
    HalyardFlash holder;
    holder.SetRegionCount(1);
    ASSERT_EQ(holder.Open(firstBlock, Hwapi::MemoryKind::Flash, 0), Hwapi::Success);
    const std::filesystem::path region = m_Dir.File("nvm/Flash/") + firstBlock.ToString() + ".dat";
    const std::uintmax_t size = std::filesystem::file_size(region);
    std::filesystem::resize_file(region, size / 2);

    ::Alarm::FactoryHalyard factory;
    try {
        factory.Create(m_Runtime);
        ADD_FAILURE() << "no exception";
    } catch (const ::Alarm::HistoryLoadingFailed& error) {
        EXPECT_STREQ(error.what(), "Loading history failed");
    }
    EXPECT_THROW(::Alarm::SetUpAlarmSink(m_Runtime, factory), ::Alarm::HistoryLoadingFailed);
    EXPECT_EQ(m_Runtime.GetAlarmSink(), nullptr);
    EXPECT_EQ(std::filesystem::file_size(region), size / 2) << "the damaged ring is kept";
    Set(3, true); // nothing may still watch the tag (ASan)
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
