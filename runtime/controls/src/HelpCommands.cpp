/*
 * Opens help for a control or an alarm by way of posted commands. An action builds its command
 * once and posts that same object on each Execute(), so the command must stay valid for repeated
 * runs.
 */
#include <controls/HelpCommands.h>

#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

namespace Controls {

HelpCommand::HelpCommand(uint16_t help, uint32_t value, ControlBase* control)
    : m_Help(help), m_Value(value), m_Control(control != nullptr ? control->GetOwner() : nullptr),
      m_HasControl(control != nullptr)
{}

void HelpCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    auto* control = dynamic_cast<ControlBase*>(m_Control.Get());
    if (m_Help == NoHelp || visualization == nullptr || (m_HasControl && control == nullptr))
        return;
    visualization->OpenHelp(m_Help, m_Value, control);
}

void AlarmHelpCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    if (m_Help != NoHelp && visualization != nullptr)
        visualization->OpenAlarmHelp(m_Help, m_Alarm);
}

HelpCommandAction::HelpCommandAction(uint16_t help, uint32_t value, ControlBase* control)
    : m_Command(std::make_shared<HelpCommand>(help, value, control))
{}

HelpCommandAction::HelpCommandAction(uint16_t help, const Alarm::Alarm& alarm)
    : m_Command(std::make_shared<AlarmHelpCommand>(help, alarm))
{}

void HelpCommandAction::Execute()
{
    PostCommand(m_Command);
}

} // namespace Controls
