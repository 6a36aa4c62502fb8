// The web daemon's tray icon with its menu: "&Communication", "&About" and "E&xit".
#pragma once

#include <platform/gui/TrayIcon.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Wnd {

class SystemTrayHandler
{
public:
    static constexpr uint32_t CommunicationCommand = 40009;
    static constexpr uint32_t AboutCommand = 40001;
    static constexpr uint32_t ExitCommand = 40002;

    struct Actions
    {
        std::function<void()> showComPortDialog;
        std::function<void()> showAboutDialog;
        std::function<void()> shutDownGui;
    };

    // Without a tray on the session bus the daemon runs without an icon, which it logs once.
    explicit SystemTrayHandler(Actions actions);

    // True for the commands of the menu.
    bool OnCommand(uint32_t command);
    // Handles the icon's clicks; GUI thread, once per turn of the main loop.
    void Process();
    bool HasIcon() const { return m_Icon != nullptr; }

private:
    Actions m_Actions;
    std::unique_ptr<Platform::Gui::TrayIconAbs> m_Icon;
};

} // namespace Wnd
