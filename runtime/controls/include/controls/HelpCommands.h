// The help actions: the command button's (item type 1012) and the lists' help for a help
// number, and the alarm list's help for an alarm. The action keeps its command and queues the
// same object again on every click.
#pragma once

#include <controls/Button.h>

#include <alarms/Alarm.h>

#include <kit/GUICommand.h>
#include <kit/GUIObject.h>

#include <cstdint>
#include <memory>

namespace Controls {

inline constexpr uint16_t NoHelp = 0xFFFF;

class HelpCommand final : public CGUICommand
{
public:
    HelpCommand(uint16_t help, uint32_t value, ControlBase* control);
    void Do() override;

private:
    uint16_t m_Help;
    uint32_t m_Value;
    CGUIObjectHandle m_Control;
    bool m_HasControl;
};

class AlarmHelpCommand final : public CGUICommand
{
public:
    AlarmHelpCommand(uint16_t help, const Alarm::Alarm& alarm) : m_Help(help), m_Alarm(alarm) {}
    void Do() override;

private:
    uint16_t m_Help;
    Alarm::Alarm m_Alarm;
};

class HelpCommandAction final : public ItemAction
{
public:
    HelpCommandAction(uint16_t help, uint32_t value, ControlBase* control);
    HelpCommandAction(uint16_t help, const Alarm::Alarm& alarm);
    void Execute() override;
    const CGUICommandPtr& GetCommand() const { return m_Command; }

private:
    CGUICommandPtr m_Command;
};

} // namespace Controls
