// The demo's web visualisation in a real browser: the halyard program as web daemon against the
// libmodbus test server, and Debian's chromium, headless, as the operator's browser. The browser
// logs in, its canvas shows the start screen and follows the server's registers and coils, its
// pointer sets a coil through its web-server process and the daemon, a button changes the
// screen, and its logout ends its session and its process. A daemon with a window of its own
// shows the same values there.
#include "DemoStartScreen.h"
#include "ProgramOnDisplay.h"
#include "WebBrowser.h"

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;
using Halyard::Test::ServerClient;
using Halyard::Test::WebBrowser;

using namespace Halyard::Test::DemoStart;

// Left of every item of the start screen, under the system messages' band.
constexpr Area MessageBand{0, 180, 20, 30};
constexpr std::uint32_t ScreenGrey = 0xE8ECF0;

int CentreX(const Area& area)
{
    return static_cast<int>(area.x + area.width / 2);
}
int CentreY(const Area& area)
{
    return static_cast<int>(area.y + area.height / 2);
}

class WebBrowserTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    WebBrowserTest() : ProgramOnDisplay(HALYARD_DEMO_PROJECT) {}

    // The demo as the build wrote it, its visualisation on a free port and the redirect from
    // plain HTTP on another (port 80 may be taken, or not be ours).
    void SetUp() override
    {
        ProgramOnDisplay::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        const std::string missing = WebBrowser::Missing();
        if (!missing.empty()) {
            HALYARD_MISSING_PEER(missing);
        }
        m_WebPort = Halyard::Test::ClosedPort();
        const int redirectPort = Halyard::Test::ClosedPort();
        ASSERT_NE(m_WebPort, 0);
        ASSERT_NE(redirectPort, 0);
        ASSERT_NE(redirectPort, m_WebPort);
        ASSERT_NO_FATAL_FAILURE(WriteDemo([](PrjTools::Description&) {}));
        std::filesystem::create_directories(m_Dir.File("logs"));
        std::ofstream(ProjectDir() + "appl/Halyard.ini", std::ios::app)
            << "[Web]\nRedirectPort=" << redirectPort << "\n";
    }

    // The demo's project, as changed, with the visualisation on the test's port.
    template <class Change> void WriteDemo(Change change)
    {
        std::ifstream source(HALYARD_DEMO_SOURCE "/project.json");
        PrjTools::Description description;
        std::string error;
        ASSERT_TRUE(PrjTools::ParseDescription(source, description, error)) << error;
        description.header["WebServerPort"] = static_cast<std::uint32_t>(m_WebPort);
        change(description);
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
    }

    // The daemon's log, in a folder of its own beside the folder it runs in.
    std::string DaemonLog() const { return m_Dir.File("logs/daemon.log"); }

    // The daemon in mode 1 (no window), or in mode 2 with its own window on the test's display.
    std::unique_ptr<ProgramRun> StartDaemon(bool ownWindow)
    {
        std::vector<std::string> environment{std::string("LSAN_OPTIONS=suppressions=") +
                                             HALYARD_DISPLAY_LSAN_SUPPRESSIONS};
        std::vector<std::string> arguments{"-webdaemon"};
        if (ownWindow) {
            environment.push_back("DISPLAY=" + m_Display.Name());
        } else {
            arguments.push_back("-nogui");
        }
        arguments.insert(arguments.end(), {"-h2hport", "0", "-project", ProjectDir(), "-debug",
                                           "Info", "-dbglogpath", DaemonLog()});
        auto daemon = std::make_unique<ProgramRun>(Halyard::Test::HalyardProgram, arguments,
                                                   m_Dir.File("registry.ini"), m_Dir.File("run"),
                                                   m_Dir.File("output"), environment);
        EXPECT_TRUE(daemon->Started());
        return daemon;
    }

    // The self-signed certificate that the daemon made and serves, once its server runs.
    std::optional<std::string> ServerCertificate()
    {
        const std::string marker = "Self-signed certificate ";
        std::optional<std::string> file;
        Eventually(
            [&] {
                const std::string log = Halyard::Test::ReadText(DaemonLog());
                const std::size_t at = log.find(marker);
                if (at == std::string::npos ||
                    log.find("Starting server", at) == std::string::npos) {
                    return false;
                }
                const std::size_t start = at + marker.size();
                file = log.substr(start, log.find(", SHA-256", start) - start);
                return true;
            },
            std::chrono::seconds(60));
        return file;
    }

    std::string Address(const std::string& page) const
    {
        return "https://localhost:" + std::to_string(m_WebPort) + "/demo/" + page;
    }
    static bool EndsWith(const std::optional<std::string>& text, const std::string& end)
    {
        return text && text->size() >= end.size() &&
               text->compare(text->size() - end.size(), end.size(), end) == 0;
    }

    bool CanvasShows(WebBrowser& browser, const Area& area, std::uint32_t rgb,
                     std::chrono::milliseconds time = std::chrono::seconds(30))
    {
        return Eventually(
            [&] {
                const auto pixel = browser.Pixel(CentreX(area), CentreY(area));
                return pixel && Near(*pixel, rgb);
            },
            time);
    }
    bool CanvasLampLit(WebBrowser& browser)
    {
        const auto pixel = browser.Pixel(CentreX(BlinkLamp), CentreY(BlinkLamp));
        return pixel && IsRed(*pixel);
    }
    static std::optional<WebBrowser::Area> CanvasArea(WebBrowser& browser, const Area& area)
    {
        return browser.AreaOf(static_cast<int>(area.x), static_cast<int>(area.y),
                              static_cast<int>(area.width), static_cast<int>(area.height));
    }
    // The canvas area once it shows text that differs from before and has held still over two
    // looks (a frame drawn half-way is not taken).
    WebBrowser::Area SettledCanvasText(WebBrowser& browser, const Area& area,
                                       const WebBrowser::Area& before)
    {
        WebBrowser::Area now;
        Eventually([&] {
            const auto first = CanvasArea(browser, area);
            if (!first || first->dark == 0 || *first == before) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            now = *first;
            return CanvasArea(browser, area) == first;
        });
        return now;
    }
    bool WindowLampLit()
    {
        const auto shot = Shoot();
        return shot && IsRed(CentreOf(*shot, BlinkLamp));
    }
    static std::size_t HwsLogsIn(const std::string& folder)
    {
        std::size_t logs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            logs += name.rfind("Hws", 0) == 0 && entry.path().extension() == ".log" ? 1 : 0;
        }
        return logs;
    }
    std::size_t Sessions(const ProgramRun& daemon) const
    {
        return Halyard::Test::ChildrenOf(daemon.Pid());
    }

    // A browser that trusts the certificate the daemon made, once the daemon's server runs.
    void OpenBrowser(const ProgramRun& daemon, const std::string& profile,
                     std::unique_ptr<WebBrowser>& browser)
    {
        const auto certificate = ServerCertificate();
        ASSERT_TRUE(certificate) << daemon.Output() << Halyard::Test::ReadText(DaemonLog());
        const std::string log = m_Dir.File(profile + "-chromium.out");
        browser = std::make_unique<WebBrowser>(m_Dir.File(profile), *certificate, log);
        if (browser->NoChromium()) {
            HALYARD_MISSING_PEER(browser->StartLine());
        }
        ASSERT_TRUE(browser->Ready()) << browser->StartLine() << "\n"
                                      << Halyard::Test::ReadText(log);
    }
    // The right password on the login page leads to the panel, which shows the start screen:
    // the pump button in its released look.
    void LogIn(WebBrowser& browser)
    {
        const auto panel = browser.Login("demo");
        ASSERT_TRUE(EndsWith(panel, "/demo/index.html")) << panel.value_or(browser.LastError());
        ASSERT_TRUE(CanvasShows(browser, PumpButton, ButtonBlue, std::chrono::seconds(60)))
            << browser.LastError() << Halyard::Test::ReadText(DaemonLog());
    }

    // The operator's round in the browser; with the daemon's own window, every value that the
    // browser shows is checked there too, and the browser's screen change stays the browser's.
    void BrowserRound(bool ownWindow)
    {
        ServerClient server(m_Server.Port());
        ASSERT_TRUE(server.IsConnected());
        ASSERT_TRUE(server.Write(SetpointRegister, 1111));
        ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
        ASSERT_TRUE(server.WriteCoil(PumpCoil, false));
        const std::unique_ptr<ProgramRun> daemon = StartDaemon(ownWindow);
        std::unique_ptr<WebBrowser> started;
        ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "profile", started));
        if (IsSkipped()) {
            return;
        }
        if (ownWindow) {
            ASSERT_TRUE(FindWindow()) << daemon->Output();
        }
        WebBrowser& browser = *started;

        // Without a session the panel leads to the login page, which shows in the panel's look;
        // a wrong password keeps it there and starts no process.
        const auto login = browser.Open(Address(""));
        ASSERT_TRUE(EndsWith(login, "/demo/login.html")) << login.value_or(browser.LastError());
        EXPECT_EQ(browser.Evaluate("getComputedStyle(document.body).backgroundColor"),
                  "\"rgb(32, 38, 46)\"")
            << "the login page is unstyled";
        const auto refused = browser.Login("wrong");
        EXPECT_TRUE(EndsWith(refused, "/demo/login.html")) << refused.value_or(browser.LastError());
        EXPECT_NE(
            Halyard::Test::ReadText(DaemonLog()).find("Failed login to the visualisation /demo"),
            std::string::npos);
        EXPECT_EQ(Sessions(*daemon), 0u);

        ASSERT_NO_FATAL_FAILURE(LogIn(browser));
        EXPECT_TRUE(CanvasShows(browser, SetpointField, 0xFFFFFF));
        EXPECT_EQ(Sessions(*daemon), 1u) << "one web-server process for the one browser";
        const auto session = browser.Cookie("SID");
        ASSERT_TRUE(session && session->size() > 30) << session.value_or(browser.LastError());

        // A register that the server changes shows in the canvas as it does in the window; its
        // first value brings the first pixels back.
        const WebBrowser::Area first = SettledCanvasText(browser, SetpointField, {});
        ASSERT_GT(first.dark, 0) << "the value field shows no text: " << browser.LastError();
        std::vector<std::uint32_t> windowFirst;
        if (ownWindow) {
            windowFirst = SettledText(SetpointField, {});
            ASSERT_TRUE(HasText(windowFirst)) << "the window's value field shows no text";
        }
        ASSERT_TRUE(server.Write(SetpointRegister, 2222));
        const WebBrowser::Area second = SettledCanvasText(browser, SetpointField, first);
        EXPECT_NE(second, first) << "the canvas did not follow the register";
        if (ownWindow) {
            EXPECT_NE(SettledText(SetpointField, windowFirst), windowFirst)
                << "the window did not follow the register";
        }
        ASSERT_TRUE(server.Write(SetpointRegister, 1111));
        EXPECT_TRUE(Eventually([&] { return CanvasArea(browser, SetpointField) == first; }))
            << "the canvas did not show the register's first value again";
        if (ownWindow) {
            EXPECT_TRUE(Eventually([&] { return Pixels(SetpointField) == windowFirst; }))
                << "the window did not show the register's first value again";
        }

        // A coil lights the lamp in both.
        EXPECT_FALSE(CanvasLampLit(browser));
        ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
        EXPECT_TRUE(Eventually([&] { return CanvasLampLit(browser); }))
            << "the lamp did not light up in the canvas";
        if (ownWindow) {
            EXPECT_TRUE(Eventually([&] { return WindowLampLit(); }))
                << "the lamp did not light up in the window";
        }

        // The browser's press on the pump button sets its coil on the server while it is held.
        ASSERT_EQ(server.ReadCoil(PumpCoil), 0);
        ASSERT_TRUE(browser.Press(CentreX(PumpButton), CentreY(PumpButton))) << browser.LastError();
        EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 1; }))
            << "the press in the browser did not set the coil";
        ASSERT_TRUE(browser.Release(CentreX(PumpButton), CentreY(PumpButton)))
            << browser.LastError();
        EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 0; }))
            << "the release in the browser did not clear the coil";

        // The trend button shows the trend screen in the browser; the daemon's window stays on
        // its own start screen.
        ASSERT_TRUE(browser.Click(CentreX(TrendButton), CentreY(TrendButton)))
            << browser.LastError();
        EXPECT_TRUE(CanvasShows(browser, PumpButton, 0xFFFFFF))
            << "the canvas did not change to the trend screen";
        if (ownWindow) {
            const auto shot = Shoot();
            ASSERT_TRUE(shot.has_value());
            EXPECT_TRUE(Near(PixelIn(*shot, PumpButton, 12, 12), ButtonBlue))
                << std::hex << PixelIn(*shot, PumpButton, 12, 12);
        }

        // Logout: the login page, the session's process ends, and the session is gone.
        ASSERT_TRUE(browser.ClickElement("logout")) << browser.LastError();
        EXPECT_TRUE(Eventually([&] { return EndsWith(browser.Url(), "/demo/login.html"); }))
            << browser.Url().value_or(browser.LastError());
        EXPECT_TRUE(Eventually([&] { return Sessions(*daemon) == 0; }, std::chrono::seconds(60)))
            << Halyard::Test::ReadText(DaemonLog());
        const auto again = browser.Open(Address("index.html"));
        EXPECT_TRUE(EndsWith(again, "/demo/login.html")) << again.value_or(browser.LastError());
        EXPECT_TRUE(browser.Quit());

        daemon->Signal(SIGTERM);
        EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
        // The web-server process's log went with the daemon's, not into the folder the daemon
        // was started from; neither holds the session's id.
        EXPECT_EQ(HwsLogsIn(m_Dir.File("")), 0u);
        EXPECT_EQ(HwsLogsIn(m_Dir.File("logs")), 1u);
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.File("logs"))) {
            EXPECT_EQ(Halyard::Test::ReadText(entry.path()).find(*session), std::string::npos)
                << entry.path();
        }
    }

    int m_WebPort = 0;
};

