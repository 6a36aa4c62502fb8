// The rows of the alarm list: copies of alarm records in display order, kept in three priority
// groups (high, middle, low) while the priority order applies, with the list's storage rule.
#pragma once

#include <alarms/Alarm.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Controls {

class AlarmRows
{
public:
    enum Group : std::uint8_t
    {
        Low,
        Middle,
        High,
    };
    // Reserves storage for at least the count and gives the capacity obtained; the default asks
    // the vector and counts a refused allocation as none.
    using Reserve = std::function<std::size_t(std::vector<Alarm::Alarm>&, std::size_t)>;

    // capacity: the project's alarm capacity; storage is taken in steps of C = capacity + 256.
    explicit AlarmRows(std::size_t capacity, Reserve reserve = {});

    // Group values 2 and 3 are high, 1 middle, 0 low (bits 0-1 of the record).
    static Group GroupOf(const Alarm::Alarm& record);

    // At the start (Insert) or the end (Append) of the record's group, or of all rows when not
    // grouped. False, with "Failed to allocate the history memory !" and the shut-down action,
    // when the storage for one more row cannot be had; nothing is inserted then.
    bool Insert(const Alarm::Alarm& record, bool grouped);
    bool Append(const Alarm::Alarm& record, bool grouped);
    // The last row with the record's id; the removed row, none when no row has it.
    std::optional<Alarm::Alarm> RemoveLast(std::uint16_t id);
    // The first row with the record's id and group bits, searched within its group when grouped.
    bool RemoveInGroup(const Alarm::Alarm& record, bool grouped);
    // All rows gone, storage for C rows, counters 0. False (with the message) when the storage
    // obtained is below the project's capacity.
    bool Clear();

    std::size_t GetCount() const { return m_Rows.size(); }
    bool IsEmpty() const { return m_Rows.empty(); }
    const Alarm::Alarm* GetAt(std::size_t row) const
    {
        return row < m_Rows.size() ? &m_Rows[row] : nullptr;
    }
    // The rows of a group: [GroupStart, GroupEnd).
    std::size_t GroupStart(Group group) const;
    std::size_t GroupEnd(Group group) const;
    std::size_t GetCapacity() const { return m_Rows.capacity(); }

private:
    bool MakeRoom();
    void Count(Group group, int delta);
    void Place(std::size_t at, const Alarm::Alarm& record);
    void EraseAt(std::size_t at);
    std::size_t Obtain(std::size_t count);

    std::size_t m_Capacity;
    std::size_t m_Step;
    Reserve m_Reserve;
    std::vector<Alarm::Alarm> m_Rows;
    // End of the high group (= start of the middle group), end of the middle group (= start of
    // the low group), end of the low group. The high group starts at row 0.
    std::size_t m_EndHigh = 0;
    std::size_t m_EndMiddle = 0;
    std::size_t m_EndLow = 0;
};

} // namespace Controls
