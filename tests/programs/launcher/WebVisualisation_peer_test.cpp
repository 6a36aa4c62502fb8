// The web visualisation end to end: the halyard program as web daemon starts a web-server process
// for a browser of ours, which gets the process's screens as draw packets once it is ready and
// whose pointer and requests reach the process; the browser's leaving ends the process.
#include "LauncherFixture.h"

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace Halyard::Test {
namespace {

// No communication, one visualisation without a password.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}],
  "webVisualisations": [{"name": "Local", "group": "Local", "path": "/plant"}]
})";

std::string Message(std::uint32_t type, std::initializer_list<std::uint16_t> values)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((type >> (8 * i)) & 0xFF);
    }
    for (std::uint16_t value : values) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    return bytes;
}

std::uint32_t TypeOf(const WsFrame& frame)
{
    if (frame.opcode != 2 || frame.payload.size() < 4) {
        return 0;
    }
    std::uint32_t type = 0;
    for (int i = 3; i >= 0; --i) {
        type = (type << 8) | static_cast<unsigned char>(frame.payload[static_cast<size_t>(i)]);
    }
    return type;
}

// Reads binary frames until one of the type arrives; false when the link ends or goes silent.
bool ReceiveBinary(WebSocketTestClient& browser, std::uint32_t type, WsFrame* found = nullptr)
{
    for (;;) {
        const WsFrame frame = browser.ReceiveData(std::chrono::seconds(60));
        if (frame.opcode == -1 || frame.opcode == 8) {
            return false;
        }
        if (TypeOf(frame) == type) {
            if (found != nullptr) {
                *found = frame;
            }
            return true;
        }
    }
}

} // namespace

using WebVisualisationTest = LauncherFixture;

TEST_F(WebVisualisationTest, ABrowserGetsDrawPacketsAndItsLeavingEndsItsProcess)
{
    const int webPort = ClosedPort();
    ASSERT_NE(webPort, 0);
    WriteProjectFrom(Description,
                     {{"WebServerPort", static_cast<std::uint32_t>(webPort)}, {"WebMaxClients", 2}},
                     {});
    const std::string log = m_Dir.File("daemon.log");
    ProgramRun daemon = Start({"-webdaemon", "-nogui", "-h2hport", "0", "-project", ProjectDir(),
                               "-debug", "Info", "-dbglogpath", log});
    ASSERT_TRUE(daemon.Started());
    ASSERT_TRUE(WaitForStart(log)) << daemon.Output() << ReadText(log);
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadText(log).find("Starting server") == std::string::npos &&
           std::chrono::steady_clock::now() < started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    {
        // The daemon serves its own certificate without one of the project.
        WebSocketTestClient browser;
        const std::string head =
            browser.Open(static_cast<std::uint16_t>(webPort), true, "/plant", "control-protocol");
        ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head << daemon.Output() << ReadText(log);
        ASSERT_TRUE(browser.SendText("READY"));
        WsFrame packet;
        ASSERT_TRUE(ReceiveBinary(browser, 3, &packet)) << daemon.Output() << ReadText(log);
        EXPECT_GT(packet.payload.size(), 4u);

        // A click, then a font request: the answer shows that the process took in what came
        // before it and goes on running.
        ASSERT_TRUE(browser.Send(2, true, Message(11, {100, 50})));
        ASSERT_TRUE(browser.Send(2, true, Message(12, {100, 50})));
        ASSERT_TRUE(browser.Send(2, true, Message(15, {1, 0})));
        WsFrame font;
        ASSERT_TRUE(ReceiveBinary(browser, 14, &font)) << daemon.Output() << ReadText(log);
        EXPECT_NE(font.payload.find("arial"), std::string::npos) << "names are lower-cased";
        EXPECT_EQ(Halyard::Test::ChildrenOf(daemon.Pid()), 1u) << "one process for the one browser";
        browser.SendClose(1000);
    }

    // The browser's leaving ends its process; the daemon keeps no child.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Halyard::Test::ChildrenOf(daemon.Pid()) != 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Halyard::Test::ChildrenOf(daemon.Pid()), 0u) << daemon.Output() << ReadText(log);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.Output();
}

} // namespace Halyard::Test
