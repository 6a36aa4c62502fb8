// The project's scripts in the halyard program against the libmodbus test server: the start
// script writes a holding register and replaces the start screen with its own; the cyclic script
// counts another register up while the main loop runs; a start script steps a register with a
// special function.
#include "EndlessScriptProject.h"
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;

// Tags 0 and 1: holding registers 20 and 21, written to the PLC (row flag bit 5).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}, {"words": ["0", "255", "1", "21"]}],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "32", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "32", "addresses": ["1"]}
    ]
  },
  "scripts": {
    "cyclic": [{"code": ["tag.inc 1", "tag.write 1", "intern.end"]}],
    "main": [
      {"code": ["intern.end"]},
      {"code": ["tag.set 0 u:42", "tag.write 0", "standard.screen 7 0", "intern.end"]}
    ]
  }
})";

// Runs a project whose start script is script 1 against the server, with one screen file written
// for each record.
class ScriptRunTest : public Halyard::Test::LauncherFixture
{
protected:
    using Halyard::Test::LauncherFixture::LauncherFixture;

    ProgramRun StartAgainst(const ServerProcess& server,
                            const std::vector<PrjTools::ScreenFileRecord>& screens,
                            const std::string& log)
    {
        WriteProject({{"StartScriptId", 1}}, screens);
        for (const PrjTools::ScreenFileRecord& screen : screens) {
            WriteScreen(screen.name);
        }
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", server.Port());
        return StartProject(log);
    }
};

class ScriptsPeerTest : public ScriptRunTest
{
protected:
    ScriptsPeerTest() : ScriptRunTest(Description) {}
};

TEST_F(ScriptsPeerTest, TheStartScriptAndTheCyclicScriptRunInTheProgram)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    const std::string log = m_Dir.File("log");
    ProgramRun run = StartAgainst(server, {{3, "start.mgf", 0, 0}, {7, "other.mgf", 0, 0}}, log);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    EXPECT_EQ(client.Read(20), 42) << "written by the start script";
    // Every 100 ms while the main loop runs.
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return client.Read(21) >= 5; }))
        << client.Read(21) << "\n"
        << run.Output();
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("No start screen"), std::string::npos)
        << "the start script's own screen change replaces the start screen\n"
        << text;
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// Tag 0: holding register 20, written to the PLC, 0 to 1000. The start script sets it to 41, steps
// it up by one with special function 1683 (parameter 1 the tag id, parameter 2 no format entry)
// and writes it. The start script may run before the PLC's connection is up, and a read on the
// GUI thread does not wait for a PLC that is still connecting: so the script takes no value from
// the PLC; its write waits for the connection.
const char* const StepDescription = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295",
            "minimum": "0", "maximum": "1000"}],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}],
    "tagRows": [{"nameId": "10", "cycle": "1", "flags": "32", "addresses": ["0"]}]
  },
  "scripts": {
    "main": [
      {"code": ["intern.end"]},
      {"code": ["tag.set 0 u:41", "specfunc.call 1683 0 9:00000000 9:ffff0000", "tag.write 0",
                "intern.end"]}
    ]
  }
})";

class ScriptSpecialFunctionPeerTest : public ScriptRunTest
{
protected:
    ScriptSpecialFunctionPeerTest() : ScriptRunTest(StepDescription) {}
};

TEST_F(ScriptSpecialFunctionPeerTest, AScriptReachesTheSpecialFunctions)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Write(20, 7));
    const std::string log = m_Dir.File("log");
    ProgramRun run = StartAgainst(server, {{3, "start.mgf", 0, 0}}, log);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    // 41 set, one step up, written.
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return client.Read(20) == 42; }))
        << client.Read(20) << "\n"
        << ReadText(log);
    EXPECT_EQ(ReadText(log).find("no special functions in this process"), std::string::npos);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

class EndlessScriptPeerTest : public ScriptRunTest
{
protected:
    EndlessScriptPeerTest() : ScriptRunTest(Halyard::Test::EndlessScriptDescription) {}
};

// A close request does not wait for the script's time limit (a minute): the script ends at its
// next instruction and the program ends cleanly.
TEST_F(EndlessScriptPeerTest, SigtermEndsARunningScriptAndTheProgram)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    const std::string log = m_Dir.File("log");
    ProgramRun run = StartAgainst(server, {{3, "start.mgf", 0, 0}}, log);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return client.Read(20) >= 20; }))
        << "the start script does not run\n"
        << run.Output();
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 0) << run.Output();
    // The sanitizers' leak check at exit alone may take a second or two on a loaded machine.
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_LT(took, std::chrono::seconds(10))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const std::string text = ReadText(log);
    EXPECT_EQ(text.find("Limit < ?? >"), std::string::npos) << "no script error at a close";
}

} // namespace
