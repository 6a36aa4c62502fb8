// A group control that can be a sub-screen, and a previous-screen state that keeps the slots
// of one screen visit in memory.
#pragma once

#include <controls/ObjectControl.h>
#include <controls/SubScreenContainer.h>

#include <optional>
#include <vector>

namespace Halyard::Test {

class FakeSubScreenGroup final : public Controls::CompositeControl,
                                 public Controls::SubScreenGroupAbs
{
public:
    FakeSubScreenGroup(Controls::SubscriptionHostAbs* host, float width, float height,
                       std::vector<Controls::SubScreenCondition> conditions = {})
        : CompositeControl(nullptr, host, 0, 0, width, height), m_Conditions(std::move(conditions))
    {
        SetItemType(Controls::SubScreenContainer::SubScreenItemType);
    }
    void SetSubScreen(bool subScreen) override { isSubScreen = subScreen; }
    std::vector<Controls::SubScreenCondition> GetSubScreenConditions() const override
    {
        return m_Conditions;
    }
    bool isSubScreen = false;

private:
    std::vector<Controls::SubScreenCondition> m_Conditions;
};

class FakeSubScreenPositions final : public Controls::SubScreenPositionsAbs
{
public:
    bool IsReturning() const override { return returning; }
    bool IsRecording() const override { return recording; }
    int32_t AppendSlot() override
    {
        slots.push_back({});
        return static_cast<int32_t>(slots.size()) - 1;
    }
    std::optional<Slot> ReadNextSlot() override
    {
        if (cursor >= slots.size())
            return std::nullopt;
        return slots[cursor++];
    }
    void WriteSlot(int32_t index, const Slot& slot) override
    {
        slots.at(static_cast<size_t>(index)) = slot;
    }

    bool returning = false;
    bool recording = true;
    std::vector<Slot> slots;
    size_t cursor = 0;
};

} // namespace Halyard::Test
