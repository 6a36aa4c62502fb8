#include <controls/KeyboardActions.h>

#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

namespace Controls {

void RunKeyboardFor(ControlBase* control, uint16_t keyboard)
{
    VisualizationAbs* visualization = GetServices().visualization;
    if (control == nullptr || keyboard == NoKeyboard || visualization == nullptr)
        return;
    if (control->IsEditTarget()) {
        visualization->CloseKeyboard(false, CloseKeyboardFunction, NoScript);
        return;
    }
    visualization->OpenKeyboard(keyboard, control, control->GetOwnFormatter(), 0);
}

KeyboardCommand::KeyboardCommand(ControlBase* control, uint16_t keyboard)
    : m_Control(control != nullptr ? control->GetOwner() : nullptr), m_Keyboard(keyboard)
{}

void KeyboardCommand::Do()
{
    // A screen change queued before this command may have destroyed the control.
    RunKeyboardFor(dynamic_cast<ControlBase*>(m_Control.Get()), m_Keyboard);
}

void QueuedKeyboardAction::Execute()
{
    if (m_Control != nullptr && m_Keyboard != NoKeyboard)
        PostCommand(std::make_shared<KeyboardCommand>(m_Control, m_Keyboard));
}

} // namespace Controls
