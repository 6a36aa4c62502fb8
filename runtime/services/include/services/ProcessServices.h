// Small process-level services: the system's version, the service test, the taskbar and the
// PC speaker.
#pragma once

#include <functional>
#include <string>

namespace Tiller::Utility {

// Major and minor number of the running kernel's release ("6.1.0-18-amd64" gives 6 and 1); both
// 0 when the release cannot be read.
void GetOsVersion(unsigned& major, unsigned& minor);
// Major, ".", minor.
std::string GetOsVersionText();

// Whether the process runs without an interactive session, the way a service does: neither a
// display (DISPLAY, WAYLAND_DISPLAY) nor a terminal on its standard input. A heuristic; Linux has
// no service token to ask.
bool IsService();

// Linux desktops have no shared taskbar that a program may hide, and full screen is the window
// layer's business: these keep the runtime's calls and do nothing.
namespace Taskbar {
void Find(std::function<bool()> hideTaskbarQuery);
void Hide();
void Show();
} // namespace Taskbar

// No PC speaker is driven: the call is kept and does nothing.
namespace Sound {
void Beep(unsigned frequencyHz, unsigned durationMs);
} // namespace Sound

} // namespace Tiller::Utility
