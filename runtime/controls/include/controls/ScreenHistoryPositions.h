// The sub-screen containers' positions kept in the root visualization's previous-screen stack: a
// container appends its slot to the entry of the screen it is shown on, writes it there when a
// forward change leaves the screen, and reads it back when the previous-screen function returns.
#pragma once

#include <controls/SubScreenContainer.h>

class PreviousScreenStack;

namespace Controls {

class ScreenHistoryPositions final : public SubScreenPositionsAbs
{
public:
    // The stack must outlive the positions.
    explicit ScreenHistoryPositions(PreviousScreenStack& stack) : m_Stack(stack) {}

    bool IsReturning() const override;
    bool IsRecording() const override;
    int32_t AppendSlot() override;
    std::optional<Slot> ReadNextSlot() override;
    // A slot the entry does not hold (the stack moved on since) is not written.
    void WriteSlot(int32_t index, const Slot& slot) override;

private:
    PreviousScreenStack& m_Stack;
};

} // namespace Controls
