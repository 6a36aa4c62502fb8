#include <startup/ProgramUserServices.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ControlServices.h>
#include <controls/GuiCommands.h>
#include <controls/ScreenChangeRequest.h>
#include <eventlog/HalyardLogServer.h>
#include <runner/RunnerGUI.h>
#include <scripts/ScriptsAbs.h>
#include <services/DateTime.h>
#include <services/TimeoutThread.h>
#include <tags/PlcAccess.h>

#include <kit/GUICommand.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

namespace Startup {

namespace {

// Set on the GUI thread at a log-in, cleared at a logout, read by the time-out thread.
std::atomic<std::uint32_t> g_LogoutMs{0};

template <class Log> void ToLog(Log log)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        log(*server);
    }
}

} // namespace

bool ProgramUserServices::ReadValue(Tag::Value& value)
{
    return Tag::PlcAccess::Instance().ReadValue(&value);
}

bool ProgramUserServices::WriteValue(Tag::Value& value)
{
    return Tag::PlcAccess::Instance().WriteValue(&value);
}

void ProgramUserServices::LogUserLogin(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogUserLogin(name); });
}

void ProgramUserServices::LogUserLogout()
{
    g_LogoutMs = 0;
    ToLog([](HalyardLogServer& log) { log.LogUserLogout(); });
}

void ProgramUserServices::LogAutoLogout()
{
    g_LogoutMs = 0;
    ToLog([](HalyardLogServer& log) { log.LogAutoLogout(); });
}

void ProgramUserServices::LogNewUser(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogNewUser(name); });
}

void ProgramUserServices::LogDeleteUser(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogDeleteUser(name); });
}

void ProgramUserServices::LogChangePassword(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogChangePassword(name); });
}

void ProgramUserServices::LogLockUser(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogLockUser(name); });
}

void ProgramUserServices::LogUnlockUser(const std::string& name)
{
    ToLog([&name](HalyardLogServer& log) { log.LogUnlockUser(name); });
}

void ProgramUserServices::LogChangeGroup(const std::string& name, std::uint16_t group)
{
    ToLog([&name, group](HalyardLogServer& log) { log.LogChangeGroup(name, group); });
}

unsigned ProgramUserServices::Today()
{
    if (RunnerGUI* runner = RunnerGUI::Instance()) {
        return runner->GetDateTime().GetDayNumber();
    }
    return UserServicesAbs::Today();
}

std::uint8_t ProgramUserServices::GetLanguage()
{
    const RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetLanguage() : 0;
}

// A user's language holds while he is logged in; the configuration keeps its own, which the
// logout restores.
void ProgramUserServices::SetLanguage(std::uint8_t language)
{
    if (RunnerGUI* runner = RunnerGUI::Instance()) {
        runner->SetLanguage(language, true);
    }
}

std::uint8_t ProgramUserServices::ConfiguredLanguage()
{
    const ConfigurationAbs* configuration =
        m_Runtime != nullptr ? m_Runtime->GetConfiguration() : nullptr;
    return configuration != nullptr ? static_cast<std::uint8_t>(configuration->GetLanguage()) : 0;
}

void ProgramUserServices::RebuildScreen()
{
    if (Controls::VisualizationAbs* visualization = Controls::GetServices().visualization) {
        visualization->ShowCurrentScreenAgain();
    }
}

void ProgramUserServices::ChangeScreen(std::uint16_t screen)
{
    if (RunnerGUI::Instance() != nullptr) {
        ScreenChangeRequest(screen, 0).Execute();
    }
}

std::uint32_t ProgramUserServices::LogoutSeconds()
{
    const std::uint32_t ms = g_LogoutMs;
    return ms / 1000u + (ms % 1000u != 0 ? 1u : 0u);
}

void ProgramUserServices::SetLogoutTimeout(std::uint32_t ms)
{
    g_LogoutMs = ms;
    RunnerGUI* runner = RunnerGUI::Instance();
    Tiller::Utility::TimeoutThread* timeouts =
        runner != nullptr ? runner->GetTimeoutThread() : nullptr;
    if (timeouts == nullptr) {
        return;
    }
    timeouts->SetTimeout(
        static_cast<int>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())),
        Tiller::Utility::TimeoutThread::AutomaticLogout);
    timeouts->Restart();
}

void ProgramUserServices::PostToGui(std::function<void()> work)
{
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<Controls::CallbackCommand>(std::move(work), 0));
}

void ProgramUserServices::RunScript(std::uint16_t script)
{
    Scripting::ScriptsAbs* scripts = m_Runtime != nullptr ? m_Runtime->GetScripts() : nullptr;
    if (scripts != nullptr && scripts->HasScript(script)) {
        scripts->Execute(script, false, nullptr);
    }
}

} // namespace Startup
