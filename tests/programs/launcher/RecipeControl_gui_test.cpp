// A recipe on screen in the halyard program on a virtual display against the libmodbus test
// server, used as an operator uses it: a click on a line of the recipe control selects the entry,
// a button loading the entry writes its value to the server, a button saving the entry keeps the
// value the server gave the tag. Project by prjgen, recipe files by recipegen, screen by mgfgen.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <RecipeGenTool.h>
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
#include <thread>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;
using Halyard::Test::VirtualDisplay;

constexpr int TempRegister = 30; // tag 0, the recipe's only column

// Tag 0 is holding register 30, read cyclically and written; recipe 7 (text 20 "Oven") keeps its
// data files in the project's data folder (text 21).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "int16", "flags": "4", "word8": "0", "word12": "4294967295",
     "minimum": "0", "maximum": "1000"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "30"]}],
    "tagRows": [{"nameId": "10", "cycle": "1", "flags": "43", "addresses": ["0"]}]
  },
  "recipes": [{"id": "7", "nameText": "20", "storageText": "21"}]
})";

const char* const OvenRecipe = R"({"name": "Oven", "version": "6", "entries": "3",
  "nameWidth": "10",
  "columns": [{"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}],
  "rows": [{"name": "Alpha", "values": ["42"]}, {"name": "Beta", "values": ["17"]},
           {"name": "Gamma", "values": ["99"]}]})";

// The recipe control of recipe index 0 (lines of 30 pixels, drag scrolling on, all columns, its
// own index tag) and two command items for recipe id 7: LoadRecipeEntry (2050) and
// SaveRecipeEntry (2049).
const char* const Screen = R"({
  "head": {"kind": 0, "rect": [0, 0, 320, 240], "name": "Start"},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffc0c0c0"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 1008, "number": 2, "rect": [20, 20, 180, 120],
     "body": [{"u16": 0}, {"u8": 1}, {"u8": 7}, {"u32": "0xffffffff"}, {"u8": 30}, {"u8": 1},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xff80c0ff"}}]},
    {"type": 2000, "number": 3, "rect": [220, 20, 310, 80],
     "body": [{"u16": 2050}, {"u8": 1}, {"u8": 1}, {"u32": 7}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]},
    {"type": 2000, "number": 4, "rect": [220, 100, 310, 160],
     "body": [{"u16": 2049}, {"u8": 1}, {"u8": 1}, {"u32": 7}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]}
  ]
})";
constexpr int ListX = 100;
constexpr int FirstLineY = 20 + 17; // below the frame, in the middle of the first line
constexpr int LineHeight = 30;
constexpr int ButtonX = 265;
constexpr int LoadY = 50;
constexpr int SaveY = 130;

class RecipeControlProgramTest : public Halyard::Test::LauncherFixture
{
protected:
    RecipeControlProgramTest() : LauncherFixture(Description) {}

    void SetUp() override
    {
        const std::string missing = VirtualDisplay::MissingTool();
        if (!missing.empty())
            HALYARD_MISSING_PEER(missing);
        ASSERT_TRUE(m_Server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_FALSE(m_Display.Name().empty())
            << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));
        WriteProjectFrom(m_Description.c_str(), {}, {{1, "start.mgf", 0, 0}},
                         {{20, "Oven"}, {21, "data"}});
        RecipeGen::Description recipe;
        std::string error;
        ASSERT_TRUE(RecipeGen::ParseDescriptionText(OvenRecipe, recipe, error)) << error;
        ASSERT_TRUE(RecipeGen::WriteFiles(recipe, m_Dir.File("project"), RecipeGen::All, error))
            << error;
        std::istringstream json(Screen);
        MgfTools::ScreenDescription screen;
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

    bool FindWindow()
    {
        return Halyard::Test::WaitFor(
            [&] {
                const auto found = m_Display.Tool({VirtualDisplay::Xdotool, "search",
                                                   "--onlyvisible", "--name", "Corvin Runtime"},
                                                  m_Dir.File("search.out"));
                if (!found || found->empty())
                    return false;
                const auto geometry =
                    m_Display.Tool({VirtualDisplay::Xdotool, "getwindowgeometry", "--shell",
                                    found->substr(0, found->find('\n'))},
                                   m_Dir.File("geometry.out"));
                const auto x = geometry ? Halyard::Test::LineValue(*geometry, "X") : std::nullopt;
                const auto y = geometry ? Halyard::Test::LineValue(*geometry, "Y") : std::nullopt;
                if (!x || !y)
                    return false;
                m_Left = *x;
                m_Top = *y;
                return true;
            },
            std::chrono::seconds(60));
    }
    bool Click(int x, int y)
    {
        return m_Display
            .Tool({VirtualDisplay::Xdotool, "mousemove", std::to_string(m_Left + x),
                   std::to_string(m_Top + y), "click", "1"},
                  m_Dir.File("mouse.out"))
            .has_value();
    }
    bool ClickLine(int line) { return Click(ListX, FirstLineY + line * LineHeight); }
    // Selects the line and presses the load button until the server holds the value.
    bool LoadGives(int line, int value, std::chrono::seconds time = std::chrono::seconds(60))
    {
        return Halyard::Test::WaitFor(
            [&] {
                ClickLine(line);
                Click(ButtonX, LoadY);
                return Halyard::Test::WaitFor([&] { return m_Peer.Read(TempRegister) == value; },
                                              std::chrono::seconds(2));
            },
            time);
    }

    ServerProcess m_Server{{"--port", "0"}};
    VirtualDisplay m_Display{m_Dir.File("xvfb.log")};
    Halyard::Test::ServerClient m_Peer{m_Server.Port()};
    uint32_t m_Left = 0;
    uint32_t m_Top = 0;
};

TEST_F(RecipeControlProgramTest, TheLinesSelectTheEntryThatTheButtonsLoadAndSave)
{
    ASSERT_TRUE(m_Peer.IsConnected());
    ASSERT_TRUE(m_Peer.Write(TempRegister, 0));
    const std::unique_ptr<ProgramRun> program = StartOnDisplay();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForStart(Log())) << program->Output();
    ASSERT_TRUE(FindWindow()) << program->Output();

    // Each line loads its own entry.
    EXPECT_TRUE(LoadGives(2, 99)) << m_Peer.Read(TempRegister) << "\n" << ReadText(Log());
    EXPECT_TRUE(LoadGives(1, 17)) << m_Peer.Read(TempRegister);

    // The server changes the tag; saving into Alpha keeps the new value, which a load of Alpha
    // brings back after Beta's. (The tag takes the server's value at its next poll.)
    EXPECT_TRUE(Halyard::Test::WaitFor(
        [&] {
            m_Peer.Write(TempRegister, 555);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ClickLine(0);
            Click(ButtonX, SaveY);
            const std::chrono::seconds time(5);
            return LoadGives(1, 17, time) && LoadGives(0, 555, time);
        },
        std::chrono::seconds(90)))
        << m_Peer.Read(TempRegister);
    // The data base holds its texts in UTF-16.
    const std::string data = ReadText(ProjectDir() + "data/Oven.tab");
    EXPECT_TRUE(data.find("555") != std::string::npos ||
                data.find(std::string("5\0"
                                      "5\0"
                                      "5\0",
                                      6)) != std::string::npos)
        << "the saved entry is not in the data file";

    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
}

} // namespace
