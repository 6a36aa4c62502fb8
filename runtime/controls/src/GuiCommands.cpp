/*
 * Commands that the GUI posts to act on screens, keyboards, language and alarm history, plus the
 * shutdown sequence. Each looks up the service it needs when it runs and does nothing if that
 * service is absent. Some commands post others, so the order of posting is part of how they work.
 */
#include <controls/GuiCommands.h>

#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

#include <runner/InputLock.h>
#include <runner/RunnerGUI.h>

#include <alarms/ServiceAbs.h>

namespace Controls {

namespace {

constexpr uint8_t MainScriptTable = 0;

// The shutdown's block of the input: never released while the process runs.
InputLockToken& ShutdownBlock()
{
    static InputLockToken token;
    return token;
}

} // namespace

SaveHistoryCommand::SaveHistoryCommand(Alarm::ServiceAbs* alarms, bool systemRecords,
                                       std::string fileName, uint16_t value, char separator,
                                       uint32_t startTime)
    : m_Alarms(alarms), m_SystemRecords(systemRecords), m_FileName(std::move(fileName)),
      m_Value(value), m_Separator(separator), m_StartTime(startTime)
{}

void SaveHistoryCommand::Do()
{
    if (m_Alarms != nullptr)
        m_Alarms->SaveHistoryInFile(m_SystemRecords, m_FileName, m_Separator, m_StartTime);
}

// Takes the screen first, then posts the wrapped command and the release behind it, so the screen
// stays held until the wrapped command has had its turn. The wrapped command is moved out, so Do()
// is good for one run.
void BusyScreenCommand::Do()
{
    if (VisualizationAbs* visualization = GetServices().visualization)
        visualization->AcquireScreen(m_Screen);
    PostCommand(std::move(m_Wrapped));
    PostCommand(std::make_shared<ReleaseScreenCommand>(m_Screen));
}

void ReleaseScreenCommand::Do()
{
    if (VisualizationAbs* visualization = GetServices().visualization)
        visualization->ReleaseScreen(m_Screen);
}

void KeyboardLayoutCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    if (m_Code != NoKeyboard && visualization != nullptr)
        visualization->ApplyKeyboardLayout(m_Code);
}

void KeyboardRequestCommand::Do()
{
    VisualizationAbs* visualization = GetServices().visualization;
    if (m_Screen != NoScreen && visualization != nullptr)
        visualization->OpenKeyboard(m_Screen, nullptr, m_Binding, m_Data);
}

void LanguageCommand::Do()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    if (runner == nullptr)
        return;
    UsersAbs* users = GetServices().users;
    bool changed = false;
    // With a user logged in, the result is whether the user's language could be stored; otherwise
    // it is whether the runner's language changed. The screen refresh depends on the change alone,
    // in both cases.
    if (users != nullptr && users->IsLoggedIn()) {
        changed = runner->SetLanguage(m_Language, false);
        m_Result = users->SetCurrentUserLanguage(m_Language);
    } else {
        changed = runner->SetLanguage(m_Language, true);
        m_Result = changed;
    }
    VisualizationAbs* visualization = GetServices().visualization;
    if (m_Refresh && changed && visualization != nullptr)
        visualization->ShowCurrentScreenAgain();
}

void PostCallbackDialog(CGUICommandPtr command, uint16_t screen)
{
    PostCommand(std::make_shared<BusyScreenCommand>(screen, std::move(command)));
}

void PostKeyboardLayoutCommand(uint16_t code)
{
    PostCommand(std::make_shared<KeyboardLayoutCommand>(code));
}

// Touch locks are released and input is blocked before services stop, so no new input arrives
// during the shutdown. The splash goes up next, then the current screen's script is run if it
// exists. Quitting is posted, not done here, which lets the caller, such as a button action,
// return first.
void ShutDownGui()
{
    const Services& services = GetServices();
    if (services.shutdown != nullptr)
        services.shutdown->ReleaseTouchLocks();
    if (std::shared_ptr<InputLock> lock = InputLockHolder::Get())
        ShutdownBlock() = lock->Block(true);
    // Keeping the token in static storage holds the block after this function returns.
    if (services.shutdown != nullptr) {
        services.shutdown->StopServices();
        // The taskbar of the other platform has no counterpart here.
        services.shutdown->ShowSplash("Shutting down...");
    }
    if (services.visualization != nullptr && services.visualization->HasCurrentScreen() &&
        services.scripts != nullptr) {
        const uint16_t script = services.visualization->GetCurrentScreenScript();
        if (services.scripts->HasScript(script))
            services.scripts->Execute(script, 0, MainScriptTable);
    }
    PostCommand(std::make_shared<CGUIQuitCmd>());
}

} // namespace Controls
