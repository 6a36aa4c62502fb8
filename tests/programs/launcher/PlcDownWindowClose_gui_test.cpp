// The runtime window closed as a desktop closes it, on a virtual display, while the demo's PLC is
// down: halyard ends cleanly and at once, as after SIGTERM, whether the PLC refuses connections or
// accepts them and never answers.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/CiCheck.h>
#include <support/ClosedPort.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;
using Halyard::Test::VirtualDisplay;
using Clock = std::chrono::steady_clock;

struct PlcDownRow
{
    const char* name;
    bool silent; // a server that accepts and never answers; else a port that refuses
};

class PlcDownWindowCloseTest : public Halyard::Test::LauncherFixture,
                               public ::testing::WithParamInterface<PlcDownRow>
{
};

TEST_P(PlcDownWindowCloseTest, ClosingTheWindowEndsTheRuntimeWithThePlcDown)
{
    if (const std::string missing = VirtualDisplay::MissingTool(); !missing.empty()) {
        HALYARD_MISSING_PEER(missing);
    }
    ASSERT_EQ(::access(WMCLOSE_PATH, X_OK), 0) << WMCLOSE_PATH << " was not built";
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    if (GetParam().silent) {
        server =
            std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0", "--silent"});
        ASSERT_TRUE(server->IsReady()) << "the libmodbus test server did not start";
        port = server->Port();
    } else {
        port = Halyard::Test::ClosedPort();
        ASSERT_NE(port, 0);
    }
    ASSERT_TRUE(Halyard::Test::CopyDemoProject(ProjectDir(), port));
    VirtualDisplay display(m_Dir.File("xvfb.log"));
    ASSERT_FALSE(display.Name().empty())
        << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));

    const std::string log = m_Dir.File("log");
    ProgramRun run =
        StartProject(log, "",
                     {"DISPLAY=" + display.Name(), std::string("LSAN_OPTIONS=suppressions=") +
                                                       HALYARD_DISPLAY_LSAN_SUPPRESSIONS});
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    std::string window;
    ASSERT_TRUE(Halyard::Test::WaitFor(
        [&] {
            const auto found = display.Tool(
                {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "Corvin Runtime"},
                m_Dir.File("search.out"));
            if (found && !found->empty()) {
                window = found->substr(0, found->find('\n'));
            }
            return !window.empty();
        },
        std::chrono::seconds(30)))
        << run.Output();
    // Long enough for the driver to be inside a connect loop or the wait for an answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const auto start = Clock::now();
    ASSERT_TRUE(display.Tool({WMCLOSE_PATH, window}, m_Dir.File("wmclose.out")))
        << "the window took no close request";
    const int code = run.WaitForCleanEnd(std::chrono::seconds(10));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(code, 0) << "ended after " << took << " ms (-1: still running after 10 s)\n"
                       << run.Output();
    RecordProperty("close_to_exit_ms", static_cast<int>(took));
    std::cout << GetParam().name << ": window close to exit " << took << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Plcs, PlcDownWindowCloseTest,
                         ::testing::Values(PlcDownRow{"Refusing", false},
                                           PlcDownRow{"Silent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
