// The runtime window's own messages: closing, the system menu, a contact's start and the moves
// that its followers get.
#include <runner/WindowProcedure.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A headless window at (100, 50) that writes down what the procedure asks of it.
class RecordingWindow final : public Wnd::Window
{
public:
    explicit RecordingWindow(Platform::MessageQueue& queue)
    {
        Platform::Gui::WindowOptions options;
        m_Window = Platform::Gui::CreateHeadlessWindow(queue, options);
        // Moves the inner platform window directly, because this class's own MoveTo does nothing.
        // Contact points are converted to client coordinates against this place.
        m_Window->MoveTo(100, 50);
    }
    void RestorePosition() override {}
    void SavePosition() override { log.emplace_back("save position"); }
    void SetFrameVisible(bool) override {}
    void BringToTop() override { log.emplace_back("to top"); }
    void Show() override {}
    void Close() override { log.emplace_back("close"); }
    void MoveTo(int, int) override {}
    void EnableTouchMessages() override {}
    // Hands out the real handle, so that the window of a posted message can be compared with it.
    Platform::WindowHandle GetHandle() const override { return m_Window->Handle(); }
    int GetWidth() const override { return m_Window->GetWidth(); }
    int GetHeight() const override { return m_Window->GetHeight(); }
    bool IsHidden() const override { return false; }
    Platform::Gui::RuntimeWindowAbs& GetPlatformWindow() override { return *m_Window; }

    Strings log;

private:
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> m_Window;
};

class WindowProcedureTest : public ::testing::Test
{
protected:
    // The registry is shared by the whole process. Followers left in it would get the moves of the
    // next test.
    void TearDown() override { Wnd::WindowRegistry::Destroy(); }

    // The menu callbacks write into the window's log through this fixture, so the procedure must
    // not outlive it. The active state is copied in and stays fixed for the procedure's life.
    Wnd::MainWindowProcedure Procedure(bool active = false)
    {
        WndExtras::SystemMenu menu;
        menu.showComPortDialog = [this] { window.log.emplace_back("serial ports"); };
        menu.showAboutDialog = [this] { window.log.emplace_back("about"); };
        return Wnd::MainWindowProcedure(window, std::move(menu), [active] { return active; });
    }
    // Passes on the procedure's answer: true means the message is dealt with, false leaves it to
    // the kit.
    bool Send(Wnd::MainWindowProcedure& procedure, uint32_t message, uintptr_t wParam = 0,
              intptr_t lParam = 0)
    {
        Platform::Message msg;
        msg.window = window.GetHandle();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return procedure(msg);
    }
    // Empties the queue while collecting, so a second call returns just what was posted since the
    // first.
    std::vector<Platform::Message> Posted()
    {
        std::vector<Platform::Message> posted;
        Platform::Message msg;
        while (queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove))
            posted.push_back(msg);
        return posted;
    }

    Platform::MessageQueue queue;
    // Must stay below the queue: members are built in the order they are declared, and this one is
    // built from the queue.
    RecordingWindow window{queue};
};

TEST_F(WindowProcedureTest, CloseSavesThePositionAndClosesTheWindow)
{
    Wnd::MainWindowProcedure procedure = Procedure();
    EXPECT_TRUE(Send(procedure, Platform::Msg::Close));
    // The order counts: the position is saved while the window still exists, and closing follows.
    EXPECT_EQ(window.log, (Strings{"save position", "close"}));
    EXPECT_FALSE(Send(procedure, Platform::Msg::Paint)) << "painting is the kit's";
}

TEST_F(WindowProcedureTest, SystemCommandsOpenTheDialogsAndNothingElse)
{
    Wnd::MainWindowProcedure procedure = Procedure();
    // 103 (the touch-status reset) and anything unknown are handled as nothing.
    for (const uintptr_t command : {104u, 105u, 103u, 0xF060u})
        EXPECT_TRUE(Send(procedure, Wnd::Msg::SysCommand, command)) << command;
    // Four commands were answered with true, but only 104 and 105 leave an entry. The log also
    // shows that each dialog opened once.
    EXPECT_EQ(window.log, (Strings{"serial ports", "about"}));
}

TEST_F(WindowProcedureTest, AContactStartPressesAtOnceInsideTheClientArea)
{
    // A press is expected when the point lies in the client area, and a raise when the window is
    // not active; the two are independent. Screen (130, 90) is client (30, 40), inside. (130, 40)
    // gives y = -10 and (90, 50) gives x = -10, both outside.
    struct Case
    {
        int screenX, screenY;
        bool active;
        bool press;
        bool toTop;
    };
    // The window's client area starts at (100, 50) on the screen.
    for (const Case c : {Case{130, 90, false, true, true}, Case{130, 90, true, true, false},
                         Case{130, 40, false, false, true}, Case{90, 50, true, true, false}}) {
        // The window is shared by the cases, so its log must start empty in each one.
        window.log.clear();
        Wnd::MainWindowProcedure procedure = Procedure(c.active);
        EXPECT_FALSE(Send(procedure, Wnd::Msg::ContactStart, 0,
                          Platform::MakePointParam(c.screenX, c.screenY)))
            << "the kit sees the contact as well";
        const std::vector<Platform::Message> posted = Posted();
        // Stops the test here when the count is wrong, because the lines below index the first
        // message.
        ASSERT_EQ(posted.size(), c.press ? 1u : 0u) << c.screenX << "," << c.screenY;
        if (c.press) {
            EXPECT_EQ(posted[0].message, Platform::Msg::LButtonDown);
            EXPECT_EQ(posted[0].wParam, Platform::MouseKey::Left);
            EXPECT_EQ(posted[0].window, window.GetHandle());
            // The posted point is relative to the client area: 130 - 100 = 30 across and 90 - 50 =
            // 40 down.
            EXPECT_EQ(Platform::PointParamX(posted[0].lParam), c.screenX - 100);
            EXPECT_EQ(Platform::PointParamY(posted[0].lParam), c.screenY - 50);
        }
        EXPECT_EQ(window.log, c.toTop ? Strings{"to top"} : Strings{});
    }
}

TEST_F(WindowProcedureTest, MovesReachEveryFollowerOnceInOrder)
{
    Wnd::WindowRegistry& registry = Wnd::WindowRegistry::Instance();
    registry.Add(7);
    registry.Add(3);
    // Adding a follower again neither doubles it nor changes its place, and removing the unknown
    // 42 does nothing. That leaves 7 before 3.
    registry.Add(7);
    registry.Add(9);
    registry.Remove(9);
    registry.Remove(42);
    EXPECT_EQ(registry.GetFollowers(), (std::vector<Platform::WindowHandle>{7, 3}));

    Wnd::MainWindowProcedure procedure = Procedure();
    // The negative x shows that the packed position is passed on unchanged, also for a window
    // partly off the left edge.
    const intptr_t where = Platform::MakePointParam(-20, 300);
    EXPECT_FALSE(Send(procedure, Platform::Msg::Move, 0, where));
    const std::vector<Platform::Message> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].window, (std::vector<Platform::WindowHandle>{7, 3})[i]);
        EXPECT_EQ(posted[i].message, Platform::Msg::Move);
        EXPECT_EQ(posted[i].wParam, 0u);
        EXPECT_EQ(posted[i].lParam, where);
    }

    // After this, Instance builds a new registry, which must not remember the followers 7 and 3.
    Wnd::WindowRegistry::Destroy();
    EXPECT_TRUE(Wnd::WindowRegistry::Instance().GetFollowers().empty());
}

} // namespace
