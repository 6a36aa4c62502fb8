// The runtime window of each mode: which window, what closing does, the stored position and the
// frameless switch.
#include <runner/SystemTrayHandler.h>
#include <runner/WndWindow.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

class MemoryStore final : public Wnd::PositionStoreAbs
{
public:
    // Without a stored position it returns false and leaves x and y as they were, so the caller
    // must look at the result first.
    bool GetPosition(int32_t& x, int32_t& y) const override
    {
        if (!position)
            return false;
        x = position->first;
        y = position->second;
        return true;
    }
    void SetPosition(int32_t x, int32_t y) override { position = {x, y}; }
    bool GetFrameVisible() const override { return frameVisible; }

    std::optional<std::pair<int32_t, int32_t>> position;
    bool frameVisible = true;
};

// Rectangles are left, top, right, bottom: the second display runs from 1920 to 2944, which is
// 1024 wide.
struct Screens
{
    // A wide screen on the left, a 1024 x 768 one on its right.
    std::vector<Wnd::Rect> displays{{0, 0, 1920, 1080}, {1920, 0, 2944, 768}};
};

class WndWindowTest : public ::testing::Test
{
protected:
    std::shared_ptr<Wnd::WindowWin> Make(int width, int height)
    {
        Platform::Gui::WindowOptions options;
        options.width = width;
        options.height = height;
        auto store = std::make_unique<MemoryStore>();
        // The window takes ownership of the store, and this plain pointer stays for the test to
        // look inside. It is valid only as long as that window lives, and a further Make points it
        // at the newer store.
        m_Store = store.get();
        return std::make_shared<Wnd::WindowWin>(
            Platform::Gui::CreateHeadlessWindow(m_Queue, options), std::move(store),
            [this] { ++m_ShutDowns; }, [this] { return m_Screens.displays; });
    }
    // Asks the platform window, so the tests see where the window really is and not what the
    // wrapper remembers.
    std::pair<int, int> Position(Wnd::Window& window)
    {
        int x = 0;
        int y = 0;
        window.GetPlatformWindow().GetPosition(x, y);
        return {x, y};
    }
    Wnd::WindowContext Context()
    {
        Wnd::WindowContext context;
        context.queue = &m_Queue;
        // Shares the counter with the windows from Make, so the counts in a test add up over its
        // windows.
        context.shutDownGui = [this] { ++m_ShutDowns; };
        return context;
    }

    Platform::MessageQueue m_Queue;
    MemoryStore* m_Store = nullptr;
    Screens m_Screens;
    int m_ShutDowns = 0;
};

} // namespace

TEST_F(WndWindowTest, WindowKindPerModeAndWhatClosingDoes)
{
    auto hws = Wnd::CreateHwsWindow(800, 480, Context());
    EXPECT_TRUE(hws->IsHidden());
    EXPECT_EQ(800, hws->GetWidth());
    EXPECT_EQ(480, hws->GetHeight());
    hws->Close();
    EXPECT_EQ(0, m_ShutDowns) << "the web-server process ignores close";

    auto daemon = Wnd::CreateDaemonWindow("Corvin Runtime", Context());
    EXPECT_TRUE(daemon->IsHidden());
    EXPECT_EQ(1, daemon->GetWidth());
    EXPECT_EQ(1, daemon->GetHeight());
    daemon->Close();
    EXPECT_EQ(1, m_ShutDowns);
    EXPECT_NE(hws->GetHandle(), daemon->GetHandle());

    auto main = Make(800, 480);
    EXPECT_FALSE(main->IsHidden());
    main->Close();
    // One shutdown came from the daemon and one from this window; the web-server window added
    // none.
    EXPECT_EQ(2, m_ShutDowns);
}

