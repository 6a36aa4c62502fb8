// A project of prjgen and a screen of mgfgen in the halyard program on a virtual display against
// the libmodbus test server, used as an operator and a PLC use it: a click on a button that calls
// a script which sets a tag and writes it to the server; the PLC's function-execution handshake
// stepping a second register; a click on a button that exports the alarm history as CSV into the
// export directory.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ScreenJson.h>

#include <support/CiCheck.h>
#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;
using Halyard::Test::VirtualDisplay;

constexpr int ScriptRegister = 20;           // tag 0, written by script 1
constexpr int SteppedRegister = 21;          // tag 1, stepped by the PLC's function execution
constexpr int ControlWords = 100;            // control words 0-5
constexpr int StatusWords = 200;             // status words 0-6
constexpr uint16_t FunctionRequest = 0x8000; // control and status word 2, bit 15

// Polls the server or the display every 10 ms for at most a minute.
template <typename Condition> bool Eventually(Condition condition)
{
    return Halyard::Test::WaitFor(condition, std::chrono::seconds(60));
}

// Tags 0 and 1 are holding registers 20 and 21 (read at start-up, written to the PLC, 0 to
// 1000); rows 2 and 3 are the control and status words. Project text 20 names the export file.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295",
     "minimum": "0", "maximum": "1000"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295",
     "minimum": "0", "maximum": "1000"}
  ],
  "plc": {
    "controlWordsRow": "2", "statusWordsRow": "3",
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}, {"words": ["0", "255", "1", "21"]},
                  {"words": ["0", "255", "1", "100"]}, {"words": ["0", "255", "1", "200"]}],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "33", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "33", "addresses": ["1"]},
      {"nameId": "12", "cycle": "1", "flags": "11", "count": "6", "addresses": ["2"]},
      {"nameId": "13", "cycle": "1", "flags": "32", "count": "7", "addresses": ["3"]}
    ]
  },
  "scripts": {
    "main": [
      {"code": ["intern.end"]},
      {"code": ["tag.set 0 u:777", "tag.write 0", "intern.end"]}
    ]
  }
})";

// Two command items on a grey screen: CallScript (181) with script 1, and SaveHistoryInFile
// (214) with the name in project text 20.
const char* const Screen = R"({
  "head": {"kind": 0, "rect": [0, 0, 320, 240], "name": "Start"},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffc0c0c0"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 2000, "number": 2, "rect": [20, 20, 140, 80],
     "body": [{"u16": 181}, {"u8": 1}, {"u8": 1}, {"u32": 1}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]},
    {"type": 2000, "number": 3, "rect": [180, 20, 300, 80],
     "body": [{"u16": 214}, {"u8": 0}, {"u8": 1}, {"u32": 20}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]}
  ]
})";
constexpr int ScriptButtonX = 80;
constexpr int ExportButtonX = 240;
constexpr int ButtonY = 50;

class ScriptButtonTest : public Halyard::Test::LauncherFixture
{
protected:
    ScriptButtonTest() : LauncherFixture(Description) {}

    void SetUp() override
    {
        const std::string missing = VirtualDisplay::MissingTool();
        if (!missing.empty())
            HALYARD_MISSING_PEER(missing);
        ASSERT_TRUE(m_Server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_FALSE(m_Display.Name().empty())
            << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));
        WriteProjectFrom(m_Description.c_str(), {}, {{1, "start.mgf", 0, 0}}, {{20, "alarms"}});
        std::istringstream json(Screen);
        MgfTools::ScreenDescription screen;
        std::string error;
        ASSERT_TRUE(MgfTools::ParseScreenJson(json, screen, error)) << error;
        std::filesystem::create_directories(ScreenDir());
        ASSERT_TRUE(MgfTools::WriteScreenFile(screen, ScreenDir() + "start.mgf", error)) << error;
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", m_Server.Port());
    }

    std::unique_ptr<ProgramRun> StartOnDisplay()
    {
        return std::make_unique<ProgramRun>(
            Halyard::Test::HalyardProgram,
            std::vector<std::string>{"-project", ProjectDir(), "-debug", "Info", "-dbglogpath",
                                     Log()},
            Registry(), m_Dir.File("run"), m_Dir.File("output"),
            std::vector<std::string>{"DISPLAY=" + m_Display.Name(),
                                     std::string("LSAN_OPTIONS=suppressions=") +
                                         HALYARD_DISPLAY_LSAN_SUPPRESSIONS});
    }
    std::string Log() const { return m_Dir.File("halyard.log"); }

    // The runtime window's place on the display, once it is shown.
    bool FindWindow()
    {
        return Eventually([&] {
            const auto found = m_Display.Tool(
                {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "Corvin Runtime"},
                m_Dir.File("search.out"));
            if (!found || found->empty())
                return false;
            const auto geometry = m_Display.Tool({VirtualDisplay::Xdotool, "getwindowgeometry",
                                                  "--shell", found->substr(0, found->find('\n'))},
                                                 m_Dir.File("geometry.out"));
            const auto x = geometry ? Halyard::Test::LineValue(*geometry, "X") : std::nullopt;
            const auto y = geometry ? Halyard::Test::LineValue(*geometry, "Y") : std::nullopt;
            if (!x || !y)
                return false;
            m_Left = *x;
            m_Top = *y;
            return true;
        });
    }
    // A press and release at a point of the screen, in one run of xdotool.
    bool Click(int x, int y)
    {
        return m_Display
            .Tool({VirtualDisplay::Xdotool, "mousemove", std::to_string(m_Left + x),
                   std::to_string(m_Top + y), "click", "1"},
                  m_Dir.File("mouse.out"))
            .has_value();
    }

    ServerProcess m_Server{{"--port", "0"}};
    VirtualDisplay m_Display{m_Dir.File("xvfb.log")};
    uint32_t m_Left = 0;
    uint32_t m_Top = 0;
};

