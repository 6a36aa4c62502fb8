// What the runtime program lays over its screens: the system-message view's display (the banner,
// the fatal error dialog and the message window) and the touch manager's acknowledge overlay;
// and the deferred calls of the runtime's queue that act on the runner GUI and its screens.
#pragma once

#include <memory>

class CGUI;
class Runtime;

namespace Controls {
class KitSystemMessageDisplay;
class SystemImagePopups;
class TouchOverlayPopups;
} // namespace Controls

namespace Tiller::Utility {
class DeferredCallQueue;
}

namespace Startup {

// GUI thread. Made once the runner GUI has its root visualization; while it lives, system
// messages show on the root and the touch manager locks the touch through the overlay.
class ScreenOverlays
{
public:
    // Initialises the system-message view with the project's message font and the runtime's
    // message table, tags and event log, and makes the touch manager's overlay when the runtime
    // has a touch manager. Both must outlive this object.
    ScreenOverlays(CGUI& root, Runtime& runtime);
    // The view and the touch manager let go of the overlays before they go.
    ~ScreenOverlays();
    // The start-up's step that attaches the root to the touch manager: it gets the overlay and
    // registers its controller's callbacks. Nothing without a touch manager.
    void AttachTouchManager();
    ScreenOverlays(const ScreenOverlays&) = delete;
    ScreenOverlays& operator=(const ScreenOverlays&) = delete;

    Controls::KitSystemMessageDisplay& GetMessageDisplay() const { return *m_Display; }
    // Null without a touch manager.
    Controls::TouchOverlayPopups* GetTouchPopups() const { return m_TouchPopups.get(); }

private:
    Runtime& m_Runtime;
    std::unique_ptr<Controls::KitSystemMessageDisplay> m_Display;
    // The touch manager's system image popups (its lock symbol); they go after the overlay.
    std::unique_ptr<Controls::SystemImagePopups> m_ImagePopups;
    std::unique_ptr<Controls::TouchOverlayPopups> m_TouchPopups;
};

// Puts the program's handlers into the queue: 0 redraws the front screens' values (after a
// conversion changed), 1 refreshes a parameter table, 2 removes a system-message banner, 3
// changes the language to the argument, 5 and 9 settle and scroll a sub-screen container.
// The handlers reach the runner GUI and the root visualization through their instances and do
// nothing without them.
void InstallDeferredCalls(Tiller::Utility::DeferredCallQueue& queue);
// Takes them out again.
void RemoveDeferredCalls(Tiller::Utility::DeferredCallQueue& queue);

} // namespace Startup
