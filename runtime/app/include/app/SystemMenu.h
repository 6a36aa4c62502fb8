// The runtime window's system menu: its entries and the handler of their commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WndExtras {

class SystemMenu
{
public:
    static constexpr uint32_t ComPortCommand = 104;
    static constexpr uint32_t AboutCommand = 105;

    struct Item
    {
        uint32_t command = 0; // 0: a separator
        std::string text;
    };

    // A separator, "Communication..." and "About Halyard...".
    static std::vector<Item> Items();

    std::function<void()> showComPortDialog;
    std::function<void()> showAboutDialog;

    // True for the two commands of the menu. Every other command is left to the window, the
    // touch-status reset among them: it is reached only from inside the process.
    bool OnCommand(uint32_t command) const;
};

} // namespace WndExtras
