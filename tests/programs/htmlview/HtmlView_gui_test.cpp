// halyard-htmlview driven through the viewer's helper client on a virtual display: a project
// page arrives as a picture of its colour, a click reaches the page, the sandbox starts (or the
// test fails under CI), the fallback without it refuses http pages and keeps project files, an
// http page of a local server shows, and without a display the helper fails before it is ready.
#include "VirtualDisplay.h"
#include "support/CiCheck.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <controls/HtmlPageHelper.h>

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

using namespace Halyard::Test;
using Controls::HtmlPageHelper;

namespace {

constexpr uint32_t Width = 160;
constexpr uint32_t Height = 120;

// 0xRRGGBB at the picture's centre.
uint32_t Centre(const CGUIImageData& frame)
{
    if (frame.IsEmpty())
        return 0x1000000;
    return frame.GetPixel(frame.width / 2, frame.height / 2) & 0xFFFFFF;
}

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

class HtmlViewHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        std::ofstream(root + "/red.html")
            << "<html><body style='margin:0;background:#ff0000' "
               "onclick=\"document.body.style.background='#0000ff'\"></body></html>";
        std::ofstream(root + "/green.html")
            << "<html><body style='margin:0;background:#00ff00'></body></html>";
    }
    // Polls until the picture's centre has the colour; the last picture stays in frame.
    bool WaitForColour(HtmlPageHelper& helper, uint32_t colour)
    {
        return WaitFor(
                   [&] {
                       helper.Poll(frame);
                       return Centre(frame) == colour || helper.HasFailed();
                   },
                   std::chrono::seconds(30)) &&
               Centre(frame) == colour;
    }
    bool WaitReady(HtmlPageHelper& helper)
    {
        return WaitFor(
                   [&] {
                       helper.Poll(frame);
                       return helper.IsSandboxed().has_value() || helper.HasFailed();
                   },
                   std::chrono::seconds(30)) &&
               helper.IsSandboxed().has_value();
    }

    // The server of Python's standard library on the test's folder, on a port the system
    // chooses; its port, empty when it did not come up. It ends with the fixture.
    std::string StartServer()
    {
        const std::string portFile = root + "/port";
        std::ofstream(root + "/serve.py")
            << "import http.server, functools, os, sys\n"
               "h = functools.partial(http.server.SimpleHTTPRequestHandler, "
               "directory=sys.argv[1])\n"
               "s = http.server.HTTPServer(('127.0.0.1', 0), h)\n"
               "open(sys.argv[2] + '.tmp', 'w').write(str(s.server_address[1]))\n"
               "os.rename(sys.argv[2] + '.tmp', sys.argv[2])\n"
               "s.serve_forever()\n";
        if (Platform::SpawnProcess("/usr/bin/python3",
                                   {"/usr/bin/python3", root + "/serve.py", root, portFile},
                                   std::nullopt, std::string(), server) != 0)
            return {};
        std::string port;
        WaitFor(
            [&] {
                std::ifstream in(portFile);
                return static_cast<bool>(in >> port);
            },
            std::chrono::seconds(30));
        return port;
    }
    void TearDown() override
    {
        if (server > 0) {
            Platform::SignalProcess(server, Platform::StopSignal::Kill);
            Platform::WaitForProcess(server, std::nullopt);
        }
    }

    Platform::ProcessId server = 0;
    VirtualDisplay display{"/dev/null"};
    ScopedEnvironment displayName{"DISPLAY", display.Name().c_str()};
    TempDir dir;
    std::string root = dir.Path().string();
    CGUIImageData frame;
};

} // namespace

TEST_F(HtmlViewHelperTest, AProjectPageShowsAndAClickReachesIt)
{
    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    ASSERT_TRUE(helper.Start(Width, Height));
    ASSERT_TRUE(WaitReady(helper));
    if (!*helper.IsSandboxed())
        HALYARD_MISSING_PEER("the web page sandbox (bubblewrap) cannot start here");
    helper.Navigate("file://" + root + "/red.html");
    ASSERT_TRUE(WaitForColour(helper, 0xFF0000)) << std::hex << Centre(frame);
    EXPECT_EQ(Width, frame.width);
    EXPECT_EQ(Height, frame.height);

    helper.SendPointer(Controls::HtmlView::Press, 80, 60);
    helper.SendPointer(Controls::HtmlView::Release, 80, 60);
    EXPECT_TRUE(WaitForColour(helper, 0x0000FF)) << std::hex << Centre(frame);

    // An idle page sends no further pictures.
    const uint64_t taken = helper.GetFramesTaken();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until)
        helper.Poll(frame);
    EXPECT_EQ(taken, helper.GetFramesTaken());
}