TEST_F(WndWindowTest, FrameRemovalFillsTheDisplayOfTheProjectsSizeAndRestoreGoesBack)
{
    auto window = Make(1024, 768);
    // Has to be set before RestorePosition, which reads it. The point lies on the right display.
    m_Store->position = {{2000, 10}};
    window->RestorePosition();
    EXPECT_EQ((std::pair<int, int>{2000, 10}), Position(*window));

    // The project's 1024 x 768 equals the size of the right display, so the window moves to that
    // display's corner and counts as full screen.
    window->SetFrameVisible(false);
    EXPECT_FALSE(window->GetPlatformWindow().IsFrameVisible());
    EXPECT_TRUE(window->IsStripFullScreen());
    EXPECT_EQ((std::pair<int, int>{1920, 0}), Position(*window));
    EXPECT_EQ((std::pair<int32_t, int32_t>{1920, 0}), *m_Store->position);
    // The store now holds the corner, so the earlier place survives only in this rectangle: 2000 +
    // 1024 = 3024 and 10 + 768 = 778. Showing the frame again goes back to it.
    EXPECT_EQ((Wnd::Rect{2000, 10, 3024, 778}), window->GetSavedRect());

    window->SetFrameVisible(true);
    EXPECT_TRUE(window->GetPlatformWindow().IsFrameVisible());
    EXPECT_FALSE(window->IsStripFullScreen());
    EXPECT_EQ((std::pair<int, int>{2000, 10}), Position(*window));
}

TEST_F(WndWindowTest, ASmallerProjectKeepsItsCornerWithoutFrame)
{
    auto window = Make(800, 480);
    m_Store->position = {{100, 50}};
    // RestorePosition also applies the stored frame setting. As 800 x 480 matches neither display,
    // the window loses its frame but does not move.
    m_Store->frameVisible = false;
    window->RestorePosition();
    EXPECT_FALSE(window->GetPlatformWindow().IsFrameVisible());
    EXPECT_FALSE(window->IsStripFullScreen());
    EXPECT_EQ((std::pair<int, int>{100, 50}), Position(*window));
    EXPECT_EQ((std::pair<int32_t, int32_t>{100, 50}), *m_Store->position);
}

TEST_F(WndWindowTest, APositionOffEveryDisplayBecomesTheOrigin)
{
    auto window = Make(800, 480);
    // 5000 is right of the last edge at 2944 and -3000 is above both displays, so the window would
    // be out of sight.
    m_Store->position = {{5000, -3000}};
    window->RestorePosition();
    EXPECT_EQ((std::pair<int, int>{0, 0}), Position(*window));
    EXPECT_EQ((Wnd::Rect{0, 0, 800, 480}), window->GetSavedRect());

    window->MoveTo(300, 200);
    window->SavePosition();
    EXPECT_EQ((std::pair<int32_t, int32_t>{300, 200}), *m_Store->position);

    // Without a stored position the window stays where the window system put it.
    auto fresh = Make(800, 480);
    // This window has a new, empty store, so RestorePosition finds nothing and must leave (7, 8)
    // alone.
    fresh->MoveTo(7, 8);
    fresh->RestorePosition();
    EXPECT_EQ((std::pair<int, int>{7, 8}), Position(*fresh));
}

TEST(SystemTrayHandler, MenuCommandsAndNoIconWithoutATray)
{
    // No session bus here: the daemon goes on without an icon.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string previous = old ? old : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halyard-bus", 1);
    std::vector<std::string> done;
    Wnd::SystemTrayHandler tray({[&] { done.push_back("ports"); }, [&] { done.push_back("about"); },
                                 [&] { done.push_back("exit"); }});
    // The environment belongs to the whole process, so it is put back as soon as the handler is
    // built and before a check can fail.
    if (previous.empty())
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    EXPECT_FALSE(tray.HasIcon());
    // Must do nothing harmful without an icon, since the daemon's loop goes on either way.
    tray.Process();
    // Commands work without an icon too. 40009, 40001 and 40002 run the first, second and third
    // callback; 40003 is unknown and reports false.
    EXPECT_TRUE(tray.OnCommand(40009));
    EXPECT_TRUE(tray.OnCommand(40001));
    EXPECT_TRUE(tray.OnCommand(40002));
    EXPECT_FALSE(tray.OnCommand(40003));
    EXPECT_EQ((std::vector<std::string>{"ports", "about", "exit"}), done);
}
