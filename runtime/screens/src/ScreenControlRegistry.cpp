/*
 * Keeps the controls of a screen in one queue per key, in order of registration, and answers
 * searches and broadcasts over them. The queues hold plain pointers and delete no control, so the
 * screen has to clear the registry when its controls go.
 */
#include <screens/ScreenControlRegistry.h>

#include <controls/ControlBase.h>

#include <tags/ValueManager.h>

namespace Screens {

// Only Register applies this mapping. Lookups use the type as given, so a search for these buttons
// must pass StateButtonKey.
uint16_t ScreenControlRegistry::KeyOf(uint16_t itemType)
{
    return itemType == 1004 || itemType == 1005 ? StateButtonKey : itemType;
}

void ScreenControlRegistry::Register(uint16_t itemType, Controls::ControlBase* control)
{
    m_Queues[KeyOf(itemType)].push_back(control);
}

const ScreenControlRegistry::Queue* ScreenControlRegistry::Find(uint16_t itemType) const
{
    const auto found = m_Queues.find(itemType);
    return found == m_Queues.end() ? nullptr : &found->second;
}

Controls::ControlBase* ScreenControlRegistry::FindFirst(
    uint16_t itemType, const std::function<bool(const Controls::ControlBase&)>& match) const
{
    if (const Queue* queue = Find(itemType)) {
        for (Controls::ControlBase* control : *queue) {
            if (match(*control))
                return control;
        }
    }
    return nullptr;
}

Controls::ValueControlBase* ScreenControlRegistry::FindByTag(uint16_t itemType, uint32_t tagId,
                                                             bool preferFlagged) const
{
    const Queue* queue = Find(itemType);
    Tag::ValueManager* values = Tag::ValueManager::Instance();
    if (queue == nullptr || values == nullptr)
        return nullptr;
    // The tag is resolved once and the buttons are then compared by value pointer; an unknown tag
    // ends the search with null.
    Tag::Value* value = values->Find(tagId);
    if (value == nullptr)
        return nullptr;
    const auto boundTo = [value](const Tag::ValueFormatter* binding) {
        return binding != nullptr && binding->GetValue() == value;
    };
    Controls::ValueControlBase* first = nullptr;
    for (Controls::ControlBase* control : *queue) {
        auto* button = dynamic_cast<Controls::ValueControlBase*>(control);
        if (button == nullptr)
            continue;
        // A match on the previous binding wins as soon as it is reached, whatever preferFlagged
        // says.
        if (boundTo(button->GetPreviousBinding()))
            return button;
        if (!boundTo(button->GetBinding()))
            continue;
        // Take button A without the item flag and a later button B with it, both bound to the
        // value. Without preferFlagged A is returned at once; with it B is returned, and A only if
        // B is absent.
        if (!preferFlagged)
            return button;
        if (button->GetItemFlag())
            return button;
        if (first == nullptr)
            first = button;
    }
    return preferFlagged ? first : nullptr;
}

void ScreenControlRegistry::ForEach(const std::function<void(Controls::ControlBase&)>& action) const
{
    // The loop walks the live queues, so the action must not clear the registry.
    for (const auto& [type, queue] : m_Queues) {
        for (Controls::ControlBase* control : queue)
            action(*control);
    }
}

void ScreenControlRegistry::ForEachOf(
    uint16_t itemType, const std::function<void(Controls::ControlBase&)>& action) const
{
    if (const Queue* queue = Find(itemType)) {
        for (Controls::ControlBase* control : *queue)
            action(*control);
    }
}

} // namespace Screens
