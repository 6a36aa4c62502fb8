// The runtime window of each run mode: the visible window of the GUI modes with its position and
// frameless full-screen switch, and the hidden stand-in of the web daemon and web-server process.
#pragma once

#include <platform/gui/RuntimeWindow.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConfigurationAbs;

namespace Wnd {

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Where the window's position and frame state are kept between runs (AppState).
class PositionStoreAbs
{
public:
    virtual ~PositionStoreAbs() = default;
    virtual bool GetPosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual bool GetFrameVisible() const = 0;
};
// The store of a configuration; it must outlive the store.
std::unique_ptr<PositionStoreAbs> PositionStoreOf(ConfigurationAbs& configuration);

// The screen rectangles of the displays; empty when they are not known.
using DisplayList = std::function<std::vector<Rect>()>;

class Window
{
public:
    virtual ~Window() = default;
    virtual void RestorePosition() = 0;
    virtual void SavePosition() = 0;
    virtual void SetFrameVisible(bool visible) = 0;
    virtual void BringToTop() = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void EnableTouchMessages() = 0;
    virtual Platform::WindowHandle GetHandle() const = 0;
    virtual int GetClientLeft() const { return 0; }
    virtual int GetClientTop() const { return 0; }
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool IsStripFullScreen() const { return false; }
    virtual bool IsHidden() const = 0;
    virtual Platform::Gui::RuntimeWindowAbs& GetPlatformWindow() = 0;
};

// The visible window. Closing it shuts the GUI down.
class WindowWin final : public Window
{
public:
    WindowWin(std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window,
              std::unique_ptr<PositionStoreAbs> store, std::function<void()> shutDownGui,
              DisplayList displays);

    // A stored position that lies on no display is replaced by (0, 0); then the stored frame
    // state is applied.
    void RestorePosition() override;
    void SavePosition() override;
    // Without its frame, a window of a display's size covers that display from its origin
    // (which is stored as the position); a smaller one keeps its top-left corner. With the frame
    // back it returns to where it was before.
    void SetFrameVisible(bool visible) override;
    void BringToTop() override { m_Window->BringToTop(); }
    void Show() override { m_Window->Show(); }
    void Close() override;
    void MoveTo(int x, int y) override { m_Window->MoveTo(x, y); }
    void EnableTouchMessages() override { m_Window->EnableTouchMessages(); }
    Platform::WindowHandle GetHandle() const override { return m_Window->Handle(); }
    int GetWidth() const override { return m_Window->GetWidth(); }
    int GetHeight() const override { return m_Window->GetHeight(); }
    bool IsStripFullScreen() const override { return m_FullScreen; }
    bool IsHidden() const override { return false; }
    Platform::Gui::RuntimeWindowAbs& GetPlatformWindow() override { return *m_Window; }
    const Rect& GetSavedRect() const { return m_SavedRect; }

private:
    std::vector<Rect> Displays() const;

    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> m_Window;
    std::unique_ptr<PositionStoreAbs> m_Store;
    std::function<void()> m_ShutDownGui;
    DisplayList m_Displays;
    Rect m_SavedRect;
    bool m_FullScreen = false;
};

// The hidden window of the web daemon (1 x 1) and of the web-server process (the project's
// size). Position and frame operations do nothing; closing shuts the GUI down only when
// quitOnClose is set.
class WindowNoGUI final : public Window
{
public:
    WindowNoGUI(std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window, bool quitOnClose,
                std::function<void()> shutDownGui);

    void RestorePosition() override {}
    void SavePosition() override {}
    void SetFrameVisible(bool) override {}
    void BringToTop() override {}
    void Show() override {}
    void Close() override;
    void MoveTo(int, int) override {}
    void EnableTouchMessages() override {}
    Platform::WindowHandle GetHandle() const override { return m_Window->Handle(); }
    int GetWidth() const override { return m_Window->GetWidth(); }
    int GetHeight() const override { return m_Window->GetHeight(); }
    bool IsHidden() const override { return true; }
    Platform::Gui::RuntimeWindowAbs& GetPlatformWindow() override { return *m_Window; }
    bool QuitsOnClose() const { return m_QuitOnClose; }

private:
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> m_Window;
    bool m_QuitOnClose;
    std::function<void()> m_ShutDownGui;
};

// What every creation operation needs besides its size and title.
struct WindowContext
{
    Platform::MessageQueue* queue = nullptr;
    std::unique_ptr<PositionStoreAbs> store;
    std::function<void()> shutDownGui;
    DisplayList displays;
    // Halyard.ini's StreamButtonSecureWin32Touch: touch contacts arrive as touch messages.
    bool touchMessages = false;
};

// Run modes 0 and 2: the visible window; nullptr with the reason when it cannot be made.
std::shared_ptr<Window> CreateMainWindow(int width, int height, const std::string& title,
                                         WindowContext context, std::string& error);
// Run mode 1: a hidden 1 x 1 window that shuts the GUI down when closed.
std::shared_ptr<Window> CreateDaemonWindow(const std::string& title, WindowContext context);
// Run mode 3: a hidden window of the project's size titled "Corvin HWS"; closing it does
// nothing, the daemon ends the process.
std::shared_ptr<Window> CreateHwsWindow(int width, int height, WindowContext context);

} // namespace Wnd
