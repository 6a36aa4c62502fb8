// A runtime for the functions that act on it: a project in a temporary directory with its real
// configuration (AppState on disk), the internal tags, a running event log whose entries are
// captured, eight switching communications and a manual clock at a known UTC time.
#pragma once

#include "FakeProjectHeader.h"

#include <eventlog/HalyardLogServer.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <services/MessageBox.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>
#include <tags/InternalValues.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>

#include <support/FakeClockSetter.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>
#include <support/SwitchingCommunication.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace SFTest {

class RuntimeFunctionsFixture : public testing::Test
{
public:
    static constexpr std::uint32_t LogDirectoryText = 900;
    // 2024-05-03 10:00:00 UTC.
    static constexpr std::int64_t StartSeconds = 1714730400;

    RuntimeFunctionsFixture()
        : m_Zone("UTC"), m_ScopedClock(m_Clock), m_Setter(&m_Clock),
          m_Runtime(false, false, false, false)
    {
        m_Clock.SetRealtimeNs(StartSeconds * 1'000'000'000);
        SystemMessage::SetConsoleMode(true);
        std::filesystem::create_directories(m_Dir.Path() / "project" / "appl");
        std::filesystem::create_directories(m_Dir.Path() / "rtdata");
        m_Runtime.SetProjectDirectory(m_Dir.File("project") + "/");
        m_Runtime.CreatePath(m_Dir.File("rtdata") + "/");
        m_Runtime.SetProjectName("demo");
        m_Runtime.GetTextTable()->Insert(LogDirectoryText, "event logs");
        m_Runtime.SetUserLoggerDirectoryTextId(LogDirectoryText);
        m_Runtime.SetUserLoggerEnabled(1);
        m_Runtime.SetUserLoggerRecordsPerFile(200);
        m_Runtime.SetUserLoggerFileCount(3);
        m_Configuration = LoadConfiguration();
        m_Runtime.SetConfiguration(m_Configuration);

        Tag::SystemValue::CreateInternalValues();
        for (std::uint8_t n = 0; n < 8; ++n) {
            m_Communications.push_back(m_Record->Add(n));
        }
        Tag::PlcAccess::Instance().SetCommunicationRecord(m_Record);

        EXPECT_TRUE(HalyardLogServer::CreateWithDefaultPrefix(m_Runtime));
        HalyardLogServer& log = *HalyardLogServer::Instance();
        EXPECT_TRUE(log.Init());
        log.StartLogging(true);
        log.ClearPending(false);
        log.SetCaptureState(1);
    }

    ~RuntimeFunctionsFixture() override
    {
        HalyardLogServer::Destroy();
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
        Tiller::Utility::TaskQueue::Destroy();
        Tag::ValueManager::Release();
    }

    // A configuration of the same project, loaded from what the last one saved.
    std::shared_ptr<Configuration> LoadConfiguration()
    {
        auto configuration = std::make_shared<Configuration>(m_Runtime.GetServiceView());
        bool reset = false;
        EXPECT_TRUE(configuration->Load("demo", m_Header, reset));
        return configuration;
    }

    // The event-log entries since the last call, without the user column.
    std::vector<std::string> TakeEvents()
    {
        HalyardLogServer& log = *HalyardLogServer::Instance();
        std::vector<std::string> events;
        for (std::size_t i = 0; i < log.GetPendingCount(); ++i) {
            events.push_back(log.GetPending(i).text);
        }
        log.ClearPending(false);
        return events;
    }

    static Tag::Value& Internal(std::uint32_t id)
    {
        return *Tag::ValueManager::Instance()->Find(id);
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::ScopedTimeZone m_Zone;
    Halyard::Test::ManualClock m_Clock;
    Halyard::Test::ScopedClock m_ScopedClock;
    Halyard::Test::FakeClockSetter m_Setter;
    Halyard::Test::SystemMessageRecorder m_Messages;
    Halyard::Test::FakeProjectHeader m_Header;
    RuntimeImpl m_Runtime;
    std::shared_ptr<Configuration> m_Configuration;
    std::shared_ptr<Halyard::Test::SwitchingCommunicationRecord> m_Record =
        std::make_shared<Halyard::Test::SwitchingCommunicationRecord>();
    std::vector<std::shared_ptr<Halyard::Test::SwitchingCommunication>> m_Communications;
};

} // namespace SFTest
