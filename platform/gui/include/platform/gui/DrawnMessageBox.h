// A message box that the runtime draws itself on SDL2: a window with the text and an OK button,
// for displays where SDL2's own box cannot be shown.
#pragma once

#include <string>

namespace Platform::Gui {

// Shows the box and returns when the operator confirms it (the button, Return, Escape or the
// window's close). False when no window or font can be had.
bool ShowDrawnMessageBox(const std::string& caption, const std::string& text);

// Ends the box that is shown, as its OK would, and every later one at once. Any thread.
void DismissDrawnMessageBoxes();

} // namespace Platform::Gui
