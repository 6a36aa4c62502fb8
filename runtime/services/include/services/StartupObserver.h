// System messages during start-up, before the runner GUI can show them: the boot error window
// that lists them, or message boxes.
#pragma once

#include <services/SystemMessageObserver.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

// What the boot error window draws on. Without a display the console stands in.
class BootErrorSurfaceAbs
{
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;
    virtual ~BootErrorSurfaceAbs() = default;
    virtual void Show() = 0;
    virtual void Clear() = 0;
    // Draws the text wrapped at the window's width with its top at `top`; returns the height
    // it took.
    virtual int DrawLine(int top, const std::string& text) = 0;
    virtual void Present() = 0;
};

// The boot error window: a title line, then one line per start-up message, each below the one
// before; nothing scrolls.
class SystemMessagesErrorWindow
{
public:
    explicit SystemMessagesErrorWindow(
        std::unique_ptr<BootErrorSurfaceAbs> surface,
        std::chrono::milliseconds readingPause = std::chrono::milliseconds(4000));
    // A window that was shown stays up for the reading pause first.
    ~SystemMessagesErrorWindow();
    SystemMessagesErrorWindow(const SystemMessagesErrorWindow&) = delete;
    SystemMessagesErrorWindow& operator=(const SystemMessagesErrorWindow&) = delete;

    // The first call shows the window with its title line; later calls do nothing.
    void Show();
    // A line already listed is not listed again: the same error reached from two places (the
    // language file looked for twice) is one error to the reader.
    void AppendLine(const std::string& text);
    bool IsShown() const { return m_Shown; }
    int GetNextLine() const { return m_NextLine; }

    static std::string TitleLine();

private:
    std::unique_ptr<BootErrorSurfaceAbs> m_Surface;
    std::chrono::milliseconds m_ReadingPause;
    bool m_Shown = false;
    int m_NextLine = 0;
    std::set<std::string> m_Listed;
};

// A surface that writes the lines to the standard output, for processes without a display.
std::unique_ptr<BootErrorSurfaceAbs> CreateConsoleBootErrorSurface();

namespace SystemMessage {

// The only observer until the runner GUI exists. Its state is process-wide.
class ObserverOS final : public Observer
{
public:
    // The splash as this observer uses it: closed before the window or a fatal box, repainted
    // after an error box.
    struct SplashHooks
    {
        std::function<void()> close;
        std::function<void()> repaint;
    };

    ObserverOS() = default;
    // Releases the window (which pauses if it was shown) and hands every remembered number to
    // the view's history.
    ~ObserverOS() override;

    void Show(int number, const std::string& text, bool informational, Action action) override;

    static void SetErrorWindow(std::shared_ptr<SystemMessagesErrorWindow> window);
    static void SetSplashHooks(SplashHooks hooks);
    // Drops the window, the numbers and the hooks (tests).
    static void Reset();
};

} // namespace SystemMessage