TEST_F(WebBrowserTest, ABrowserWorksTheDemoThroughADaemonWithoutWindow)
{
    BrowserRound(false);
}

TEST_F(WebBrowserTest, ADaemonWithItsOwnWindowShowsTheBrowsersValuesThere)
{
    BrowserRound(true);
}

// Two browsers at once: each has its own web-server process and its own screen, and the one
// closed without logging out ends only its own process.
TEST_F(WebBrowserTest, TwoBrowsersHaveTheirOwnSessionsAndAClosedOneEndsOnlyItsProcess)
{
    const std::unique_ptr<ProgramRun> daemon = StartDaemon(false);
    std::unique_ptr<WebBrowser> first;
    std::unique_ptr<WebBrowser> second;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "first", first));
    if (IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "second", second));
    for (WebBrowser* browser : {first.get(), second.get()}) {
        ASSERT_TRUE(EndsWith(browser->Open(Address("")), "/demo/login.html"))
            << browser->LastError();
        ASSERT_NO_FATAL_FAILURE(LogIn(*browser));
    }
    EXPECT_EQ(Sessions(*daemon), 2u);
    EXPECT_NE(first->Cookie("SID"), second->Cookie("SID"));

    ASSERT_TRUE(first->Click(CentreX(TrendButton), CentreY(TrendButton))) << first->LastError();
    EXPECT_TRUE(CanvasShows(*first, PumpButton, 0xFFFFFF)) << "no trend screen in the first";
    EXPECT_TRUE(CanvasShows(*second, PumpButton, ButtonBlue)) << "the second changed screen too";

    EXPECT_TRUE(first->Quit());
    EXPECT_TRUE(Eventually([&] { return Sessions(*daemon) == 1; }, std::chrono::seconds(60)));
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    const WebBrowser::Area before = SettledCanvasText(*second, SetpointField, {});
    ASSERT_TRUE(server.Write(SetpointRegister, 2222));
    EXPECT_NE(SettledCanvasText(*second, SetpointField, before), before)
        << "the second browser stopped following the server";

    EXPECT_TRUE(second->Quit());
    EXPECT_TRUE(Eventually([&] { return Sessions(*daemon) == 0; }, std::chrono::seconds(60)));
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
}

