// The screens the operator came from, newest last, in a ring of 100 entries. Each entry also keeps
// the state records that stateful controls of the screen entered from it save and restore, so
// that going back shows them as they were left. GUI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class PreviousScreenStack
{
public:
    static constexpr uint16_t Size = 100;
    static constexpr uint16_t Empty = 0xFFFF;

    struct Entry
    {
        uint16_t readCursor = 0;
        uint16_t screenId = Empty;
        std::vector<std::pair<uint32_t, uint32_t>> stateRecords;

        void Reset();
        bool IsEmpty() const { return screenId == Empty; }
    };

    PreviousScreenStack();

    // Files the screen being left; the oldest entry is overwritten once the ring is full.
    void Push(uint16_t screenId);
    // Drops the newest entry.
    void Pop();
    // The entry whose state records belong to the current screen once it has been left (two
    // below the next write position).
    Entry& GetPrevious();
    // The screen that was left last.
    Entry& Top() { return m_Entries[Before(m_Top, 1)]; }
    const Entry& Top() const { return m_Entries[Before(m_Top, 1)]; }

    uint16_t GetTopIndex() const { return m_Top; }
    const Entry& At(uint16_t index) const { return m_Entries.at(index); }

    bool returning = false;
    bool recording = false;

private:
    static uint16_t Before(uint16_t index, uint16_t steps)
    {
        return static_cast<uint16_t>((index + Size - steps) % Size);
    }

    uint16_t m_Top = 0;
    std::vector<Entry> m_Entries;
};
