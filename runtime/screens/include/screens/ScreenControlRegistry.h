// The controls of one screen, filed under their item type in registration order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

namespace Controls {
class ControlBase;
class ValueControlBase;
} // namespace Controls

namespace Screens {

class ScreenControlRegistry
{
public:
    using Queue = std::deque<Controls::ControlBase*>;

    static constexpr uint16_t StateButtonKey = 9001;

    // State buttons (1004 and 1005) are filed together under 9001.
    static uint16_t KeyOf(uint16_t itemType);

    void Register(uint16_t itemType, Controls::ControlBase* control);
    // Null when no control of the type was registered.
    const Queue* Find(uint16_t itemType) const;
    // The first control of the type that the predicate accepts, front to back.
    Controls::ControlBase*
    FindFirst(uint16_t itemType,
              const std::function<bool(const Controls::ControlBase&)>& match) const;
    // The button of the type bound to the tag: one whose previous (switched-away) binding is it
    // wins at once; else the first whose binding is it, or, preferring flagged buttons, the first
    // of those with the item flag set and failing that the first found.
    Controls::ValueControlBase* FindByTag(uint16_t itemType, uint32_t tagId,
                                          bool preferFlagged) const;
    void ForEach(const std::function<void(Controls::ControlBase&)>& action) const;
    void ForEachOf(uint16_t itemType,
                   const std::function<void(Controls::ControlBase&)>& action) const;
    void Clear() { m_Queues.clear(); }
    bool IsEmpty() const { return m_Queues.empty(); }

private:
    std::unordered_map<uint16_t, Queue> m_Queues;
};

} // namespace Screens