TEST_F(ScriptButtonTest, AButtonRunsAScriptThePlcRunsAFunctionAndTheHistoryIsExported)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(ScriptRegister, 0));
    ASSERT_TRUE(server.Write(SteppedRegister, 41));
    const std::unique_ptr<ProgramRun> program = StartOnDisplay();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForStart(Log())) << program->Output();
    ASSERT_TRUE(FindWindow()) << program->Output();

    // The button's click calls script 1, which sets tag 0 and writes it.
    EXPECT_TRUE(Eventually([&] {
        Click(ScriptButtonX, ButtonY);
        return Halyard::Test::WaitFor([&] { return server.Read(ScriptRegister) == 777; },
                                      std::chrono::seconds(2));
    })) << server.Read(ScriptRegister)
        << "\n"
        << ReadText(Log());

    // The PLC asks for IncDecTag 1683 (one up) on tag 1 without a format entry; the panel
    // acknowledges, steps 41 to 42 and writes it, and takes the acknowledge back once the PLC
    // withdraws its request.
    ASSERT_TRUE(server.Write(ControlWords + 3, 1683));
    ASSERT_TRUE(server.Write(ControlWords + 4, 1));
    ASSERT_TRUE(server.Write(ControlWords + 5, 0xFFFF));
    ASSERT_TRUE(server.Write(ControlWords + 2, FunctionRequest));
    EXPECT_TRUE(Eventually([&] { return (server.Read(StatusWords + 2) & FunctionRequest) != 0; }))
        << "no acknowledge: " << server.Read(StatusWords + 2) << "\n"
        << ReadText(Log());
    EXPECT_TRUE(Eventually([&] { return server.Read(SteppedRegister) == 42; }))
        << server.Read(SteppedRegister) << "\n"
        << ReadText(Log());
    EXPECT_EQ(server.Read(StatusWords + 3), 1683) << "the function served, reported back";
    ASSERT_TRUE(server.Write(ControlWords + 2, 0));
    EXPECT_TRUE(Eventually([&] { return (server.Read(StatusWords + 2) & FunctionRequest) == 0; }))
        << server.Read(StatusWords + 2);
    EXPECT_EQ(server.Read(SteppedRegister), 42) << "one request, one step";

    // A function the table lacks is refused with a message, and the PLC is not left waiting.
    ASSERT_TRUE(server.Write(ControlWords + 3, 65000));
    ASSERT_TRUE(server.Write(ControlWords + 2, FunctionRequest));
    EXPECT_TRUE(Eventually([&] { return server.Read(StatusWords + 3) == 65000; }))
        << server.Read(StatusWords + 3);
    EXPECT_TRUE(Eventually([&] {
        return ReadText(Log()).find("function 65000 cannot be executed") != std::string::npos;
    })) << ReadText(Log());
    ASSERT_TRUE(server.Write(ControlWords + 2, 0));
    EXPECT_TRUE(Eventually([&] { return (server.Read(StatusWords + 2) & FunctionRequest) == 0; }))
        << server.Read(StatusWords + 2);
    EXPECT_EQ(server.Read(SteppedRegister), 42);

    // SaveHistoryInFile 214 puts "alarms" with ".CSV" into the export directory, the data
    // directory C:\data of the project.
    const std::filesystem::path exported = m_Dir.File("c") + "/data/alarms.CSV";
    ASSERT_FALSE(std::filesystem::exists(exported));
    EXPECT_TRUE(Eventually([&] {
        Click(ExportButtonX, ButtonY);
        return Halyard::Test::WaitFor([&] { return std::filesystem::exists(exported); },
                                      std::chrono::seconds(2));
    })) << ReadText(Log());

    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
}

} // namespace
