/*
 * Puts up a tray icon with a three-entry menu and turns each chosen entry into one of the
 * callbacks handed over at construction. The icon may fail to be created; the handler then still
 * works, and Process() does nothing.
 */
#include "runner/SystemTrayHandler.h"

#include <services/LogSetup.h>

#include <atomic>

namespace Wnd {
namespace {

std::atomic<bool> g_AbsenceLogged{false};

} // namespace

SystemTrayHandler::SystemTrayHandler(Actions actions) : m_Actions(std::move(actions))
{
    Platform::Gui::TrayIconOptions options;
    options.tip = "Corvin Web Daemon";
    options.menu = {
        {CommunicationCommand, "&Communication"}, {AboutCommand, "&About"}, {ExitCommand, "E&xit"}};
    // The lambda holds this, so the handler must stay at its address for as long as the icon can
    // report commands.
    options.onCommand = [this](uint32_t command) { OnCommand(command); };
    std::string reason;
    m_Icon = Platform::Gui::CreateTrayIcon(std::move(options), reason);
    // exchange() returns the earlier value, so only the first failure in the process is logged.
    if (!m_Icon && !g_AbsenceLogged.exchange(true))
        HALYARD_LOG(kc::Logger::Log::Info, "Window")
            << "The web daemon runs without a tray icon: " << reason << std::endl;
}

bool SystemTrayHandler::OnCommand(uint32_t command)
{
    const std::function<void()>* action = command == CommunicationCommand
                                              ? &m_Actions.showComPortDialog
                                          : command == AboutCommand ? &m_Actions.showAboutDialog
                                          : command == ExitCommand  ? &m_Actions.shutDownGui
                                                                    : nullptr;
    if (!action)
        return false;
    // A known command whose callback is empty still returns true; only an unknown id returns
    // false.
    if (*action)
        (*action)();
    return true;
}

void SystemTrayHandler::Process()
{
    if (m_Icon)
        m_Icon->Process();
}

} // namespace Wnd
