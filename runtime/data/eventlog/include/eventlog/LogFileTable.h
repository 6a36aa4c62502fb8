// The log files of the set, oldest first: (day, number) per slot, and the one being written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace EventLog {

class LogFileTable
{
public:
    struct Entry
    {
        uint32_t date = 0; // midnight of the file's day; 0 is an empty slot
        int32_t number = 0;
    };

    // A capacity below 1 counts as 1.
    explicit LogFileTable(int capacity);

    // Sorted by date (unsigned) and number; the inserted entry becomes current. An entry already
    // present is true and changes nothing. When the table is full and the entry is later than
    // all, it replaces the last slot and the answer is false.
    bool InsertSorted(uint32_t date, int32_t number);
    bool InsertAt(int index, uint32_t date, int32_t number);
    // The oldest entry; the others move down.
    Entry RemoveFirst();
    // Makes the newest entry of that day current.
    bool FindDay(uint32_t date);
    std::optional<Entry> GetCurrent() const;

    int Capacity() const { return m_Capacity; }
    int LastUsed() const { return m_LastUsed; }
    bool IsFull() const { return m_LastUsed == m_Capacity - 1; }
    const Entry& At(int index) const { return m_Entries[static_cast<std::size_t>(index)]; }

private:
    std::vector<Entry> m_Entries;
    int m_Capacity;
    int m_LastUsed = -1;
    int m_Current = -1;
};

} // namespace EventLog