// The panel's web-server process goes (the panel shows "Disconnected", no socket is left): the
// logout button still ends the session, which the old cookie no longer opens.
TEST_F(WebBrowserTest, ALogoutWithoutThePanelsSocketEndsTheSession)
{
    const std::unique_ptr<ProgramRun> daemon = StartDaemon(false);
    std::unique_ptr<WebBrowser> started;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "profile", started));
    if (IsSkipped()) {
        return;
    }
    WebBrowser& browser = *started;
    ASSERT_TRUE(EndsWith(browser.Open(Address("")), "/demo/login.html")) << browser.LastError();
    ASSERT_NO_FATAL_FAILURE(LogIn(browser));
    const auto session = browser.Cookie("SID");
    ASSERT_TRUE(session && session->size() > 30) << session.value_or(browser.LastError());
    for (const pid_t child : Halyard::Test::ChildPidsOf(daemon->Pid())) {
        ::kill(child, SIGKILL);
    }
    EXPECT_TRUE(Eventually([&] {
        return browser.Evaluate("document.getElementById('status').textContent") ==
               "\"Disconnected\"";
    })) << browser.LastError();

    ASSERT_TRUE(browser.ClickElement("logout")) << browser.LastError();
    EXPECT_TRUE(Eventually([&] { return EndsWith(browser.Url(), "/demo/login.html"); }))
        << browser.Url().value_or(browser.LastError());
    Halyard::Test::TestConnection connection;
    ASSERT_TRUE(connection.Connect(static_cast<std::uint16_t>(m_WebPort), true));
    connection.Write("GET /demo/index.html HTTP/1.1\r\nHost: localhost\r\nCookie: SID=" + *session +
                     "\r\nConnection: close\r\n\r\n");
    const std::string answer = connection.ReadAll();
    EXPECT_NE(answer.find("location: /demo/login.html"), std::string::npos) << answer;
    EXPECT_TRUE(browser.Quit());
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
}

