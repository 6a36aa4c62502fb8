// The PLC changes the screen of the halyard program through its control words, against the
// libmodbus test server: the request is acknowledged, the screen named in control word 1 is shown,
// and the acknowledge goes once the PLC withdraws the request; status word 1 names the screen.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;

constexpr int ControlWords = 100;                 // control words 0-5
constexpr int StatusWords = 200;                  // status words 0-6
constexpr std::uint16_t ScreenChangeBit = 0x1000; // control and status word 0, bit 12

// Rows 1 and 2 are the control and status words; tag 0 keeps the communication busy.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"}],
  "plc": {
    "controlWordsRow": "1", "statusWordsRow": "2",
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}, {"words": ["0", "255", "1", "100"]},
                  {"words": ["0", "255", "1", "200"]}],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "11", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "11", "count": "6", "addresses": ["1"]},
      {"nameId": "12", "cycle": "1", "flags": "32", "count": "7", "addresses": ["2"]}
    ]
  }
})";

class PlcScreenChangeTest : public Halyard::Test::LauncherFixture
{
protected:
    PlcScreenChangeTest() : LauncherFixture(Description) {}

    template <typename Condition> static bool Eventually(Condition condition)
    {
        return Halyard::Test::WaitFor(condition, std::chrono::seconds(30));
    }
};

TEST_F(PlcScreenChangeTest, TheControlWordsChangeTheScreenShown)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    WriteProject({}, {{3, "start.mgf", 0, 0}, {7, "other.mgf", 0, 0}});
    WriteScreen("start.mgf");
    WriteScreen("other.mgf");
    Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", server.Port());
    const std::string log = m_Dir.File("log");
    // The screen changes are logged at level Debug.
    ProgramRun run = Start({"-project", ProjectDir(), "-debug", "Debug", "-dbglogpath", log});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());

    ASSERT_TRUE(client.Write(ControlWords + 1, 7));
    ASSERT_TRUE(client.Write(ControlWords, ScreenChangeBit));
    EXPECT_TRUE(Eventually([&] { return (client.Read(StatusWords) & ScreenChangeBit) != 0; }))
        << "no acknowledge: " << client.Read(StatusWords) << "\n"
        << ReadText(log);
    EXPECT_TRUE(Eventually([&] {
        return ReadText(log).find("Change to screen: 7") != std::string::npos;
    })) << ReadText(log);
    ASSERT_TRUE(client.Write(ControlWords, 0));
    EXPECT_TRUE(Eventually([&] { return (client.Read(StatusWords) & ScreenChangeBit) == 0; }))
        << client.Read(StatusWords);
    // The withdrawn request's acknowledge leaves with the status words, which name the screen.
    EXPECT_EQ(client.Read(StatusWords + 1), 7);

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// A PLC that accepts the connection and never answers holds no screen change: the demo's start
// screen, whose values are the PLC's, is drawn well within the GUI thread's read bound (1 s) with
// the values held; the cyclic reads would bring the PLC's.
TEST_F(PlcScreenChangeTest, ASilentPlcDoesNotHoldTheStartScreen)
{
    ServerProcess server({"--port", "0", "--silent"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_TRUE(Halyard::Test::CopyDemoProject(ProjectDir(), server.Port()));
    const std::string log = m_Dir.File("log");
    // The change time is logged at level Test.
    ProgramRun run = Start({"-project", ProjectDir(), "-debug", "Test", "-dbglogpath", log});
    ASSERT_TRUE(run.Started());
    long changeMs = -1;
    EXPECT_TRUE(Eventually([&] {
        const std::string text = ReadText(log);
        const std::string mark = "ScreenChangeTime]: Start\t";
        const std::size_t at = text.find(mark);
        if (at == std::string::npos)
            return false;
        changeMs = std::stol(text.substr(at + mark.size()));
        return true;
    })) << ReadText(log);
    EXPECT_GE(changeMs, 0);
    // About 70 ms in the sanitizer build on an idle machine, against more than 1000 when the
    // change waits for the PLC (the read bound). A whole suite on the machine took 505 ms once:
    // anything short of the bound cannot have waited for it.
    EXPECT_LT(changeMs, 900) << "the start screen waited for the silent PLC";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

} // namespace
