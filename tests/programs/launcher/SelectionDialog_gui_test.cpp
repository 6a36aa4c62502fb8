// The selection dialog in the halyard program on a virtual display: the user picker (function
// 1292) opens the project's user and group selection keyboard with the project's users in its
// list; a touch on a row selects it, and OK writes that user's name into the picker's tag. A
// script that logs in the user named in the tag then writes that user's group to the PLC.
#include "ProgramOnDisplay.h"

#include <UserFileTool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int GroupRegister = 30; // tag 0, the current group
constexpr int OperatorsGroup = 2;
constexpr int LoggedOutGroup = 77;

// Tag 0 holds the user's group number (holding register 30, written to the PLC), tag 1 his name,
// tag 2 the picked name and tag 3 a password. Script 1 logs in the user that tag 2 names with
// anna's password (text 21).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295",
     "minimum": "0", "maximum": "1000"},
    {"type": "string", "bufferSize": "40"},
    {"type": "string", "bufferSize": "40"},
    {"type": "string", "bufferSize": "40"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "30"]}],
    "tagRows": [{"nameId": "12", "cycle": "1", "flags": "33", "addresses": ["0"]}]
  },
  "users": {
    "settings": {"logoutScreen": "65535", "currentUserTag": "1", "currentGroupTag": "0",
                 "minimumLength": "4", "loggedOutGroup": "77"},
    "groups": {"list": [
      {"number": "1", "nameText": "10", "rights": "31", "administers": ["0", "1"]},
      {"number": "2", "nameText": "11"}
    ]}
  },
  "scripts": {
    "main": [
      {"code": ["intern.end"]},
      {"code": ["tag.set 3 t:21", "users.login 2 3", "intern.end"]}
    ]
  }
})";

const char* const Users = R"({"historyDepth": "3", "groupWords": "1", "maxUsers": "8", "users": [
    {"name": "admin", "password": "adminpw", "group": "0"},
    {"name": "anna", "password": "annapw", "group": "1"}
]})";

// The picker of tag 2 (function 1292, built-in dialog 65126) and a CallScript (181) of script 1.
constexpr Area PickButton{10, 20, 90, 60};
constexpr Area LoginButton{115, 20, 90, 60};
const std::string Screen =
    Halyard::Test::StartScreen({Halyard::Test::CommandItem(2, PickButton, 1292, 2),
                                Halyard::Test::CommandItem(3, LoginButton, 181, 1)});

// The dialog fills the display: its list (black text on white; the selected row is drawn
// inverted, on black; a list has no button states) above an OK (1155) and a cancel (1156) key.
constexpr Area List{10, 10, 300, 140};
constexpr Area OkKey{10, 170, 140, 60};
constexpr Area CancelKey{170, 170, 140, 60};
std::string Key(int number, const Area& area, uint16_t function)
{
    return R"({"type": 2000, "number": )" + std::to_string(number) + R"(, "rect": [)" +
           std::to_string(area.x) + ", " + std::to_string(area.y) + ", " +
           std::to_string(area.x + area.width) + ", " + std::to_string(area.y + area.height) +
           R"(], "appearance": 1, "body": [{"u16": )" + std::to_string(function) +
           R"(}, {"u8": 1}, {"u8": 1}, {"u32": 0}, {"u32": 0}, {"u8": 1}, {"u8": 0},
     {"zeros": 2}, {"colour": {"colour1": "0xff000000", "colour2": "0xff3060a0", "flags": 0}}]})";
}
const std::string Dialog =
    R"({"file": "keyboard", "head": {"kind": 13, "rect": [0, 0, 320, 240], "name": "Users"},
  "items": [
    {"type": 2000, "number": 1, "rect": [10, 10, 310, 150], "appearance": 0,
     "body": [{"u16": 1172}, {"u8": 1}, {"u8": 1}, {"u32": 1}, {"u32": 0}, {"u8": 0}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffffff"}}]},
    )" +
    Key(2, OkKey, 1155) + ",\n    " + Key(3, CancelKey, 1156) + "\n  ]\n}";

constexpr uint32_t White = 0xFFFFFF;

class SelectionDialogTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    SelectionDialogTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {65126, "users.mgf", 0, 0}},
                    {{"start.mgf", Screen}, {"en_US/users.mgf", Dialog}},
                    {{10, "Admins"}, {11, "Operators"}, {21, "annapw"}});
        if (HasFatalFailure())
            return;
        std::istringstream users(Users);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(UserFileTool::BuildUserFile(users, bytes, error)) << error;
        std::filesystem::create_directories(SourceDir() + "data");
        std::ofstream(SourceDir() + "data/Plant.PWM", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ProgramOnDisplay::SetUp();
    }

    // The rows of the list's right end (where no name reaches) that are not white: the selected
    // row's band.
    std::optional<std::pair<uint32_t, uint32_t>> SelectedBand(const Halyard::Test::Screenshot& shot)
    {
        std::optional<uint32_t> top;
        uint32_t bottom = 0;
        for (uint32_t dy = 4; dy + 4 < List.height; ++dy) {
            if (Near(PixelIn(shot, List, List.width - 20, dy), White))
                continue;
            if (!top)
                top = dy;
            bottom = dy;
        }
        // Not the dialog: the screen beneath it, or a message banner over the list, is no row.
        if (!top || bottom - *top < 8 || bottom - *top > List.height / 2)
            return std::nullopt;
        return std::make_pair(*top, bottom);
    }
    // Opens the picker until the dialog shows a selected row; that row's band.
    std::optional<std::pair<uint32_t, uint32_t>> OpenPicker()
    {
        std::optional<std::pair<uint32_t, uint32_t>> band;
        Eventually([&] {
            Click(PickButton);
            return ShotShows(
                [&](const Halyard::Test::Screenshot& shot) {
                    band = SelectedBand(shot);
                    return band.has_value();
                },
                std::chrono::seconds(3));
        });
        return band;
    }
};

TEST_F(SelectionDialogTest, AUserPickerWritesTheChosenUser)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(GroupRegister, 0));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow("Debug");
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    // The tag names nobody yet: the dialog opens on its first row, admin.
    const auto first = OpenPicker();
    ASSERT_TRUE(first.has_value()) << Halyard::Test::ReadText(Log());
    const uint32_t rowHeight = first->second - first->first + 1;
    // A touch on the second row, anna, selects it.
    const uint32_t second = first->second + rowHeight / 2;
    // Touched again when a loaded machine showed no change: the same row stays selected.
    EXPECT_TRUE(Eventually([&] {
        Click(List, List.width / 2, second);
        return ShotShows(
            [&](const Halyard::Test::Screenshot& shot) {
                const auto band = SelectedBand(shot);
                return band && band->first > first->second;
            },
            std::chrono::seconds(3));
    })) << "the touched row is not the selected one";
    Click(OkKey);
    // anna logs in from the name that the picker wrote; her group reaches the PLC.
    EXPECT_TRUE(Eventually([&] {
        Click(LoginButton);
        return Halyard::Test::WaitFor([&] { return server.Read(GroupRegister) == OperatorsGroup; },
                                      std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());

    // Opened again, the dialog starts on the entry that the tag holds; cancelled, it writes
    // nothing.
    const auto again = OpenPicker();
    ASSERT_TRUE(again.has_value());
    EXPECT_GT(again->first, first->second) << "anna's row is not the one selected";
    Click(CancelKey);

    EndProgram(*program);
    EXPECT_EQ(server.Read(GroupRegister), LoggedOutGroup);
}

} // namespace
