// The alarm core of a process: feeds records into the history, keeps the alarm window up to
// date, drives the alarm indicator and history-full tags, and carries out clears, reloads,
// confirmations and the export.
#pragma once

#include <alarms/Alarm.h>
#include <alarms/FileSaver.h>
#include <alarms/History.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tag {
class DataObserverAbs;
class Value;
class ValueManager;
} // namespace Tag

namespace Alarm {

class WindowAbs;

// GUI thread only; no locks.
class ServiceBackend
{
public:
    using RecordCallback = std::function<void(const Alarm& record)>;
    // Seconds since 1970 of the records made here; the process clock's unless replaced.
    using Clock = std::function<std::uint32_t()>;
    enum AddResult : std::uint8_t
    {
        Added = 0,
        NotAdded = 1,
        AddedAndRebuilt = 2,
    };

    // Either tag may be null (a project without it). Writes both status tags once.
    ServiceBackend(std::shared_ptr<History> history, std::shared_ptr<FileSaver> saver,
                   Tag::ValueManager* values, std::uint32_t firstAlarmTagId, bool confirmActive,
                   Tag::Value* indicatorTag, Tag::Value* historyFullTag);
    virtual ~ServiceBackend() = default;
    ServiceBackend(const ServiceBackend&) = delete;
    ServiceBackend& operator=(const ServiceBackend&) = delete;

    virtual void AttachObserver(Tag::DataObserverAbs& observer);
    virtual void DetachObserver(Tag::DataObserverAbs& observer);
    virtual void SetWindow(WindowAbs* window) { m_Window = window; }
    virtual WindowAbs* ResetWindow(WindowAbs* window);
    virtual void NotifyWindow(Alarm& record);
    virtual void Refresh();
    virtual void UpdateStatusTags();
    virtual void ClearAllHistory();
    virtual void ClearSystemHistory();
    virtual AddResult Confirm(const Alarm& record);
    virtual bool RefreshWindow();
    virtual void SaveHistoryInFile(bool systemRecords, const std::string& name, char separator,
                                   std::uint32_t dayFilter);
    virtual void ClearHistoryInMask(const std::vector<std::uint8_t>& mask);
    virtual bool LoadHistory(bool keepUnsaved);
    virtual AddResult AddEntry(Alarm record);
    virtual void Assign(AlarmContainer list);
    virtual void SetRecordCallback(RecordCallback callback)
    {
        m_RecordCallback = std::move(callback);
    }
    virtual bool IsFull() const { return m_History->IsFull(); }
    virtual const AlarmContainer& GetContainer() const { return m_History->GetContainer(); }
    virtual std::size_t GetCount() const { return m_History->GetCount(); }
    virtual AlarmContainer::const_iterator Begin() const { return m_History->begin(); }
    virtual AlarmContainer::const_iterator End() const { return m_History->end(); }
    virtual void CopyPersistent(AlarmContainer& list) const { m_History->CopyPersistent(list); }
    virtual std::uint32_t GetDefinitionCount() const { return m_DefinitionCount; }
    virtual bool IsConfirmable(const Alarm& record) const;
    // The newest record of each confirmable alarm, newest first; with the window filter only
    // the alarms the window takes (all when there is no window).
    virtual void CollectConfirmable(std::vector<Alarm>& list, bool windowFilter) const;

    bool HasUnconfirmed();
    void SetClock(Clock clock) { m_Clock = std::move(clock); }
    std::uint32_t Now() const { return m_Clock(); }
    WindowAbs* GetWindow() const { return m_Window; }
    std::uint32_t GetFirstAlarmTagId() const { return m_FirstAlarmTagId; }
    Tag::ValueManager* GetValues() const { return m_Values; }

private:
    bool IsProjectAlarm(const Alarm& record) const
    {
        return !record.IsSystemAlarm() && record.GetId() < m_DefinitionCount;
    }
    AddResult SaveInHistory(Alarm& record);
    // The alarm tags that exist, by alarm id.
    template <typename Visit> void ForEachAlarmTag(Visit visit) const;
    // The newest record of each project alarm, newest first, while the visitor answers true.
    template <typename Visit> void ForEachNewestRecord(Visit visit) const;

    std::shared_ptr<History> m_History;
    std::shared_ptr<FileSaver> m_Saver;
    Tag::Value* m_IndicatorTag;
    Tag::Value* m_HistoryFullTag;
    bool m_UnconfirmedDirty = true;
    bool m_Unconfirmed = false;
    std::uint32_t m_DefinitionCount;
    WindowAbs* m_Window = nullptr;
    Tag::ValueManager* m_Values;
    std::uint32_t m_FirstAlarmTagId;
    RecordCallback m_RecordCallback;
    Clock m_Clock;
    bool m_ConfirmActive;
};

// The confirmation record of a record the operator selected: null when it has no definition.
bool MakeConfirmation(const Alarm& selected, std::uint32_t time, Alarm& confirmation);

} // namespace Alarm
