/*
 * Checks how message box flags become a style, and what a message box does when it cannot or must
 * not appear on a desktop. In console mode, or without a display, the caption and text go to
 * standard output as one "caption: text" entry, and with logging open also to the log as an error.
 * The fixture captures both channels and switches console mode off again after each test, because
 * that mode is shared by the process.
 */
#include <services/LogSetup.h>
#include <services/MessageBox.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Halyard::Test::LogCapture;
using Platform::MessageBoxIcon;
namespace Flags = SystemMessage::MessageBoxFlags;

TEST(MessageBoxStyle, FlagsMapToTopmostForegroundAndIcon)
{
    struct Case
    {
        uint32_t flags;
        bool topmost;
        bool foreground;
        MessageBoxIcon icon;
    };
    // Several icon bits may be set at once, and the more severe one wins: Information with Warning
    // gives Warning, and 0xFF, with its bits all set, gives Error. Bit 0x04 on its own changes
    // nothing.
    const Case cases[] = {
        {0x00, false, false, MessageBoxIcon::None},
        {0x04, false, false, MessageBoxIcon::None},
        {0x09, true, false, MessageBoxIcon::Error},
        {0x02, false, true, MessageBoxIcon::None},
        {Flags::IconExclamation, false, false, MessageBoxIcon::Warning},
        {Flags::IconError, false, false, MessageBoxIcon::Error},
        {Flags::IconWarning, false, false, MessageBoxIcon::Warning},
        {Flags::IconInformation | Flags::Topmost, true, false, MessageBoxIcon::Information},
        {Flags::IconInformation | Flags::IconWarning, false, false, MessageBoxIcon::Warning},
        {0xFF, true, true, MessageBoxIcon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const Platform::MessageBoxStyle style = SystemMessage::MessageBoxStyleOf(c.flags);
        EXPECT_EQ(style.topmost, c.topmost);
        EXPECT_EQ(style.foreground, c.foreground);
        EXPECT_EQ(style.icon, c.icon);
    }
}

// Without a display the box takes the console form; the variables are restored afterwards.
class ScopedNoDisplay
{
public:
    // The initialiser list runs before the body, so the old values are saved before the variables
    // are removed.
    ScopedNoDisplay() : m_Display(Get("DISPLAY")), m_Wayland(Get("WAYLAND_DISPLAY"))
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    ~ScopedNoDisplay()
    {
        Restore("DISPLAY", m_Display);
        Restore("WAYLAND_DISPLAY", m_Wayland);
    }

private:
    static std::optional<std::string> Get(const char* name)
    {
        const char* value = std::getenv(name);
        // Copies the text, since the pointer from getenv may become invalid once the environment
        // changes. nullopt means the variable was not set, which differs from set but empty.
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        // A variable that was absent before is still absent, so nothing needs undoing for it.
        if (value) {
            setenv(name, value->c_str(), 1);
        }
    }

    std::optional<std::string> m_Display;
    std::optional<std::string> m_Wayland;
};

class MessageBoxConsole : public ::testing::Test
{
protected:
    // Runs even when an assertion ended the test early, so console mode does not reach the next
    // test.
    void TearDown() override
    {
        SystemMessage::SetConsoleMode(false);
        CloseLogOutput();
    }

    // Returns what the box printed. Callers must first choose console mode or hide the display, or
    // the box could go to a real desktop.
    std::string Show(const std::string& caption, const std::string& text)
    {
        ::testing::internal::CaptureStdout();
        SystemMessage::ShowMessageBox(caption, text, Flags::IconHand);
        return ::testing::internal::GetCapturedStdout();
    }

    LogCapture capture;
};

TEST_F(MessageBoxConsole, ConsoleModeWritesTheLineAndLogsIt)
{
    OpenLogOutput(capture.FileName());
    SystemMessage::SetConsoleMode(true);
    EXPECT_TRUE(SystemMessage::IsConsoleMode());
    EXPECT_EQ(Show("Error", "Project file not found"), "Error: Project file not found\n");
    const std::vector<std::string> lines = capture.Lines();
    // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines.back()),
              "Error[SysMsg]: Error: Project file not found");
}

TEST_F(MessageBoxConsole, TheLogLineHonoursTheWhiteList)
{
    OpenLogOutput(capture.FileName());
    kc::Logger::Filter::AddWhiteListFilter("Setup");
    SystemMessage::SetConsoleMode(true);
    // Counted after the output is opened, so lines written by the opening itself do not matter.
    // The white list may hold back the log line but not the console line.
    const std::size_t before = capture.Lines().size();
    EXPECT_EQ(Show("Info", "x"), "Info: x\n");
    EXPECT_EQ(capture.Lines().size(), before);
}

TEST_F(MessageBoxConsole, WithoutLoggingOnlyTheConsoleLine)
{
    SystemMessage::SetConsoleMode(true);
    EXPECT_EQ(Show("Error", "a\nb"), "Error: a\nb\n");
    // The log output was not opened here, so the capture stays empty even though the box was
    // shown.
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(MessageBoxConsole, WithoutADisplayTheBoxFallsBackToTheConsole)
{
    // Lives to the end of the test body, so the variables are missing during the checks below and
    // come back before TearDown.
    const ScopedNoDisplay noDisplay;
    EXPECT_FALSE(Platform::HasDisplay());
    // A result of false tells the caller that no box was shown. ShowMessageBox then prints the
    // line although console mode was not switched on.
    EXPECT_FALSE(Platform::ShowDisplayMessageBox("c", "t", {}));
    EXPECT_EQ(Show("Warning", "no desktop"), "Warning: no desktop\n");
}

} // namespace
