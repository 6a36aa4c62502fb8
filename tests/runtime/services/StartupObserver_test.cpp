// The start-up observer: message boxes before the boot error window exists, stacked lines in it
// afterwards, the fatal box before a shutdown, and the history hand-over at its end.
#include <services/MessageBox.h>
#include <services/RuntimeExceptions.h>
#include <services/StartupObserver.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessageView.h>
#include <services/SystemMessages.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SystemMessage::ObserverOS;

namespace {

struct Lines
{
    std::vector<std::pair<int, std::string>> drawn;
    bool shown = false;
    bool destroyed = false;
};

class RecordingSurface final : public BootErrorSurfaceAbs
{
public:
    explicit RecordingSurface(std::shared_ptr<Lines> lines) : m_Lines(std::move(lines)) {}
    ~RecordingSurface() override { m_Lines->destroyed = true; }
    void Show() override { m_Lines->shown = true; }
    void Clear() override {}
    int DrawLine(int top, const std::string& text) override
    {
        m_Lines->drawn.push_back({top, text});
        // A long text wraps onto a second line.
        return text.size() > 45 ? 32 : 16;
    }
    void Present() override {}

private:
    std::shared_ptr<Lines> m_Lines;
};

class StartupObserverTest : public ::testing::Test
{
protected:
    StartupObserverTest()
    {
        SystemMessage::DestroyHub();
        ObserverOS::Reset();
        ObserverOS::SetSplashHooks(
            {[this] { splash.push_back("close"); }, [this] { splash.push_back("repaint"); }});
        SystemMessage::SetConsoleMode(true);
        SystemMessage::AddObserver(std::make_shared<ObserverOS>());
    }
    ~StartupObserverTest() override
    {
        SystemMessage::DestroyHub();
        ObserverOS::Reset();
        SystemMessage::SetConsoleMode(false);
        SystemMessageView::Destroy();
    }
    std::shared_ptr<Lines> RegisterWindow()
    {
        auto lines = std::make_shared<Lines>();
        ObserverOS::SetErrorWindow(std::make_shared<SystemMessagesErrorWindow>(
            std::make_unique<RecordingSurface>(lines), std::chrono::milliseconds(1)));
        return lines;
    }

    std::vector<std::string> splash;
};

} // namespace

TEST_F(StartupObserverTest, ThreeErrorsStackBelowTheTitleLine)
{
    auto lines = RegisterWindow();
    SystemMessage::PostError("first");
    SystemMessage::PostError("a second error whose text is long enough to wrap");
    // The same error reached a second time is listed once.
    SystemMessage::PostError("first");
    SystemMessage::PostError("third");
    ASSERT_TRUE(lines->shown);
    ASSERT_EQ(4u, lines->drawn.size());
    EXPECT_EQ((std::pair<int, std::string>{0, SystemMessagesErrorWindow::TitleLine()}),
              lines->drawn[0]);
    EXPECT_EQ("Halyard v10.4.0 (29090)  - Bootup Error Log",
              SystemMessagesErrorWindow::TitleLine());
    EXPECT_EQ((std::pair<int, std::string>{16, "first"}), lines->drawn[1]);
    EXPECT_EQ(32, lines->drawn[2].first);
    EXPECT_EQ((std::pair<int, std::string>{64, "third"}), lines->drawn[3]);
    EXPECT_EQ(std::vector<std::string>(4, "close"), splash);

    // The runner GUI's set-up removes the observer; the window goes with it.
    SystemMessage::RemoveObservers();
    EXPECT_TRUE(lines->destroyed);
}

TEST_F(StartupObserverTest, BeforeTheWindowErrorsAreBoxesAndTheSplashRepaints)
{
    testing::internal::CaptureStdout();
    SystemMessage::PostInfo("only informational");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("Error: only informational\n", out);
    EXPECT_EQ(std::vector<std::string>{"repaint"}, splash);
}

TEST_F(StartupObserverTest, ShutDownShowsTheFatalBoxThenTheHubThrows)
{
    RegisterWindow();
    testing::internal::CaptureStdout();
    EXPECT_THROW(SystemMessage::PostError("cannot go on", SystemMessage::Action::ShutDown),
                 ShutDownError);
    EXPECT_EQ("Fatal Error: cannot go on\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(std::vector<std::string>{"close"}, splash);
}

TEST_F(StartupObserverTest, ItsEndHandsTheRememberedNumbersToTheHistory)
{
    SystemMessageTable table;
    table.Set(1, {-1, SystemMessageTable::Entry::WriteHistory});
    std::vector<uint16_t> recorded;
    SystemMessageView::Services services;
    services.table = [&] { return &table; };
    services.recordHistory = [&](uint16_t number, int) { recorded.push_back(number); };
    SystemMessageView::Instance().SetServices(services);
    RegisterWindow();
    SystemMessage::PostError("an error");
    EXPECT_TRUE(recorded.empty()) << "nothing reaches the history during start-up";
    SystemMessage::RemoveObservers();
    ASSERT_FALSE(recorded.empty());
}