TEST_F(HtmlViewHelperTest, WithoutTheSandboxOnlyProjectFilesLoad)
{
    ScopedEnvironment noBwrap("HALYARD_HTMLVIEW_BWRAP", "/nonexistent/bwrap");
    // An http page of a running server is refused by the helper itself, whatever the viewer
    // asks, at the start or later: no green picture comes while the project page that follows
    // loads.
    const std::string port = StartServer();
    ASSERT_FALSE(port.empty());
    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    ASSERT_TRUE(helper.Start(Width, Height, "http://127.0.0.1:" + port + "/green.html"));
    ASSERT_TRUE(WaitReady(helper));
    EXPECT_FALSE(*helper.IsSandboxed());
    helper.Navigate("http://127.0.0.1:" + port + "/green.html");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        helper.Poll(frame);
        ASSERT_NE(0x00FF00u, Centre(frame));
    }
    helper.Navigate("file://" + root + "/red.html");
    ASSERT_TRUE(WaitForColour(helper, 0xFF0000)) << std::hex << Centre(frame);
}

// A page given at the start loads at once: the first picture the helper hands over is the page,
// not its empty view before it, and the wake-up tells of each message before Poll reads it.
TEST_F(HtmlViewHelperTest, AnAddressOfTheStartIsTheFirstPicture)
{
    std::atomic<int> wakes{0};
    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    helper.SetWakeUp([&wakes] { ++wakes; });
    ASSERT_TRUE(helper.Start(Width, Height, "file://" + root + "/red.html"));
    int seen = 0;
    bool taken = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Polled only after a wake-up: a message that woke nobody would stall the wait.
            if (const int now = wakes; now != seen) {
                seen = now;
                taken = helper.Poll(frame);
            }
            return taken || helper.HasFailed();
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(taken);
    EXPECT_EQ(0xFF0000u, Centre(frame)) << std::hex << Centre(frame);
    EXPECT_EQ(1u, helper.GetFramesTaken());
    EXPECT_TRUE(helper.IsSandboxed().has_value()) << "the ready came before the picture";
}

TEST_F(HtmlViewHelperTest, AnHttpPageOfALocalServerShows)
{
    const std::string port = StartServer();
    ASSERT_FALSE(port.empty());

    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    ASSERT_TRUE(helper.Start(Width, Height));
    ASSERT_TRUE(WaitReady(helper));
    if (!*helper.IsSandboxed())
        HALYARD_MISSING_PEER("the web page sandbox (bubblewrap) cannot start here");
    helper.Navigate("http://127.0.0.1:" + port + "/green.html");
    EXPECT_TRUE(WaitForColour(helper, 0x00FF00)) << std::hex << Centre(frame);
}

TEST_F(HtmlViewHelperTest, EndingTheHelperLeavesNoProcess)
{
    Platform::ProcessId pid = 0;
    {
        HtmlPageHelper helper(HTMLVIEW_PROGRAM);
        ASSERT_TRUE(helper.Start(Width, Height));
        ASSERT_TRUE(WaitReady(helper));
        pid = helper.GetProcessId();
    }
    // Reaped: the id is no child of ours any more.
    EXPECT_EQ(Platform::WaitResult::Failed, Platform::WaitForProcess(pid, 0));
}

// A helper killed while it shows a page wakes its viewer, which then sees it failed: the page
// goes without anyone polling for it.
TEST_F(HtmlViewHelperTest, AKilledHelperWakesItsViewerAndHasFailed)
{
    std::atomic<int> wakes{0};
    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    helper.SetWakeUp([&wakes] { ++wakes; });
    ASSERT_TRUE(helper.Start(Width, Height, "file://" + root + "/red.html"));
    ASSERT_TRUE(WaitForColour(helper, 0xFF0000)) << std::hex << Centre(frame);
    helper.Poll(frame);
    const int before = wakes;
    ASSERT_TRUE(Platform::SignalProcess(helper.GetProcessId(), Platform::StopSignal::Kill));
    EXPECT_TRUE(WaitFor([&] { return wakes != before; }, std::chrono::seconds(30)));
    helper.Poll(frame);
    EXPECT_TRUE(helper.HasFailed());
}

TEST_F(HtmlViewHelperTest, WithoutADisplayTheHelperFailsBeforeItIsReady)
{
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    ASSERT_TRUE(helper.Start(Width, Height));
    EXPECT_TRUE(WaitFor(
        [&] {
            helper.Poll(frame);
            return helper.HasFailed();
        },
        std::chrono::seconds(30)));
    EXPECT_FALSE(helper.IsSandboxed().has_value());
    // Its reason, from its standard error, for the viewer's log.
    const std::string reason = helper.GetFailureReason();
    EXPECT_FALSE(reason.empty());
    EXPECT_LE(std::count(reason.begin(), reason.end(), '\n'), 4) << reason;
}

TEST_F(HtmlViewHelperTest, AMissingProgramCannotStart)
{
    HtmlPageHelper helper(root + "/no-such-helper");
    EXPECT_FALSE(helper.Start(Width, Height));
    EXPECT_TRUE(helper.HasFailed());
}
