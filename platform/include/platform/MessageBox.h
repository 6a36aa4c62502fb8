// Modal message boxes with one OK button on the display, where a display is there.
#pragma once

#include <functional>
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

// Shows the box and returns when the operator has confirmed it or DismissMessageBoxes ended it.
// False, without showing anything, when there is no display, the display's box service (SDL2)
// cannot be loaded or the boxes were dismissed; the caller then falls back to the console.
// Topmost and foreground are best effort. A helper process that shows the box ends with this
// process.
bool ShowDisplayMessageBox(const std::string& caption, const std::string& text,
                           const MessageBoxStyle& style);

// A box drawn by the process itself, tried when SDL2's own box cannot be shown (on X11 it needs
// a helper program or the server's core fonts). True when it was shown and confirmed. The
// dismiss function ends every drawn box that is shown, from any thread.
using DrawnMessageBox = bool (*)(const std::string& caption, const std::string& text);
using DismissDrawnMessageBoxes = void (*)();
void SetDrawnMessageBox(DrawnMessageBox box, DismissDrawnMessageBoxes dismiss = nullptr);

// The process is closing (a close signal): every box that is shown ends as if confirmed, and
// later boxes are not shown (ShowDisplayMessageBox gives false). Any thread.
void DismissMessageBoxes();

namespace detail {
// Runs show, a call that may fork a helper process that shows a box and waits for it (as SDL2's
// X11 box does), so that a child forked meanwhile takes back the signals this process blocks,
// dies with this process and is ended by DismissMessageBoxes. Returns what show returns.
int ShowInHelperProcess(const std::function<int()>& show);
} // namespace detail

} // namespace Platform
