/*
 * Moves sub-screen and scroll positions to and from the screen history stack, where they are kept
 * as pairs in a stack entry. New slots are appended to the top entry, while reads and writes go to
 * the entry that GetPrevious returns. A read cursor in that entry hands the slots out in the order
 * they were stored.
 */
#include <controls/ScreenHistoryPositions.h>

#include <controls/PreviousScreenStack.h>

namespace Controls {

bool ScreenHistoryPositions::IsReturning() const
{
    return m_Stack.returning;
}

bool ScreenHistoryPositions::IsRecording() const
{
    return m_Stack.recording;
}

// The screen being shown owns the entry below the top until a change pushes it.
int32_t ScreenHistoryPositions::AppendSlot()
{
    auto& records = m_Stack.Top().stateRecords;
    records.emplace_back(0, 0);
    return static_cast<int32_t>(records.size() - 1);
}

std::optional<SubScreenPositionsAbs::Slot> ScreenHistoryPositions::ReadNextSlot()
{
    PreviousScreenStack::Entry& entry = m_Stack.GetPrevious();
    if (entry.readCursor >= entry.stateRecords.size())
        return std::nullopt;
    const auto [subScreen, position] = entry.stateRecords[entry.readCursor++];
    return Slot{static_cast<int32_t>(subScreen), static_cast<int32_t>(position)};
}

// An index outside the stored records is ignored, and no record is added for it.
void ScreenHistoryPositions::WriteSlot(int32_t index, const Slot& slot)
{
    auto& records = m_Stack.GetPrevious().stateRecords;
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        return;
    records[static_cast<size_t>(index)] = {static_cast<uint32_t>(slot.subScreen),
                                           static_cast<uint32_t>(slot.scrollPosition)};
}

} // namespace Controls
