// The tray icon of the web daemon: an item of the desktop's notification area with a small menu,
// on the session bus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Gui {

struct TrayMenuItem
{
    uint32_t command = 0;
    std::string label;
};

struct TrayIconOptions
{
    std::string tip;
    std::string iconName = "network-server";
    std::vector<TrayMenuItem> menu;
    // The command of the chosen menu item; activating the icon chooses the first item.
    std::function<void(uint32_t command)> onCommand;
};

// Everything on the thread that made it, which calls Process regularly.
class TrayIconAbs
{
public:
    virtual ~TrayIconAbs() = default;
    // Handles what arrived for the icon; calls onCommand for chosen items.
    virtual void Process() = 0;
    // Readable when Process has work.
    virtual int GetFd() const = 0;
};

// nullptr with the reason when there is no session bus, nothing on it shows tray items, or the
// item cannot be registered.
std::unique_ptr<TrayIconAbs> CreateTrayIcon(TrayIconOptions options, std::string& reason);

} // namespace Platform::Gui
