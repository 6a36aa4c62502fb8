/*
 * Keeps alarm records in one vector, optionally arranged in three consecutive blocks: High, then
 * Middle, then Low. Three running end positions mark where the blocks stop, and Place and EraseAt
 * adjust them for grouped and ungrouped changes alike. Adding a row first goes through MakeRoom,
 * which grows the vector in steps through the supplied reserve function and posts a shutdown error
 * when it gets too little.
 */
#include <controls/AlarmRows.h>

#include <services/SystemMessages.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace Controls {

namespace {

constexpr const char* AllocationFailed = "Failed to allocate the history memory !";

// A failed reserve leaves the rows and their capacity as they were, so callers detect failure by
// comparing the returned capacity with the amount they asked for.
std::size_t ReserveInVector(std::vector<Alarm::Alarm>& rows, std::size_t count)
{
    try {
        rows.reserve(count);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return rows.capacity();
}

} // namespace

AlarmRows::AlarmRows(std::size_t capacity, Reserve reserve)
    : m_Capacity(capacity), m_Step(capacity + 256),
      m_Reserve(reserve ? std::move(reserve) : Reserve(ReserveInVector))
{}

// Values other than 0 and 1 all land in High, so RemoveInGroup has to compare the kind bits as
// well as search the group's range.
AlarmRows::Group AlarmRows::GroupOf(const Alarm::Alarm& record)
{
    switch (record.GetKindBits()) {
    case 0:
        return Low;
    case 1:
        return Middle;
    default:
        return High;
    }
}

std::size_t AlarmRows::GroupStart(Group group) const
{
    switch (group) {
    case High:
        return 0;
    case Middle:
        return m_EndHigh;
    default:
        return m_EndMiddle;
    }
}

std::size_t AlarmRows::GroupEnd(Group group) const
{
    switch (group) {
    case High:
        return m_EndHigh;
    case Middle:
        return m_EndMiddle;
    default:
        return m_EndLow;
    }
}

std::size_t AlarmRows::Obtain(std::size_t count)
{
    return m_Reserve(m_Rows, count);
}

bool AlarmRows::MakeRoom()
{
    const std::size_t n = m_Rows.size() + 1;
    if (m_Rows.capacity() != 0 && n < m_Rows.capacity())
        return true;
    // For a capacity of 1000, m_Step is 1256. With exactly that much reserved, the 1256th row
    // fails the strict test above and asks for 1256 + 256 * (1 + 0) = 1512.
    const std::size_t wanted = n < m_Step ? m_Step : m_Step + 256 * (1 + (n - m_Step) / 256);
    if (Obtain(wanted) < wanted) {
        SystemMessage::PostError(AllocationFailed, SystemMessage::Action::ShutDown);
        return false;
    }
    return true;
}

// Every group boundary at or behind the group's end moves with it.
void AlarmRows::Count(Group group, int delta)
{
    const auto move = [delta](std::size_t& counter) {
        counter = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(counter) + delta);
    };
    if (group == High)
        move(m_EndHigh);
    if (group != Low)
        move(m_EndMiddle);
    move(m_EndLow);
}

void AlarmRows::Place(std::size_t at, const Alarm::Alarm& record)
{
    m_Rows.insert(m_Rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_Rows.size())),
                  record);
    Count(GroupOf(record), +1);
}

void AlarmRows::EraseAt(std::size_t at)
{
    // The kind is read from the row itself, so the counters must change before the erase.
    Count(GroupOf(m_Rows[at]), -1);
    m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(at));
}

bool AlarmRows::Insert(const Alarm::Alarm& record, bool grouped)
{
    if (!MakeRoom())
        return false;
    // With 2 High and 3 Middle rows, a grouped Middle record goes to index 2 here and to index 5
    // in Append.
    Place(grouped ? GroupStart(GroupOf(record)) : 0, record);
    return true;
}

bool AlarmRows::Append(const Alarm::Alarm& record, bool grouped)
{
    if (!MakeRoom())
        return false;
    Place(grouped ? GroupEnd(GroupOf(record)) : m_Rows.size(), record);
    return true;
}

std::optional<Alarm::Alarm> AlarmRows::RemoveLast(std::uint16_t id)
{
    for (std::size_t row = m_Rows.size(); row-- > 0;) {
        if (m_Rows[row].GetId() == id) {
            // Copied before the erase, which would invalidate a reference into the vector.
            const Alarm::Alarm removed = m_Rows[row];
            EraseAt(row);
            return removed;
        }
    }
    return std::nullopt;
}

bool AlarmRows::RemoveInGroup(const Alarm::Alarm& record, bool grouped)
{
    const Group group = GroupOf(record);
    const std::size_t first = grouped ? GroupStart(group) : 0;
    const std::size_t last = std::min(grouped ? GroupEnd(group) : m_Rows.size(), m_Rows.size());
    for (std::size_t row = first; row < last; ++row) {
        if (m_Rows[row].GetId() == record.GetId() &&
            m_Rows[row].GetKindBits() == record.GetKindBits()) {
            EraseAt(row);
            return true;
        }
    }
    return false;
}

bool AlarmRows::Clear()
{
    m_Rows.clear();
    m_EndHigh = m_EndMiddle = m_EndLow = 0;
    // Requests m_Step but accepts m_Capacity, so lacking only the 256 extra rows is no failure.
    if (Obtain(m_Step) < m_Capacity) {
        SystemMessage::PostError(AllocationFailed, SystemMessage::Action::ShutDown);
        return false;
    }
    return true;
}

} // namespace Controls
