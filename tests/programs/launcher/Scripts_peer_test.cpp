// The project's scripts in the halyard program against the libmodbus test server: the start
// script writes a holding register and replaces the start screen with its own; the cyclic script
// counts another register up while the main loop runs.
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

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

class ScriptsPeerTest : public Halyard::Test::LauncherFixture
{
protected:
    ScriptsPeerTest() : Halyard::Test::LauncherFixture(Description) {}
};

TEST_F(ScriptsPeerTest, TheStartScriptAndTheCyclicScriptRunInTheProgram)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    WriteProject({{"StartScriptId", 1}}, {{3, "start.mgf", 0, 0}, {7, "other.mgf", 0, 0}});
    WriteScreen("start.mgf");
    WriteScreen("other.mgf");
    Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", server.Port());

    const std::string log = m_Dir.File("log");
    ProgramRun run = StartProject(log);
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

} // namespace
