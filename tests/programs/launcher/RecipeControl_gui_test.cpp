// A recipe on screen in the halyard program on a virtual display against the libmodbus test
// server, used as an operator uses it: a click on a line of the recipe control selects the entry,
// a button loading the entry writes its value to the server, a button saving the entry keeps the
// value the server gave the tag. Project by prjgen, recipe files by recipegen, screen by mgfgen,
// written by their cores for each run.
#include "OvenRecipe.h"
#include "ProgramOnDisplay.h"

#include <RecipeGenTool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;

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

// The recipe control of recipe index 0 (lines of 30 pixels, drag scrolling on, all columns, its
// own index tag) and two command items for recipe id 7: LoadRecipeEntry (2050) and
// SaveRecipeEntry (2049).
constexpr Area List{20, 20, 160, 100};
constexpr Area LoadButton{220, 20, 90, 60};
constexpr Area SaveButton{220, 100, 90, 60};
const std::string Screen =
    Halyard::Test::StartScreen({R"({"type": 1008, "number": 2, "rect": [20, 20, 180, 120],
     "body": [{"u16": 0}, {"u8": 1}, {"u8": 7}, {"u32": "0xffffffff"}, {"u8": 30}, {"u8": 1},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xff80c0ff"}}]})",
                                Halyard::Test::CommandItem(3, LoadButton, 2050, 7),
                                Halyard::Test::CommandItem(4, SaveButton, 2049, 7)});
constexpr uint32_t LineHeight = 30;
constexpr uint32_t FirstLineY = 17; // below the frame, in the middle of the first line

class RecipeControlProgramTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    RecipeControlProgramTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}},
                    {{20, "Oven"}, {21, "data"}});
        if (HasFatalFailure())
            return;
        RecipeGen::Description recipe;
        std::string error;
        ASSERT_TRUE(RecipeGen::ParseDescriptionText(Halyard::Test::OvenRecipe, recipe, error))
            << error;
        ASSERT_TRUE(RecipeGen::WriteFiles(recipe, m_Dir.File("source"), RecipeGen::All, error))
            << error;
        ProgramOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_Peer.IsConnected());
        ASSERT_TRUE(m_Peer.Write(TempRegister, 0));
        m_Program = StartAndFindWindow();
        ASSERT_FALSE(m_Window.empty());
    }
    void TearDown() override
    {
        if (m_Program)
            EndProgram(*m_Program);
    }

    bool ClickLine(uint32_t line)
    {
        return Click(List, List.width / 2, FirstLineY + line * LineHeight);
    }
    // Selects the line and presses the load button until the server holds the value.
    bool LoadGives(uint32_t line, int value, std::chrono::seconds time = std::chrono::seconds(60))
    {
        return Eventually(
            [&] {
                ClickLine(line);
                Click(LoadButton);
                return Halyard::Test::WaitFor([&] { return m_Peer.Read(TempRegister) == value; },
                                              std::chrono::seconds(2));
            },
            time);
    }

    Halyard::Test::ServerClient m_Peer{m_Server.Port()};
    std::unique_ptr<Halyard::Test::ProgramRun> m_Program;
};

TEST_F(RecipeControlProgramTest, TheLinesSelectTheEntryThatTheButtonsLoadAndSave)
{
    // Each line loads its own entry.
    EXPECT_TRUE(LoadGives(2, 99)) << m_Peer.Read(TempRegister) << "\n"
                                  << Halyard::Test::ReadText(m_Dir.File("halyard.log"));
    EXPECT_TRUE(LoadGives(1, 17)) << m_Peer.Read(TempRegister);

    // The server changes the tag; saving into Alpha keeps the new value, which a load of Alpha
    // brings back after Beta's. (The tag takes the server's value at its next poll.)
    EXPECT_TRUE(Eventually(
        [&] {
            m_Peer.Write(TempRegister, 555);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ClickLine(0);
            Click(SaveButton);
            const std::chrono::seconds time(5);
            return LoadGives(1, 17, time) && LoadGives(0, 555, time);
        },
        std::chrono::seconds(90)))
        << m_Peer.Read(TempRegister);
    // The data base holds its texts in UTF-16.
    const std::string data = Halyard::Test::ReadText(ProjectDir() + "data/Oven.tab");
    EXPECT_TRUE(data.find("555") != std::string::npos ||
                data.find(std::string("5\0"
                                      "5\0"
                                      "5\0",
                                      6)) != std::string::npos)
        << "the saved entry is not in the data file";
}

} // namespace
