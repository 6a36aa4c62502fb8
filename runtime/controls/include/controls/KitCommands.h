// The kit commands that controls queue: work that must not run inside the pointer event that
// caused it (pop-ups, screen changes, scripts, log-out, dialogs) runs in the kit's command phase.
// A command that names a control holds it by the kit's weak handle and does nothing once it is
// gone.
#pragma once

#include <controls/Button.h>

#include <kit/GUICommand.h>
#include <kit/GUIObject.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace Tag {
class ValueFormatter;
}

namespace Controls {

class FileSelection;

// Queues with the kit's command handler; false when the handler refuses (closed after a quit).
bool PostCommand(CGUICommandPtr command);

// The button behind a weak handle; null once it is destroyed.
Button* ButtonOf(const CGUIObjectHandle& handle);

class RunScriptCommand : public CGUICommand
{
public:
    RunScriptCommand(uint16_t script, uint8_t flag, std::function<void()> completion);
    void Do() override;

protected:
    uint16_t m_Script;
    uint8_t m_Flag;
    std::function<void()> m_Completion;
};

// Queues the script's own command, so that the script runs after the screen change that queued
// this one has completed.
class RunScriptRelayCommand final : public RunScriptCommand
{
public:
    using RunScriptCommand::RunScriptCommand;
    void Do() override;
};

// What the root visualization runs at the end of a screen change with a pending script.
class RunScriptAction final : public ItemAction
{
public:
    RunScriptAction(uint16_t script, uint8_t flag, std::function<void()> completion);
    void Execute() override;

private:
    uint16_t m_Script;
    uint8_t m_Flag;
    std::function<void()> m_Completion;
};

// Option bit 0 clear: the first set of transitions; bit 1: touching outside closes it.
class OpenPopupCommand final : public CGUICommand
{
public:
    OpenPopupCommand(uint16_t screen, uint8_t position, uint8_t option, Button* button);
    // The screen object that a pop-up button keeps; nothing once it is gone.
    OpenPopupCommand(CGUICompositeObject* screen, uint8_t position, uint8_t option, Button* button);
    void Do() override;

private:
    uint16_t m_Screen;
    uint8_t m_Position;
    uint8_t m_Option;
    CGUIObjectHandle m_Button;
    bool m_HasButton;
    CGUIObjectHandle m_Object;
    bool m_HasObject = false;
};

class ClosePopupCommand final : public CGUICommand
{
public:
    void Do() override;
};

class ShowScreenCommand final : public CGUICommand
{
public:
    ShowScreenCommand(Button* button, uint16_t screen, const std::array<uint16_t, 3>& values,
                      const std::array<uint8_t, 5>& bytes);
    void Do() override;

private:
    CGUIObjectHandle m_Button;
    bool m_HasButton;
    uint16_t m_Screen;
    std::array<uint16_t, 3> m_Values;
    std::array<uint8_t, 5> m_Bytes;
};

class LogoutCommand final : public CGUICommand
{
public:
    LogoutCommand(bool keepScreen, bool kind) : m_KeepScreen(keepScreen), m_Kind(kind) {}
    void Do() override;

private:
    bool m_KeepScreen;
    bool m_Kind;
};

// Runs an item action; the command owns it.
class ActionCommand final : public CGUICommand
{
public:
    explicit ActionCommand(std::unique_ptr<ItemAction> action) : m_Action(std::move(action)) {}
    void Do() override;

private:
    std::unique_ptr<ItemAction> m_Action;
};

// The binding belongs to the control named (when one is), so the dialog opens only while that
// control lives.
class SelectionDialogCommand final : public CGUICommand
{
public:
    SelectionDialogCommand(Tag::ValueFormatter* binding, std::unique_ptr<FileSelection> list,
                           uint8_t kind, uint8_t flag, uint16_t screen,
                           CGUIObject* owner = nullptr);
    ~SelectionDialogCommand() override;
    void Do() override;

private:
    Tag::ValueFormatter* m_Binding;
    std::unique_ptr<FileSelection> m_List;
    CGUIObjectHandle m_Owner;
    bool m_HasOwner;
    uint8_t m_Kind;
    uint8_t m_Flag;
    uint16_t m_Screen;
};

inline constexpr uint16_t ListSelectionDialog = 65115;

void OpenSelectionDialog(uint16_t screen, Tag::ValueFormatter* binding,
                         std::unique_ptr<FileSelection> list, uint8_t kind, uint8_t flag,
                         CGUIObject* owner = nullptr);
void OpenListSelectionDialog(Tag::ValueFormatter* binding, std::unique_ptr<FileSelection> list,
                             uint8_t kind, uint8_t flag);

} // namespace Controls
