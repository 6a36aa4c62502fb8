/*
 * Holds alarm records in m_Container, ordered by a rising sequence number, and mirrors changes to
 * a history memory. The pending table, the two quota lists and the lists per alarm store sequence
 * numbers, not positions, because a removal shifts positions; PositionOf translates them back. Add
 * offers a record to the memory first, then makes room and indexes it. Whenever the container is
 * replaced as a whole, Renumber must rebuild the tables before they are used again.
 */
#include <alarms/AlarmExceptions.h>
#include <alarms/History.h>

#include <algorithm>

namespace Alarm {

History::History(std::shared_ptr<FlashHistoryAbs> memory, std::uint32_t definitionCount,
                 std::uint32_t capacity)
    : m_Memory(std::move(memory)), m_Capacity(capacity)
{
    // The order matters: the tables per alarm need their size before Load indexes records, and
    // RestoreTagStates reads the pending table that Load fills.
    SetDefinitionCount(definitionCount);
    if (!Load(false)) {
        throw HistoryLoadingFailed();
    }
    RestoreTagStates();
}

void History::SetDefinitionCount(std::uint32_t count)
{
    m_DefinitionCount = count;
    // Sized before Renumber, which writes to it by alarm id.
    m_Pending.resize(count, -1);
    m_Memory->SetDefinitionCount(count);
    Renumber();
}

History::AddResult History::Add(Alarm& record)
{
    if (!record.IsAcceptable()) {
        return NotAdded;
    }
    // A record that has gone is finished at once if it needs no confirmation or already has it;
    // Index then marks nothing pending for its alarm.
    if (record.HasGone() && (!record.NeedsConfirmation() || record.IsConfirmed())) {
        record.SetFinished();
    }
    std::int32_t historyIndex = -1;
    AlarmContainer rewrite;
    // The number Append gives it: the memory keeps which records lie in which of its blocks.
    record.SetSequence(m_NextSequence);
    if (!m_Memory->Append(record, m_Container, m_Pending, historyIndex, rewrite)) {
        return NotAdded;
    }
    AddResult result = Added;
    // The memory can hand back a replacement list. It goes in before the new record because Assign
    // renumbers from 0: after a list of 40 records the new one gets 40, whatever was set above.
    if (!rewrite.IsEmpty()) {
        Assign(rewrite);
        result = AddedAndRebuilt;
    }
    MakeRoomAndAppend(record, historyIndex);
    return result;
}

std::size_t History::PositionOf(std::uint32_t sequence) const
{
    // Binary search, valid only while the container stays sorted by sequence. With 4, 6, 7 stored,
    // 6 gives position 1. A missing number gives the place of the next higher one, so callers pass
    // numbers still in the container.
    const auto at = std::lower_bound(
        m_Container.begin(), m_Container.end(), sequence,
        [](const Alarm& record, std::uint32_t value) { return record.GetSequence() < value; });
    return static_cast<std::size_t>(at - m_Container.begin());
}

void History::MakeRoomAndAppend(Alarm& record, std::int32_t historyIndex)
{
    // Reset on each call, so a removal by an earlier Add is not reported again.
    m_LastRemoved = Alarm();
    const bool persistent = record.IsPersistent();
    const std::size_t inQuota =
        persistent ? m_PersistentCount : m_Container.GetCount() - m_PersistentCount;
    // Persistent and other records each have their own m_Capacity. If every record in the full
    // quota is skipped as pending, nothing is removed and the quota grows past it.
    if (inQuota >= m_Capacity) {
        // The oldest record of the quota that is not its alarm's newest pending one. Pending
        // records are skipped, at most one per alarm, so the search never walks the container.
        SequenceList& quota = m_Quota[persistent ? 1 : 0];
        for (auto it = quota.begin(); it != quota.end(); ++it) {
            const std::size_t position = PositionOf(*it);
            const Alarm& candidate = m_Container[position];
            // Example: the quota holds 3, 5, 8 and 3 is its alarm's pending record, so 5 is
            // removed.
            if (IsProjectAlarm(candidate) &&
                m_Pending[candidate.GetId()] == static_cast<std::int32_t>(*it)) {
                continue;
            }
            // candidate refers into the container and *it into the quota list, so everything that
            // reads them comes before the two erases.
            m_LastRemoved = candidate;
            m_Memory->InvalidateEntry(candidate.GetHistoryIndex());
            if (IsProjectAlarm(candidate)) {
                m_ById[candidate.GetId()].Erase(*it);
            }
            if (persistent) {
                --m_PersistentCount;
            }
            quota.erase(it);
            m_Container.Erase(m_Container.begin() + static_cast<std::ptrdiff_t>(position));
            break;
        }
    }
    Append(record, historyIndex);
}

void History::Append(Alarm& record, std::int32_t historyIndex)
{
    // Indexed first, so the record enters the container already carrying its sequence and history
    // index.
    Index(record, historyIndex);
    m_Container.Append(record);
}

void History::Index(Alarm& record, std::int32_t historyIndex)
{
    record.SetHistoryIndex(historyIndex);
    if (record.IsPersistent()) {
        ++m_PersistentCount;
    }
    const std::uint32_t sequence = m_NextSequence++;
    record.SetSequence(sequence);
    m_Quota[record.IsPersistent() ? 1 : 0].push_back(sequence);
    if (IsProjectAlarm(record)) {
        // Negative means nothing pending, which leaves 0 usable as a sequence. A finished record
        // clears the entry; an unfinished one replaces the older number.
        m_Pending[record.GetId()] = record.IsFinished() ? -1 : static_cast<std::int32_t>(sequence);
        m_ById[record.GetId()].push_back(sequence);
    }
}

void History::Renumber()
{
    // Index adds to the counters and lists, so all are emptied first. Records keep their order and
    // history index: sequences 4, 6, 7 become 0, 1, 2.
    m_PersistentCount = 0;
    m_NextSequence = 0;
    std::fill(m_Pending.begin(), m_Pending.end(), -1);
    m_Quota[0].clear();
    m_Quota[1].clear();
    m_ById.resize(m_DefinitionCount);
    for (SequenceList& ids : m_ById) {
        ids.clear();
    }
    for (Alarm& record : m_Container) {
        Index(record, record.GetHistoryIndex());
    }
    m_Memory->NoteRenumbered();
}

void History::Assign(AlarmContainer list)
{
    m_Container = std::move(list);
    Renumber();
}

template <typename Filter> AlarmContainer History::PendingRecords(Filter filter) const
{
    std::vector<const Alarm*> found;
    for (std::uint32_t id = 0; id < m_DefinitionCount; ++id) {
        if (m_Pending[id] >= 0) {
            const Alarm& record =
                m_Container[PositionOf(static_cast<std::uint32_t>(m_Pending[id]))];
            if (filter(record)) {
                found.push_back(&record);
            }
        }
    }
    // The loop above goes by alarm id, not by age. If alarm 0 is pending at 9 and alarm 2 at 4,
    // sorting puts 4 first.
    std::sort(found.begin(), found.end(),
              [](const Alarm* a, const Alarm* b) { return a->GetSequence() < b->GetSequence(); });
    AlarmContainer list;
    for (const Alarm* record : found) {
        list.Append(*record);
    }
    return list;
}

bool History::Load(bool keepUnsaved)
{
    if (m_Container.IsEmpty()) {
        if (!m_Memory->Load(m_Container)) {
            return false;
        }
    } else {
        // Copies taken before the container is replaced. Of the non-persistent records only the
        // pending ones survive a reload.
        const AlarmContainer unsavedVolatile =
            PendingRecords([](const Alarm& record) { return !record.IsPersistent(); });
        AlarmContainer kept = unsavedVolatile;
        if (keepUnsaved) {
            const AlarmContainer unsavedPersistent = PendingRecords([](const Alarm& record) {
                // A negative history index marks a record without a place in the memory, so
                // loading would not bring it back.
                return record.IsPersistent() && record.GetHistoryIndex() < 0;
            });
            kept = MergeByTime(unsavedPersistent, unsavedVolatile);
        }
        // Loaded into a separate list, so a failure leaves the container and its tables as they
        // were.
        AlarmContainer loaded;
        if (!m_Memory->Load(loaded)) {
            return false;
        }
        m_Container = MergeByTime(loaded, kept);
    }
    Renumber();
    return true;
}

void History::ClearHistoryInMemory(const std::vector<std::uint8_t>& mask)
{
    // Passes the request to the memory only; m_Container and its tables stay unchanged here.
    m_Memory->ClearHistory(m_Pending, mask);
}

void History::ClearSystemHistoryInMemory()
{
    m_Memory->ClearSystemHistory();
}

const Alarm* History::FindNewest(std::uint16_t id) const
{
    if (id >= m_DefinitionCount || m_ById[id].empty()) {
        return nullptr;
    }
    // Index appends rising numbers, so the last is the newest. The pointer leads into m_Container:
    // use it before the next Add or Load.
    return &m_Container[PositionOf(m_ById[id].back())];
}

bool History::GetLastRemoved(Alarm& record) const
{
    // Written even when the result is false. The id is checked again because the definition count
    // may have shrunk since the removal.
    record = m_LastRemoved;
    return m_LastRemoved.IsValid() &&
           (m_LastRemoved.IsSystemAlarm() || m_LastRemoved.GetId() < m_DefinitionCount);
}

void History::CopyPersistent(AlarmContainer& list) const
{
    list.Clear();
    for (const Alarm& record : m_Container) {
        if (record.IsPersistent()) {
            list.Append(record);
        }
    }
}

void History::RestoreTagStates()
{
    // Touches only the newest pending record of each alarm, found through m_Pending.
    for (std::uint32_t id = 0; id < m_DefinitionCount; ++id) {
        if (m_Pending[id] >= 0) {
            m_Container[PositionOf(static_cast<std::uint32_t>(m_Pending[id]))].RestoreTagState();
        }
    }
}

} // namespace Alarm
