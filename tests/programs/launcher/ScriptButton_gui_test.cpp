// A project of prjgen and a screen of mgfgen in the halyard program on a virtual display against
// the libmodbus test server, used as an operator and a PLC use it: a click on a button that calls
// a script which sets a tag and writes it to the server; the PLC's function-execution handshake
// stepping a second register; a click on a button that exports the alarm history as CSV into the
// export directory.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int ScriptRegister = 20;           // tag 0, written by script 1
constexpr int SteppedRegister = 21;          // tag 1, stepped by the PLC's function execution
constexpr int ControlWords = 100;            // control words 0-5
constexpr int StatusWords = 200;             // status words 0-6
constexpr uint16_t FunctionRequest = 0x8000; // control and status word 2, bit 15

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
constexpr Area ScriptButton{20, 20, 120, 60};
constexpr Area ExportButton{180, 20, 120, 60};
const std::string Screen =
    Halyard::Test::StartScreen({Halyard::Test::CommandItem(2, ScriptButton, 181, 1),
                                Halyard::Test::CommandItem(3, ExportButton, 214, 20, false)});

class ScriptButtonTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ScriptButtonTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}},
                    {{20, "alarms"}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }

    // Polls the server or the display every 10 ms for at most a minute.
    template <typename Condition> static bool Eventually(Condition condition)
    {
        return ProgramOnDisplay::Eventually(condition, std::chrono::seconds(60));
    }
};

TEST_F(ScriptButtonTest, AButtonRunsAScriptThePlcRunsAFunctionAndTheHistoryIsExported)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(ScriptRegister, 0));
    ASSERT_TRUE(server.Write(SteppedRegister, 41));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    // The button's click calls script 1, which sets tag 0 and writes it.
    EXPECT_TRUE(Eventually([&] {
        Click(ScriptButton);
        return Halyard::Test::WaitFor([&] { return server.Read(ScriptRegister) == 777; },
                                      std::chrono::seconds(2));
    })) << server.Read(ScriptRegister)
        << "\n"
        << Halyard::Test::ReadText(Log());

    // The PLC asks for IncDecTag 1683 (one up) on tag 1 without a format entry; the panel
    // acknowledges, steps 41 to 42 and writes it, and takes the acknowledge back once the PLC
    // withdraws its request.
    ASSERT_TRUE(server.Write(ControlWords + 3, 1683));
    ASSERT_TRUE(server.Write(ControlWords + 4, 1));
    ASSERT_TRUE(server.Write(ControlWords + 5, 0xFFFF));
    ASSERT_TRUE(server.Write(ControlWords + 2, FunctionRequest));
    EXPECT_TRUE(Eventually([&] { return (server.Read(StatusWords + 2) & FunctionRequest) != 0; }))
        << "no acknowledge: " << server.Read(StatusWords + 2) << "\n"
        << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(Eventually([&] { return server.Read(SteppedRegister) == 42; }))
        << server.Read(SteppedRegister) << "\n"
        << Halyard::Test::ReadText(Log());
    // The status words go out after the step's own write: on a loaded machine a moment later.
    EXPECT_TRUE(Eventually([&] { return server.Read(StatusWords + 3) == 1683; }))
        << server.Read(StatusWords + 3) << ": the function served, not reported back";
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
        return Halyard::Test::ReadText(Log()).find("function 65000 cannot be executed") !=
               std::string::npos;
    })) << Halyard::Test::ReadText(Log());
    ASSERT_TRUE(server.Write(ControlWords + 2, 0));
    EXPECT_TRUE(Eventually([&] { return (server.Read(StatusWords + 2) & FunctionRequest) == 0; }))
        << server.Read(StatusWords + 2);
    EXPECT_EQ(server.Read(SteppedRegister), 42);

    // SaveHistoryInFile 214 puts "alarms" with ".CSV" into the export directory, the data
    // directory C:\data of the project.
    const std::filesystem::path exported = m_Dir.File("c") + "/data/alarms.CSV";
    ASSERT_FALSE(std::filesystem::exists(exported));
    EXPECT_TRUE(Eventually([&] {
        Click(ExportButton);
        return Halyard::Test::WaitFor([&] { return std::filesystem::exists(exported); },
                                      std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());

    EndProgram(*program);
}

} // namespace
