// Modal message boxes with one OK button on the display, where a display is there.
#pragma once

#include <string>

namespace Platform {

enum class MessageBoxIcon
{
    None,
    Error,
    Warning,
    Information,
};

struct MessageBoxStyle
{
    bool topmost = false;
    bool foreground = false;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

// True when the process has a graphical display to show a box on.
bool HasDisplay();

// Shows the box and returns when the operator has confirmed it. False, without showing
// anything, when there is no display or the display's box service (SDL2) cannot be loaded; the
// caller then falls back to the console. Topmost and foreground are best effort.
bool ShowDisplayMessageBox(const std::string& caption, const std::string& text,
                           const MessageBoxStyle& style);

// A box drawn by the process itself, tried when SDL2's own box cannot be shown (on X11 it needs
// a helper program or the server's core fonts). True when it was shown and confirmed.
using DrawnMessageBox = bool (*)(const std::string& caption, const std::string& text);
void SetDrawnMessageBox(DrawnMessageBox box);

} // namespace Platform
