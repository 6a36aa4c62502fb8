#include <controls/KitCommands.h>

#include <controls/ControlServices.h>
#include <controls/FileSelection.h>

#include <kit/GUICompositeObject.h>

namespace Controls {

namespace {

constexpr uint8_t MainScriptTable = 0;

} // namespace

bool PostCommand(CGUICommandPtr command)
{
    return CGUICommandHandler::Instance().AddCommand(std::move(command));
}

Button* ButtonOf(const CGUIObjectHandle& handle)
{
    return handle.GetAs<Button>();
}

RunScriptCommand::RunScriptCommand(uint16_t script, uint8_t flag, std::function<void()> completion)
    : m_Script(script), m_Flag(flag), m_Completion(std::move(completion))
{}

void RunScriptCommand::Do()
{
    if (ScriptsAbs* scripts = GetServices().scripts)
        scripts->Execute(m_Script, m_Flag, MainScriptTable);
    if (m_Completion)
        m_Completion();
}

void RunScriptRelayCommand::Do()
{
    PostCommand(std::make_shared<RunScriptCommand>(m_Script, m_Flag, m_Completion));
}

RunScriptAction::RunScriptAction(uint16_t script, uint8_t flag, std::function<void()> completion)
    : m_Script(script), m_Flag(flag), m_Completion(std::move(completion))
{}

void RunScriptAction::Execute()
{
    PostCommand(std::make_shared<RunScriptRelayCommand>(m_Script, m_Flag, m_Completion));
}

OpenPopupCommand::OpenPopupCommand(uint16_t screen, uint8_t position, uint8_t option,
                                   Button* button)
    : m_Screen(screen), m_Position(position), m_Option(option), m_Button(button),
      m_HasButton(button != nullptr)
{}

OpenPopupCommand::OpenPopupCommand(CGUICompositeObject* screen, uint8_t position, uint8_t option,
                                   Button* button)
    : m_Screen(NoScreen), m_Position(position), m_Option(option), m_Button(button),
      m_HasButton(button != nullptr), m_Object(screen), m_HasObject(true)
{}

void OpenPopupCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    Button* button = ButtonOf(m_Button);
    if (visualization == nullptr || (m_HasButton && button == nullptr))
        return;
    if (m_HasObject) {
        if (auto* screen = m_Object.GetAs<CGUICompositeObject>())
            visualization->ShowDialogScreenObject(*screen, m_Position, (m_Option & 0x01) == 0,
                                                  (m_Option & 0x02) != 0, button);
        return;
    }
    if (m_Screen == NoScreen)
        return;
    visualization->ShowDialogScreen(m_Screen, m_Position, (m_Option & 0x01) == 0,
                                    (m_Option & 0x02) != 0, button);
}

void ClosePopupCommand::Do()
{
    if (VisualizationAbs* visualization = GetServices().visualization)
        visualization->CloseDialogScreen(true);
}

ShowScreenCommand::ShowScreenCommand(Button* button, uint16_t screen,
                                     const std::array<uint16_t, 3>& values,
                                     const std::array<uint8_t, 5>& bytes)
    : m_Button(button), m_HasButton(button != nullptr), m_Screen(screen), m_Values(values),
      m_Bytes(bytes)
{}

void ShowScreenCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    Button* button = ButtonOf(m_Button);
    if (m_Screen == NoScreen || visualization == nullptr || (m_HasButton && button == nullptr))
        return;
    visualization->OpenPopupScreen(button, m_Screen, m_Bytes, m_Values);
}

void LogoutCommand::Do()
{
    if (UsersAbs* users = GetServices().users)
        users->Logout(m_KeepScreen, m_Kind);
}

void ActionCommand::Do()
{
    if (m_Action)
        m_Action->Execute();
}

SelectionDialogCommand::SelectionDialogCommand(Tag::ValueFormatter* binding,
                                               std::unique_ptr<FileSelection> list, uint8_t kind,
                                               uint8_t flag, uint16_t screen, CGUIObject* owner)
    : m_Binding(binding), m_List(std::move(list)), m_Owner(owner), m_HasOwner(owner != nullptr),
      m_Kind(kind), m_Flag(flag), m_Screen(screen)
{}

SelectionDialogCommand::~SelectionDialogCommand() = default;

void SelectionDialogCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    if (visualization == nullptr || (m_HasOwner && !m_Owner))
        return;
    visualization->ShowSelectionDialog(m_Binding, std::move(m_List), m_Kind, m_Flag, m_Screen);
}

void OpenSelectionDialog(uint16_t screen, Tag::ValueFormatter* binding,
                         std::unique_ptr<FileSelection> list, uint8_t kind, uint8_t flag,
                         CGUIObject* owner)
{
    PostCommand(std::make_shared<SelectionDialogCommand>(binding, std::move(list), kind, flag,
                                                         screen, owner));
}

void OpenListSelectionDialog(Tag::ValueFormatter* binding, std::unique_ptr<FileSelection> list,
                             uint8_t kind, uint8_t flag)
{
    OpenSelectionDialog(ListSelectionDialog, binding, std::move(list), kind, flag);
}

} // namespace Controls
