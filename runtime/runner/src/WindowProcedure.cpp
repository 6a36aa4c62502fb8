/*
 * Reacts to the main window's platform messages and passes its moves on to the windows listed in a
 * process-wide registry. MainWindowProcedure returns true for close and system commands, which it
 * deals with itself, and false for moves, contacts and unknown messages, where it acts at most in
 * addition to other handling.
 */
#include "runner/WindowProcedure.h"

#include <algorithm>
#include <memory>

namespace Wnd {

namespace {
std::unique_ptr<WindowRegistry> g_Registry;
} // namespace

WindowRegistry& WindowRegistry::Instance()
{
    if (!g_Registry)
        g_Registry = std::make_unique<WindowRegistry>();
    return *g_Registry;
}

void WindowRegistry::Destroy()
{
    g_Registry.reset();
}

void WindowRegistry::Add(Platform::WindowHandle window)
{
    // A window is listed once however often it is added, so it gets one message per move and a
    // single Remove() takes it out.
    if (std::find(m_Followers.begin(), m_Followers.end(), window) == m_Followers.end())
        m_Followers.push_back(window);
}

void WindowRegistry::Remove(Platform::WindowHandle window)
{
    const auto it = std::find(m_Followers.begin(), m_Followers.end(), window);
    if (it != m_Followers.end())
        m_Followers.erase(it);
}

void WindowRegistry::ForwardMove(Platform::MessageQueue& queue, intptr_t lParam) const
{
    // Followers receive the main window's own lParam unchanged, not a position of their own.
    for (const Platform::WindowHandle follower : m_Followers)
        queue.Post(follower, Platform::Msg::Move, 0, lParam);
}

MainWindowProcedure::MainWindowProcedure(Window& window, WndExtras::SystemMenu menu,
                                         std::function<bool()> isActive)
    : m_Window(window), m_Menu(std::move(menu)), m_IsActive(std::move(isActive))
{}

bool MainWindowProcedure::operator()(const Platform::Message& msg)
{
    switch (msg.message) {
    case Platform::Msg::Close:
        // The position is saved first because Close() can start the shutdown of the GUI.
        m_Window.SavePosition();
        m_Window.Close();
        return true;
    case Platform::Msg::Move:
        WindowRegistry::Instance().ForwardMove(m_Window.GetPlatformWindow().Queue(), msg.lParam);
        return false;
    case Msg::SysCommand:
        m_Menu.OnCommand(static_cast<uint32_t>(msg.wParam));
        return true;
    case Msg::ContactStart:
        ContactStart(msg.lParam);
        return false;
    default:
        return false;
    }
}

// The press reaches the GUI at once, without waiting for the system's press-and-hold; the release
// comes with the contact's own end.
void MainWindowProcedure::ContactStart(intptr_t lParam)
{
    Platform::Gui::RuntimeWindowAbs& window = m_Window.GetPlatformWindow();
    int left = 0;
    int top = 0;
    window.GetPosition(left, top);
    // Subtracting the window's position makes the point relative to it: a contact at 500,300 with
    // the window at 400,250 is posted as 100,50.
    const int x = Platform::PointParamX(lParam) - left;
    const int y = Platform::PointParamY(lParam) - top;
    // A contact above the window's top position posts no press, but the window can still be raised
    // below.
    if (y >= 0)
        window.Queue().Post(m_Window.GetHandle(), Platform::Msg::LButtonDown,
                            Platform::MouseKey::Left, Platform::MakePointParam(x, y));
    // Without an activity callback the window counts as inactive and is raised on every contact.
    if (!m_IsActive || !m_IsActive())
        m_Window.BringToTop();
}

} // namespace Wnd
