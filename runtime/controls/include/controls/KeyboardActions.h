// The actions that open a keyboard for a control: at once, or queued as a kit command. A second
// click on a field whose keyboard is open closes it.
#pragma once

#include <controls/Button.h>

#include <kit/GUICommand.h>
#include <kit/GUIObject.h>

#include <cstdint>

namespace Controls {

// The close that the close-keyboard special function performs.
inline constexpr uint16_t CloseKeyboardFunction = 1156;

// Opens (or, for the edit target of the open keyboard, closes) the keyboard for the control.
void RunKeyboardFor(ControlBase* control, uint16_t keyboard);

class KeyboardAction final : public ItemAction
{
public:
    // The second value is kept for the keyboards that read it; the action itself does not.
    KeyboardAction(ControlBase* control, uint16_t keyboard, uint16_t second = 0)
        : m_Control(control), m_Keyboard(keyboard), m_Second(second)
    {}
    void Execute() override { RunKeyboardFor(m_Control, m_Keyboard); }
    uint16_t GetKeyboard() const { return m_Keyboard; }
    uint16_t GetSecond() const { return m_Second; }

private:
    ControlBase* m_Control;
    uint16_t m_Keyboard;
    uint16_t m_Second;
};

class KeyboardCommand final : public CGUICommand
{
public:
    KeyboardCommand(ControlBase* control, uint16_t keyboard);
    void Do() override;

private:
    CGUIObjectHandle m_Control;
    uint16_t m_Keyboard;
};

class QueuedKeyboardAction final : public ItemAction
{
public:
    QueuedKeyboardAction(ControlBase* control, uint16_t keyboard)
        : m_Control(control), m_Keyboard(keyboard)
    {}
    void Execute() override;
    uint16_t GetKeyboard() const { return m_Keyboard; }

private:
    ControlBase* m_Control;
    uint16_t m_Keyboard;
};

} // namespace Controls
