// The command items that show and edit user-management fields (codes 1176 to 1209): the field's
// value is the control's text, and a click opens its keyboard or the user or group selection.
#pragma once

#include <controls/Button.h>

#include <cstdint>

namespace Controls {

class TextElement;

inline constexpr uint16_t UserSelectionDialog = 65126;

// Shows the field's text; an empty field shows the element's own text or the runner's text
// for the code. The password text (1178) is shown masked. The field is the control's binding.
class UserFieldTextAction final : public ItemAction
{
public:
    UserFieldTextAction(ValueControlBase* control, Tag::ValueFormatter* binding, uint16_t code,
                        uint32_t textId);
    void Execute() override;

private:
    ValueControlBase* m_Control;
    Tag::ValueFormatter* m_Binding;
    TextElement* m_Element = nullptr;
    uint16_t m_Code;
    uint32_t m_TextId;
};

class UserFieldAction final : public ItemAction
{
public:
    // Gives the control its value-change action that shows the field.
    UserFieldAction(ValueControlBase* control, uint16_t code, uint16_t keyboard, uint32_t textId);
    void Execute() override;
    Tag::ValueFormatter* GetField() const { return m_Field; }

private:
    ValueControlBase* m_Control;
    uint16_t m_Code;
    uint16_t m_Keyboard;
    Tag::ValueFormatter* m_Field = nullptr;
};

} // namespace Controls
