// The command item that edits one component of the live clock through a keyboard: the keyboard
// edits a copy of the component, and a change of the copy sets the clock.
#pragma once

#include <controls/Button.h>

#include <cstdint>
#include <memory>

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

namespace Tiller::Utility {
class DateTime;
class TaskQueueAbs;
} // namespace Tiller::Utility

namespace Controls {

class DateTimeEditAction final : public ItemAction
{
public:
    // The copy's binding becomes the control's own (owned by the control). The copy's changes
    // reach the clock through the task queue (the process's when none is given).
    DateTimeEditAction(ValueControlBase* control, uint16_t keyboard, uint8_t component,
                       Tiller::Utility::DateTime* clock,
                       Tiller::Utility::TaskQueueAbs* queue = nullptr);
    ~DateTimeEditAction() override;
    DateTimeEditAction(const DateTimeEditAction&) = delete;
    DateTimeEditAction& operator=(const DateTimeEditAction&) = delete;

    // Loads the component's current value into the copy and opens the keyboard on it.
    void Execute() override;

    // The value that the keyboard edits, limited to the component's range.
    Tag::Value* GetEditValue() const;
    uint16_t GetKeyboard() const { return m_Keyboard; }

private:
    class ComponentCopy;
    class ComponentObserver;

    void Attach();
    void Detach();

    ValueControlBase* m_Control;
    uint16_t m_Keyboard;
    uint8_t m_Component;
    Tiller::Utility::DateTime* m_Clock;
    std::unique_ptr<ComponentCopy> m_Copy;
    std::unique_ptr<ComponentObserver> m_Observer;
    Tag::ValueFormatter* m_Binding = nullptr;
    bool m_Attached = false;
};

} // namespace Controls
