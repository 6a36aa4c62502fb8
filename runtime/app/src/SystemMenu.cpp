/*
 * Supplies the extra menu entries and runs the dialog callback of a chosen one; a known command
 * counts as handled even when its callback is empty.
 */
#include "app/SystemMenu.h"

namespace WndExtras {

std::vector<SystemMenu::Item> SystemMenu::Items()
{
    return {{0, ""}, {ComPortCommand, "Communication..."}, {AboutCommand, "About Halyard..."}};
}

bool SystemMenu::OnCommand(uint32_t command) const
{
    const std::function<void()>* action = nullptr;
    if (command == ComPortCommand)
        action = &showComPortDialog;
    else if (command == AboutCommand)
        action = &showAboutDialog;
    if (!action)
        return false;
    if (*action)
        (*action)();
    return true;
}

} // namespace WndExtras
