// What the runtime window does with its own messages before the kit sees the rest: closing,
// system-menu commands, the start of a pen or touch contact, and its moves, which the windows
// that follow it (video windows) get as well.
#pragma once

#include <runner/WndWindow.h>

#include <app/SystemMenu.h>
#include <platform/MessageQueue.h>

#include <functional>
#include <vector>

namespace Wnd {

namespace Msg {
inline constexpr uint32_t SysCommand = 0x0112;
// A new pen or touch contact at a screen point (x, y in the signed 16-bit halves of lParam).
inline constexpr uint32_t ContactStart = 0x02CC;
} // namespace Msg

// The windows of this process that follow the runtime window's moves, in the order they were
// added, each once. GUI thread only.
class WindowRegistry
{
public:
    static WindowRegistry& Instance();
    // Forgets the followers; the next Instance() starts empty.
    static void Destroy();

    void Add(Platform::WindowHandle window);
    void Remove(Platform::WindowHandle window);
    const std::vector<Platform::WindowHandle>& GetFollowers() const { return m_Followers; }
    // Posts the move (wParam 0, the given lParam) to every follower.
    void ForwardMove(Platform::MessageQueue& queue, intptr_t lParam) const;

private:
    std::vector<Platform::WindowHandle> m_Followers;
};

class MainWindowProcedure
{
public:
    // isActive tells whether the window has the input focus (empty: never, so that a contact
    // always brings it to the top).
    MainWindowProcedure(Window& window, WndExtras::SystemMenu menu,
                        std::function<bool()> isActive = nullptr);

    // True for the messages handled here. Close saves the position and closes the window; a
    // system command goes to the menu and is handled whatever it is (the touch-status reset
    // is not reachable this way); a contact start posts the press at once and brings the window
    // up, then leaves the message to the kit, as it does a move after forwarding it.
    bool operator()(const Platform::Message& msg);

private:
    void ContactStart(intptr_t lParam);

    Window& m_Window;
    WndExtras::SystemMenu m_Menu;
    std::function<bool()> m_IsActive;
};

} // namespace Wnd
