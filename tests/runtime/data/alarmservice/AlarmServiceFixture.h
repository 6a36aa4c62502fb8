// A runtime with a running event log, eight logged persistent alarm tags ("Alarm0".."Alarm7",
// even ids need confirmation, class id % 3), the history memory in region files of a temporary
// directory, and the alarm service that the plain runtime's factory assembles.
#pragma once

#include "../eventlog/EventLogFixture.h"

#include <alarmservice/FactoryHalyard.h>
#include <alarmservice/ServiceHalyard.h>

#include <app/Hwapi.h>
#include <services/SystemMessageHub.h>
#include <services/TaskQueue.h>
#include <tags/AlarmValue.h>

#include <support/RecordingAlarmWindow.h>

#include <string>
#include <vector>

namespace AlarmServiceTest {

class AlarmServiceFixture : public EventLogTest::EventLogFixture
{
public:
    static constexpr std::uint32_t Count = 8;
    static constexpr std::uint32_t TextBase = 2000;

    AlarmServiceFixture()
    {
        EXPECT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.File("nvm")), Hwapi::Success);
        m_PreviousAbort = SystemMessage::SetAbortHandler([this] { ++m_Aborts; });
        for (std::uint32_t id = 0; id < Count; ++id) {
            auto tag = std::make_unique<Tag::AlarmValue>(false);
            tag->alarmOrdinal = static_cast<std::uint16_t>(id);
            tag->alarmRef = TextBase + id;
            tag->alarmNumber = 100 + id;
            tag->alarmCode = static_cast<std::uint8_t>(id % 3);
            tag->alarmFlag0 = true;
            tag->alarmFlag1 = id % 2 == 0;
            tag->alarmFlag2 = true;
            m_Tags.push_back(&AddTag(id, "Alarm" + std::to_string(id), std::move(tag)));
            m_Runtime.GetTextTable()->Insert(TextBase + id, "text " + std::to_string(id));
            m_Runtime.CountStatus(1);
        }
        m_Runtime.SetFirstOfStatus(1, 0);
        m_Runtime.SetAlarmServiceSetting(100);
    }

    ~AlarmServiceFixture() override
    {
        m_Runtime.SetAlarmSink(nullptr);
        SystemMessage::SetAbortHandler(m_PreviousAbort);
    }

    ::Alarm::ServiceAbs& MakeService()
    {
        m_Runtime.SetAlarmSink(nullptr);
        ::Alarm::FactoryHalyard factory;
        ::Alarm::SetUpAlarmSink(m_Runtime, factory);
        return *m_Runtime.GetAlarmSink();
    }
    ::Alarm::ServiceHalyard& Service()
    {
        return dynamic_cast<::Alarm::ServiceHalyard&>(*m_Runtime.GetAlarmSink());
    }

    // The GUI thread's turn: the queued alarm-tag changes.
    static void RunQueue() { Tiller::Utility::TaskQueue::Instance().Run(); }

    void Set(std::uint32_t id, bool active)
    {
        m_Tags[id]->Set(active);
        RunQueue();
    }

    // Alarm id and state character of every record, oldest first ("0:1").
    std::vector<std::string> Records() const
    {
        std::vector<std::string> records;
        const ::Alarm::ServiceAbs& service = *m_Runtime.GetAlarmSink();
        for (auto it = service.Begin(); it != service.End(); ++it) {
            records.push_back(std::to_string(it->GetId()) + ":" + it->GetStateString());
        }
        return records;
    }

    const ::Alarm::Alarm& Newest() const
    {
        const ::Alarm::ServiceAbs& service = *m_Runtime.GetAlarmSink();
        return *std::prev(service.End());
    }

    // The log entries written since the start entry.
    std::vector<std::string> AlarmEntries()
    {
        Write();
        std::vector<std::string> entries = TodayEntries();
        if (!entries.empty()) {
            entries.erase(entries.begin());
        }
        return entries;
    }

    bool Indicator() const { return m_Runtime.GetStateValueB()->AsBool(); }

    std::vector<Tag::AlarmValue*> m_Tags;
    int m_Aborts = 0;
    SystemMessage::AbortHandler m_PreviousAbort;
};

} // namespace AlarmServiceTest
