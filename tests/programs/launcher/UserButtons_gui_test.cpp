// The users of a project in the halyard program on a virtual display against the libmodbus test
// server: buttons whose scripts log a user in, and a button whose command needs a right, refused
// without a user and for a user without the right, carried out for an administrator. Neither the
// program's log nor its messages hold a password; the logout at the end writes the logged-out
// group to the PLC.
#include "ProgramOnDisplay.h"

#include <UserFileTool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int GroupRegister = 30; // tag 0, the current group
constexpr int LoggedOutGroup = 77;

// Tag 0 holds the user's group number (holding register 30, written to the PLC), tag 1 his name.
// Admins hold every right over both groups, Operators none. Scripts 1 and 2 log anna and admin
// in with the name and password that they put into tags 2 and 3 from project texts 20 to 23.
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
      {"code": ["tag.set 2 t:20", "tag.set 3 t:21", "users.login 2 3", "intern.end"]},
      {"code": ["tag.set 2 t:22", "tag.set 3 t:23", "users.login 2 3", "intern.end"]}
    ]
  }
})";

const char* const Users = R"({"historyDepth": "3", "groupWords": "1", "maxUsers": "8", "users": [
    {"name": "admin", "password": "adminpw", "group": "0"},
    {"name": "anna", "password": "annapw", "group": "1"}
]})";

// The command item of code 1283 (another user's password, right 16) and two CallScript (181)
// items for scripts 1 and 2.
constexpr Area PasswordButton{10, 20, 90, 60};
constexpr Area AnnaButton{115, 20, 90, 60};
constexpr Area AdminButton{220, 20, 90, 60};
const std::string Screen =
    Halyard::Test::StartScreen({Halyard::Test::CommandItem(2, PasswordButton, 1283, 0),
                                Halyard::Test::CommandItem(3, AnnaButton, 181, 1),
                                Halyard::Test::CommandItem(4, AdminButton, 181, 2)});
// The screen file named for keyboard 65108 is not there: opening it posts its read error, which
// shows that the command got as far as its keyboard.
constexpr const char* PasswordKeyboardFile = "pw65108.mgf";
constexpr const char* NoUser = "No active user present";
constexpr const char* NoRight = "No permission to change passwords";

class UserButtonsTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    UserButtonsTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {65108, PasswordKeyboardFile, 0, 0}},
                    {{"start.mgf", Screen}},
                    {{10, "Admins"},
                     {11, "Operators"},
                     {20, "anna"},
                     {21, "annapw"},
                     {22, "admin"},
                     {23, "adminpw"}});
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

    template <typename Condition> static bool Eventually(Condition condition)
    {
        return ProgramOnDisplay::Eventually(condition, std::chrono::seconds(60));
    }
    std::size_t Count(const std::string& text) const { return CountInLog(text); }
    // Clicks until the log holds one more line with the text.
    bool ClickUntilLogged(const Area& button, const std::string& text)
    {
        const std::size_t before = Count(text);
        return Eventually([&] {
            Click(button);
            return Halyard::Test::WaitFor([&] { return Count(text) > before; },
                                          std::chrono::seconds(2));
        });
    }
};

TEST_F(UserButtonsTest, AProtectedButtonIsRefusedUntilAnAdministratorLogsInFromAButton)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(GroupRegister, 0));
    // At Debug, where a password would be logged if anything logged it.
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow("Debug");
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    EXPECT_TRUE(ClickUntilLogged(PasswordButton, NoUser)) << Halyard::Test::ReadText(Log());
    // anna's script logs her in; Operators may not change other users' passwords.
    Click(AnnaButton);
    EXPECT_TRUE(Eventually([&] {
        Click(PasswordButton);
        return Halyard::Test::WaitFor([&] { return Count(NoRight) > 0; }, std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());
    EXPECT_EQ(0u, Count(PasswordKeyboardFile)) << "refused commands open nothing";

    // admin's script logs him in: the command goes on to its keyboard.
    const std::size_t refusals = Count(NoRight);
    Click(AdminButton);
    EXPECT_TRUE(Eventually([&] {
        Click(PasswordButton);
        return Halyard::Test::WaitFor([&] { return Count(PasswordKeyboardFile) > 0; },
                                      std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());

    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
    // At most the clicks that came before admin's log-in took effect were refused.
    EXPECT_LE(Count(NoRight) - refusals, 2u);
    // The logout at the end writes the logged-out group through the PLC.
    EXPECT_EQ(server.Read(GroupRegister), LoggedOutGroup) << Halyard::Test::ReadText(Log());
    const std::string seen = Halyard::Test::ReadText(Log()) + program->Output();
    for (const char* password : {"annapw", "adminpw"})
        EXPECT_EQ(std::string::npos, seen.find(password)) << password;
}

} // namespace
