/*
 * Creates the runner's windows and looks after the main window's position and frame. WindowWin
 * reads its place from the position store, checks it against the displays and writes it back on
 * SavePosition(). m_SavedRect remembers where the framed window stood, so that showing the frame
 * again can return it there. WindowNoGUI wraps a headless window and has only its closing to
 * decide. In both classes closing means calling the shutdown callback, if there is one.
 */
#include "runner/WndWindow.h"

#include <app/ConfigurationAbs.h>
#include <platform/gui/Displays.h>

namespace Wnd {
namespace {

// Keeps only a reference, so the configuration must outlive the store and the window that owns it.
class ConfigurationPositionStore final : public PositionStoreAbs
{
public:
    explicit ConfigurationPositionStore(ConfigurationAbs& configuration)
        : m_Configuration(configuration)
    {}
    bool GetPosition(int32_t& x, int32_t& y) const override
    {
        return m_Configuration.GetWindowPos(x, y);
    }
    void SetPosition(int32_t x, int32_t y) override { m_Configuration.SetWindowPos(x, y); }
    bool GetFrameVisible() const override { return m_Configuration.GetWindowFrameVisible(); }

private:
    ConfigurationAbs& m_Configuration;
};

std::vector<Rect> SystemDisplays()
{
    std::vector<Rect> displays;
    // Turns position and size into edges, with right and bottom just outside the display: x 1920
    // with width 1280 gives 1920 to 3200.
    for (const Platform::Gui::DisplayBounds& d : Platform::Gui::GetDisplays())
        displays.push_back({d.x, d.y, d.x + d.width, d.y + d.height});
    return displays;
}

bool Intersects(const Rect& a, const Rect& b)
{
    // The strict comparisons leave out rectangles that merely touch: one starting at x 1920 does
    // not meet a display ending at 1920.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The display that holds the point, else the nearest one by the distance of their corners.
const Rect* NearestDisplay(const std::vector<Rect>& displays, int x, int y)
{
    const Rect* best = nullptr;
    long long bestDistance = 0;
    for (const Rect& d : displays) {
        // The gap to the nearest pixel of the display, 0 inside it: with right at 1920, x 1919
        // gives 0 and x 1920 gives 1.
        const long long dx = x < d.left ? d.left - x : x >= d.right ? x - d.right + 1 : 0;
        const long long dy = y < d.top ? d.top - y : y >= d.bottom ? y - d.bottom + 1 : 0;
        const long long distance = dx * dx + dy * dy;
        // On equal distances the earlier display stays. The result points into the caller's
        // vector, which must outlive its use, and is null for an empty list.
        if (!best || distance < bestDistance) {
            best = &d;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

std::unique_ptr<PositionStoreAbs> PositionStoreOf(ConfigurationAbs& configuration)
{
    return std::make_unique<ConfigurationPositionStore>(configuration);
}

WindowWin::WindowWin(std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window,
                     std::unique_ptr<PositionStoreAbs> store, std::function<void()> shutDownGui,
                     DisplayList displays)
    : m_Window(std::move(window)), m_Store(std::move(store)), m_ShutDownGui(std::move(shutDownGui)),
      m_Displays(displays ? std::move(displays) : DisplayList(SystemDisplays))
{
    int x = 0;
    int y = 0;
    m_Window->GetPosition(x, y);
    // Gives the frame switch a place to return to even if RestorePosition() is never called.
    m_SavedRect = {x, y, x + GetWidth(), y + GetHeight()};
}

std::vector<Rect> WindowWin::Displays() const
{
    return m_Displays();
}

void WindowWin::RestorePosition()
{
    int32_t x = 0;
    int32_t y = 0;
    if (m_Store && m_Store->GetPosition(x, y)) {
        m_Window->MoveTo(x, y);
        m_SavedRect = {x, y, x + GetWidth(), y + GetHeight()};
        const std::vector<Rect> displays = Displays();
        // With no displays reported there is nothing to check against, so the stored position is
        // kept.
        bool visible = displays.empty();
        for (const Rect& d : displays)
            visible = visible || Intersects(d, m_SavedRect);
        // A window wholly off the displays goes to the origin: 800 x 600 stored at 2500,100 with a
        // single 1920 x 1080 display ends at 0,0. Any overlap, however small, keeps the stored
        // place.
        if (!visible) {
            m_SavedRect = {0, 0, GetWidth(), GetHeight()};
            m_Window->MoveTo(0, 0);
        }
    }
    // Comes after the move because hiding the frame picks the display from the window's current
    // position. Without a store the frame is shown.
    SetFrameVisible(m_Store ? m_Store->GetFrameVisible() : true);
}

void WindowWin::SavePosition()
{
    int x = 0;
    int y = 0;
    m_Window->GetPosition(x, y);
    if (m_Store)
        m_Store->SetPosition(x, y);
}

void WindowWin::SetFrameVisible(bool visible)
{
    if (visible == m_Window->IsFrameVisible())
        return;
    if (!visible) {
        int x = 0;
        int y = 0;
        m_Window->GetPosition(x, y);
        // Taken before the frame goes and before any move to a display corner, since this is the
        // place the framed window comes back to.
        m_SavedRect = {x, y, x + GetWidth(), y + GetHeight()};
        m_Window->SetFrameVisible(false);
        const std::vector<Rect> displays = Displays();
        const Rect* display = NearestDisplay(displays, x, y);
        // Only a window of exactly the display's size counts as full screen: 1920 x 1080 at
        // 2000,50 on a display starting at 1920,0 snaps to 1920,0. Any other size is put back at
        // its earlier position.
        if (display && display->right - display->left == GetWidth() &&
            display->bottom - display->top == GetHeight()) {
            m_Window->MoveTo(display->left, display->top);
            // The store gets the display corner, while m_SavedRect keeps the framed position.
            if (m_Store)
                m_Store->SetPosition(display->left, display->top);
            m_FullScreen = true;
        } else {
            m_Window->MoveTo(x, y);
        }
        return;
    }
    m_Window->SetFrameVisible(true);
    m_Window->MoveTo(m_SavedRect.left, m_SavedRect.top);
    m_FullScreen = false;
}

void WindowWin::Close()
{
    if (m_ShutDownGui)
        m_ShutDownGui();
}

WindowNoGUI::WindowNoGUI(std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window, bool quitOnClose,
                         std::function<void()> shutDownGui)
    : m_Window(std::move(window)), m_QuitOnClose(quitOnClose), m_ShutDownGui(std::move(shutDownGui))
{}

void WindowNoGUI::Close()
{
    // Closing has an effect only when the window was built to quit: CreateDaemonWindow() passes
    // true, CreateHwsWindow() false.
    if (m_QuitOnClose && m_ShutDownGui)
        m_ShutDownGui();
}

std::shared_ptr<Window> CreateMainWindow(int width, int height, const std::string& title,
                                         WindowContext context, std::string& error)
{
    Platform::Gui::WindowOptions options;
    options.title = title;
    options.width = width;
    options.height = height;
    options.hidden = true;
    // The queue is dereferenced unchecked, so the context must carry one. On failure the caller
    // gets null, and the context's store and callbacks have not been moved into a window.
    auto window = Platform::Gui::CreateRuntimeWindow(*context.queue, options, error);
    if (!window)
        return nullptr;
    if (context.touchMessages)
        window->EnableTouchMessages();
    return std::make_shared<WindowWin>(std::move(window), std::move(context.store),
                                       std::move(context.shutDownGui), std::move(context.displays));
}

std::shared_ptr<Window> CreateDaemonWindow(const std::string& title, WindowContext context)
{
    Platform::Gui::WindowOptions options;
    options.title = title;
    options.width = 1;
    options.height = 1;
    options.hidden = true;
    return std::make_shared<WindowNoGUI>(
        Platform::Gui::CreateHeadlessWindow(*context.queue, options), true,
        std::move(context.shutDownGui));
}

std::shared_ptr<Window> CreateHwsWindow(int width, int height, WindowContext context)
{
    Platform::Gui::WindowOptions options;
    options.title = "Corvin HWS";
    options.width = width;
    options.height = height;
    options.hidden = true;
    return std::make_shared<WindowNoGUI>(
        Platform::Gui::CreateHeadlessWindow(*context.queue, options), false,
        std::move(context.shutDownGui));
}

} // namespace Wnd
