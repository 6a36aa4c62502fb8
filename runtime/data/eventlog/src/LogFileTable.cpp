/*
 * Keeps log file entries in a fixed array, ordered by date and then number, with the used slots in
 * front and a zero date marking a free one. Inserting shifts later entries back and removing the
 * oldest shifts them forward, and both adjust the index of the current entry that GetCurrent
 * reads.
 */
#include "eventlog/LogFileTable.h"

#include <algorithm>

namespace EventLog {

LogFileTable::LogFileTable(int capacity)
    : m_Entries(static_cast<std::size_t>(std::max(capacity, 1))), m_Capacity(std::max(capacity, 1))
{}

bool LogFileTable::InsertSorted(uint32_t date, int32_t number)
{
    for (int i = 0; i < m_Capacity; ++i) {
        const Entry& slot = At(i);
        if (slot.date == date && slot.number == number) {
            // A pair already held changes nothing, not even the current index.
            return true;
        }
        if (slot.date == 0 || slot.date > date || (slot.date == date && slot.number > number)) {
            return InsertAt(i, date, number);
        }
    }
    // Reached when the table is full and the new pair sorts after all entries: it replaces the
    // newest one.
    m_Entries.back() = {date, number};
    m_Current = m_Capacity - 1;
    return false;
}

bool LogFileTable::InsertAt(int index, uint32_t date, int32_t number)
{
    if (index < 0 || index >= m_Capacity) {
        return false;
    }
    if (index <= m_LastUsed) {
        // Goes from the back so that no entry is overwritten before it is copied; in a full table
        // the last one drops out.
        for (int i = m_Capacity - 2; i >= index; --i) {
            m_Entries[static_cast<std::size_t>(i + 1)] = m_Entries[static_cast<std::size_t>(i)];
        }
    }
    m_Entries[static_cast<std::size_t>(index)] = {date, number};
    m_Current = index;
    if (m_LastUsed < m_Capacity - 1) {
        ++m_LastUsed;
    }
    return true;
}

LogFileTable::Entry LogFileTable::RemoveFirst()
{
    const Entry first = m_Entries.front();
    if (m_LastUsed < 0) {
        return first;
    }
    for (int i = 1; i <= m_LastUsed; ++i) {
        m_Entries[static_cast<std::size_t>(i - 1)] = m_Entries[static_cast<std::size_t>(i)];
    }
    m_Entries[static_cast<std::size_t>(m_LastUsed)] = {};
    --m_LastUsed;
    // Keeps the index on the same entry after the shift; if the first entry was current, its
    // successor becomes current.
    if (m_Current > 0) {
        --m_Current;
    }
    return first;
}

bool LogFileTable::FindDay(uint32_t date)
{
    // Searches backwards, so the highest number of that day becomes current.
    for (int i = m_LastUsed; i >= 0; --i) {
        if (At(i).date == date) {
            if (date != 0) {
                m_Current = i;
            }
            return true;
        }
    }
    return false;
}

std::optional<LogFileTable::Entry> LogFileTable::GetCurrent() const
{
    if (m_Current < 0 || At(m_Current).date == 0) {
        return std::nullopt;
    }
    return At(m_Current);
}

} // namespace EventLog