// The PLC goes while a browser is logged in and comes back: the canvas shows the system message
// over the screen and, once it has gone, the whole screen again, with the server's values.
TEST_F(WebBrowserTest, APlcThatGoesAndComesBackLeavesTheBrowsersPanelWhole)
{
    const int port = m_Server.Port();
    const std::unique_ptr<ProgramRun> daemon = StartDaemon(false);
    std::unique_ptr<WebBrowser> started;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "profile", started));
    if (IsSkipped()) {
        return;
    }
    WebBrowser& browser = *started;
    ASSERT_TRUE(EndsWith(browser.Open(Address("")), "/demo/login.html")) << browser.LastError();
    ASSERT_NO_FATAL_FAILURE(LogIn(browser));
    const WebBrowser::Area label = SettledCanvasText(browser, CounterLabel, {});
    ASSERT_GT(label.dark, 0) << browser.LastError();

    m_Server.Stop();
    EXPECT_TRUE(Eventually(
        [&] {
            const auto pixel = browser.Pixel(CentreX(MessageBand), CentreY(MessageBand));
            return pixel && IsRed(*pixel);
        },
        std::chrono::seconds(60)))
        << "no system message for the PLC that went";
    Halyard::Test::ServerProcess again({"--port", std::to_string(port)});
    ASSERT_TRUE(again.IsReady()) << again.FirstLine();
    EXPECT_TRUE(CanvasShows(browser, MessageBand, ScreenGrey, std::chrono::seconds(90)))
        << "the system message did not go";

    // The items outside the message's band are still there, and the values flow again.
    EXPECT_TRUE(CanvasShows(browser, PumpButton, ButtonBlue));
    EXPECT_TRUE(CanvasShows(browser, TrendButton, ButtonBlue));
    EXPECT_EQ(CanvasArea(browser, CounterLabel), label) << "the counter's label went";
    ServerClient server(port);
    ASSERT_TRUE(server.IsConnected());
    const WebBrowser::Area before = SettledCanvasText(browser, SetpointField, {});
    ASSERT_TRUE(server.Write(SetpointRegister, 4321));
    EXPECT_NE(SettledCanvasText(browser, SetpointField, before), before)
        << "the canvas did not follow the PLC that came back";

    EXPECT_TRUE(browser.Quit());
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
}

