// The in-memory alarm history: which records are accepted, when an alarm is finished, which
// old records make room within the two quotas (persistent and not), and which alarms are
// pending; kept in step with the history memory.
#pragma once

#include <alarms/Alarm.h>
#include <alarms/FlashHistory.h>
#include <alarms/SequenceList.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Alarm {

class History
{
public:
    enum AddResult : std::uint8_t
    {
        Added = 0,
        NotAdded = 1,
        AddedAndRebuilt = 2,
    };

    // Loads the memory (HistoryLoadingFailed when that fails) and restores the alarm tags of
    // the pending alarms.
    History(std::shared_ptr<FlashHistoryAbs> memory, std::uint32_t definitionCount,
            std::uint32_t capacity);
    virtual ~History() = default;

    virtual AddResult Add(Alarm& record);
    virtual void ClearHistoryInMemory(const std::vector<std::uint8_t>& mask);
    virtual void ClearSystemHistoryInMemory();
    // Reloads from the memory; keepUnsaved keeps the pending records the memory does not hold.
    virtual bool Load(bool keepUnsaved);
    // By value: a caller that hands its own list over moves it.
    virtual void Assign(AlarmContainer list);
    void SetDefinitionCount(std::uint32_t count);
    std::uint32_t GetDefinitionCount() const { return m_DefinitionCount; }
    std::size_t GetCount() const { return m_Container.GetCount(); }
    bool IsFull() const { return m_Container.GetCount() >= m_Capacity; }
    const AlarmContainer& GetContainer() const { return m_Container; }
    // The newest record of a project alarm, or null.
    const Alarm* FindNewest(std::uint16_t id) const;
    bool GetLastRemoved(Alarm& record) const;
    void CopyPersistent(AlarmContainer& list) const;
    const PendingTable& GetPending() const { return m_Pending; }
    void RestoreTagStates();

    AlarmContainer::const_iterator begin() const { return m_Container.begin(); }
    AlarmContainer::const_iterator end() const { return m_Container.end(); }
    AlarmContainer::const_reverse_iterator rbegin() const { return m_Container.rbegin(); }
    AlarmContainer::const_reverse_iterator rend() const { return m_Container.rend(); }

private:
    bool IsProjectAlarm(const Alarm& record) const
    {
        return !record.IsSystemAlarm() && record.GetId() < m_DefinitionCount;
    }
    void MakeRoomAndAppend(Alarm& record, std::int32_t historyIndex);
    void Append(Alarm& record, std::int32_t historyIndex);
    // Numbers a record where it lies, the next after those before it, and notes it in the
    // quota, pending and per-alarm lists.
    void Index(Alarm& record, std::int32_t historyIndex);
    // In place: the records stay where they are, only their numbers and the lists change.
    void Renumber();
    // Container position of the record with this sequence number (they increase along it).
    std::size_t PositionOf(std::uint32_t sequence) const;
    // The newest pending record of each project alarm that the filter accepts, newest first
    // walked, returned oldest first.
    template <typename Filter> AlarmContainer PendingRecords(Filter filter) const;

    AlarmContainer m_Container;
    std::shared_ptr<FlashHistoryAbs> m_Memory;
    std::uint32_t m_Capacity;
    std::uint32_t m_DefinitionCount = 0;
    std::uint32_t m_PersistentCount = 0;
    std::uint32_t m_NextSequence = 0;
    Alarm m_LastRemoved;
    PendingTable m_Pending;
    // Sequence numbers, oldest first: per quota (0 not persistent, 1 persistent) and per
    // project alarm, so that dropping and finding never walk the container.
    SequenceList m_Quota[2];
    std::vector<SequenceList> m_ById;
};

} // namespace Alarm