// The demo's value fields edit in place (their built-in keyboard has no area of its own): the
// browser's keys type into the setpoint's field as the on-screen keys would, Escape cancels and
// Enter writes the register (within the type's range: the demo's tags keep it); the field shows
// the digits as they are typed, and meanwhile the counter's field goes on following its register.
TEST_F(WebBrowserTest, TheBrowsersKeysTypeIntoAFieldWhileAnotherFollowsItsRegister)
{
    // The counter read from holding register 0, which the test sets.
    ASSERT_NO_FATAL_FAILURE(WriteDemo(
        [](PrjTools::Description& description) { description.plc.rows.at(0).flags |= 0x20; }));
    constexpr Area CounterField{40, 40, 200, 50};
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1234));
    ASSERT_TRUE(server.Write(0, 100));
    const std::unique_ptr<ProgramRun> daemon = StartDaemon(false);
    std::unique_ptr<WebBrowser> started;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "profile", started));
    if (IsSkipped()) {
        return;
    }
    WebBrowser& browser = *started;
    ASSERT_TRUE(EndsWith(browser.Open(Address("")), "/demo/login.html")) << browser.LastError();
    ASSERT_NO_FATAL_FAILURE(LogIn(browser));
    ASSERT_GT(SettledCanvasText(browser, SetpointField, {}).dark, 0) << browser.LastError();
    const WebBrowser::Area counter = SettledCanvasText(browser, CounterField, {});
    ASSERT_GT(counter.dark, 0) << browser.LastError();

    ASSERT_TRUE(browser.Click(CentreX(SetpointField), CentreY(SetpointField)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(browser.Keys("9 Escape")) << browser.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.Read(SetpointRegister), 1234) << "Escape wrote the entry";

    ASSERT_TRUE(browser.Click(CentreX(SetpointField), CentreY(SetpointField)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The field shows the entry as it is typed.
    const WebBrowser::Area opened = SettledCanvasText(browser, SetpointField, {});
    ASSERT_TRUE(browser.Keys("5 6")) << browser.LastError();
    // A text that never settles into another one comes back empty.
    const WebBrowser::Area typed = SettledCanvasText(browser, SetpointField, opened);
    EXPECT_GT(typed.dark, 0) << "the field did not show the digits typed";
    ASSERT_TRUE(browser.Keys("8 Backspace 7")) << browser.LastError();
    EXPECT_GT(SettledCanvasText(browser, SetpointField, typed).dark, 0)
        << "the field did not show the digits typed after a Backspace";
    ASSERT_TRUE(server.Write(0, 4321));
    EXPECT_NE(SettledCanvasText(browser, CounterField, counter), counter)
        << "the counter's field froze while the setpoint's was edited";
    ASSERT_TRUE(browser.Keys("Enter")) << browser.LastError();
    EXPECT_TRUE(Eventually([&] { return server.Read(SetpointRegister) == 567; }))
        << server.Read(SetpointRegister) << "\n"
        << Halyard::Test::ReadText(DaemonLog());

    EXPECT_TRUE(browser.Quit());
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
}

// The browser's canvas against the daemon's own window, area by area, for what the web drawing
// once drew otherwise: the bargraph's fill low in its range, the trend's scale with its ticks,
// and the start screen where a system message's band came and went. Text is drawn by the
// browser's fonts, so a few pixels in a hundred may differ; a missing fill, ticks drawn as shapes
// or a stripe left by the band differ in many more.
constexpr Area Bargraph{590, 40, 30, 340};    // register 0 over 0 to 65535, filled from below
constexpr Area TrendChart{20, 20, 600, 280};  // the trend of registers 0 and 1 with its scales
constexpr Area BandAndEdges{0, 168, 640, 64}; // the 48 rows of the band and 8 on each side
constexpr std::uint32_t BarBlue = 0x3060A0;

// How many pixels in a hundred differ by more than a fifth of a channel's range.
double DifferentShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 100.0;
    }
    std::size_t different = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>(a[i] >> shift & 0xFF) -
                         static_cast<int>(b[i] >> shift & 0xFF)) > 51) {
                ++different;
                break;
            }
        }
    }
    return 100.0 * static_cast<double>(different) / static_cast<double>(a.size());
}

struct PictureCase
{
    const char* what;
    int counter; // register 0: the bargraph's value and the trend's first curve
    bool trend;  // the trend screen rather than the start screen
    Area area;
    double share; // the most pixels in a hundred that may differ
};

TEST_F(WebBrowserTest, TheBrowsersPicturesMatchTheDaemonsWindow)
{
    // The counter, which the bargraph shows, read from holding register 0 that the test sets
    // rather than from the input register that the test server keeps at 0.
    ASSERT_NO_FATAL_FAILURE(WriteDemo(
        [](PrjTools::Description& description) { description.plc.rows.at(0).flags |= 0x20; }));
    const int port = m_Server.Port();
    const std::unique_ptr<ProgramRun> daemon = StartDaemon(true);
    std::unique_ptr<WebBrowser> started;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*daemon, "profile", started));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(FindWindow()) << daemon->Output();
    WebBrowser& browser = *started;
    ASSERT_TRUE(EndsWith(browser.Open(Address("")), "/demo/login.html")) << browser.LastError();
    ASSERT_NO_FATAL_FAILURE(LogIn(browser));

    int pictures = 0;
    const auto canvas = [&](const Area& area) {
        return browser
            .Pixels(static_cast<int>(area.x), static_cast<int>(area.y),
                    static_cast<int>(area.width), static_cast<int>(area.height),
                    m_Dir.File("canvas-" + std::to_string(++pictures) + ".rgb"))
            .value_or(std::vector<std::uint32_t>{});
    };
    // The share of the area's pixels that differ, once both have settled on it.
    const auto compare = [&](const Area& area, double share) {
        double now = 100.0;
        Eventually([&] {
            now = DifferentShare(Pixels(area), canvas(area));
            return now <= share;
        });
        return now;
    };
    const auto filled = [](const std::vector<std::uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [](std::uint32_t pixel) { return Near(pixel, BarBlue); });
    };

    auto server = std::make_unique<ServerClient>(port);
    ASSERT_TRUE(server->IsConnected());
    const PictureCase cases[] = {
        {"the bargraph at 7 %", 4588, false, Bargraph, 0.5},
        {"the bargraph at 12 %", 7864, false, Bargraph, 0.5},
        {"the bargraph at 18 %", 11796, false, Bargraph, 0.5},
        {"the bargraph at 60 %", 39321, false, Bargraph, 0.5},
        {"the trend with its ticks", 30000, true, TrendChart, 5.0},
    };
    bool onTrend = false;
    long lastFill = 0;
    const auto look = [&](const PictureCase& row) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(server->Write(0, static_cast<std::uint16_t>(row.counter)));
        if (row.trend && !onTrend) {
            ASSERT_TRUE(Click(TrendButton));
            ASSERT_TRUE(browser.Click(CentreX(TrendButton), CentreY(TrendButton)));
            ASSERT_TRUE(CanvasShows(browser, PumpButton, 0xFFFFFF));
            ASSERT_TRUE(ShotShows(
                [&](const auto& shot) { return Near(CentreOf(shot, PumpButton), 0xFFFFFF); }));
            onTrend = true;
        }
        if (!row.trend) {
            // Both show the new value: a longer bar than the last row's, the same in both.
            long window = 0;
            long web = 0;
            EXPECT_TRUE(Eventually([&] {
                window = filled(Pixels(row.area));
                web = filled(canvas(row.area));
                return window > lastFill && web == window;
            })) << "the window fills "
                << window << " pixels, the browser " << web;
            lastFill = window;
        }
        EXPECT_LE(compare(row.area, row.share), row.share) << "of the pixels differ";
    };
    for (const PictureCase& row : cases) {
        if (!row.trend) {
            ASSERT_NO_FATAL_FAILURE(look(row));
        }
    }

    // The PLC goes and comes back: its band comes and goes in both, and leaves the rows where it
    // lay and those beside them as the window shows them.
    // Text lies a pixel lower in the browser: a few pixels in a hundred here, where a stripe
    // across the width would be fewer. So the browser's rows after the band are also held
    // against its own rows before it.
    EXPECT_LE(compare(BandAndEdges, 3.0), 3.0) << "of the pixels differ before the band";
    const std::vector<std::uint32_t> unbanded = canvas(BandAndEdges);
    m_Server.Stop();
    const auto windowBand = [&](const auto& shot) { return IsRed(CentreOf(shot, MessageBand)); };
    const auto canvasBand = [&] {
        const auto pixel = browser.Pixel(CentreX(MessageBand), CentreY(MessageBand));
        return pixel && IsRed(*pixel);
    };
    EXPECT_TRUE(Eventually(canvasBand, std::chrono::seconds(60))) << "no band in the browser";
    EXPECT_TRUE(ShotShows(windowBand, std::chrono::seconds(60))) << "no band in the window";
    Halyard::Test::ServerProcess again({"--port", std::to_string(port)});
    ASSERT_TRUE(again.IsReady()) << again.FirstLine();
    // The new server's registers start at 0: the counter as it was before.
    server = std::make_unique<ServerClient>(port);
    ASSERT_TRUE(server->IsConnected());
    ASSERT_TRUE(server->Write(0, static_cast<std::uint16_t>(cases[3].counter)));
    EXPECT_TRUE(CanvasShows(browser, MessageBand, ScreenGrey, std::chrono::seconds(90)))
        << "the band did not go in the browser";
    EXPECT_LE(compare(BandAndEdges, 3.0), 3.0) << "of the pixels differ where the band was";
    double changed = 100.0;
    EXPECT_TRUE(Eventually([&] {
        changed = DifferentShare(canvas(BandAndEdges), unbanded);
        return changed == 0.0;
    })) << changed
        << " % of the browser's pixels changed where the band was";

    for (const PictureCase& row : cases) {
        if (row.trend) {
            ASSERT_NO_FATAL_FAILURE(look(row));
        }
    }

    EXPECT_TRUE(browser.Quit());
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForCleanEnd(), 0) << daemon->Output();
}

} // namespace
