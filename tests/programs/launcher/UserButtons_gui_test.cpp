// The users of a project in the halyard program on a virtual display against the libmodbus test
// server: buttons whose scripts log a user in, and a button whose command needs a right, refused
// without a user and for a user without the right, carried out for an administrator. Neither the
// program's log nor its messages hold a password; the logout at the end writes the logged-out
// group to the PLC.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ScreenJson.h>
#include <UserFileTool.h>

#include <support/CiCheck.h>
#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerProcess;
using Halyard::Test::VirtualDisplay;

constexpr int GroupRegister = 30; // tag 0, the current group
constexpr int LoggedOutGroup = 77;

template <typename Condition> bool Eventually(Condition condition)
{
    return Halyard::Test::WaitFor(condition, std::chrono::seconds(60));
}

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
const char* const Screen = R"({
  "head": {"kind": 0, "rect": [0, 0, 320, 240], "name": "Start"},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffc0c0c0"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 2000, "number": 2, "rect": [10, 20, 100, 80],
     "body": [{"u16": 1283}, {"u8": 1}, {"u8": 1}, {"u32": 0}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]},
    {"type": 2000, "number": 3, "rect": [115, 20, 205, 80],
     "body": [{"u16": 181}, {"u8": 1}, {"u8": 1}, {"u32": 1}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]},
    {"type": 2000, "number": 4, "rect": [220, 20, 310, 80],
     "body": [{"u16": 181}, {"u8": 1}, {"u8": 1}, {"u32": 2}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]}
  ]
})";
constexpr int PasswordButtonX = 55;
constexpr int AnnaButtonX = 160;
constexpr int AdminButtonX = 265;
constexpr int ButtonY = 50;
// The screen file named for keyboard 65108 is not there: opening it posts its read error, which
// shows that the command got as far as its keyboard.
constexpr const char* PasswordKeyboardFile = "pw65108.mgf";
constexpr const char* NoUser = "No active user present";
constexpr const char* NoRight = "No permission to change passwords";

class UserButtonsTest : public Halyard::Test::LauncherFixture
{
protected:
    UserButtonsTest() : LauncherFixture(Description) {}

    void SetUp() override
    {
        const std::string missing = VirtualDisplay::MissingTool();
        if (!missing.empty())
            HALYARD_MISSING_PEER(missing);
        ASSERT_TRUE(m_Server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_FALSE(m_Display.Name().empty())
            << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));
        WriteProjectFrom(m_Description.c_str(), {},
                         {{1, "start.mgf", 0, 0}, {65108, PasswordKeyboardFile, 0, 0}},
                         {{10, "Admins"},
                          {11, "Operators"},
                          {20, "anna"},
                          {21, "annapw"},
                          {22, "admin"},
                          {23, "adminpw"}});
        std::istringstream users(Users);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(UserFileTool::BuildUserFile(users, bytes, error)) << error;
        std::filesystem::create_directories(ProjectDir() + "data");
        std::ofstream(ProjectDir() + "data/Plant.PWM", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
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
            std::vector<std::string>{"-project", ProjectDir(), "-debug", "Debug", "-dbglogpath",
                                     Log()},
            Registry(), m_Dir.File("run"), m_Dir.File("output"),
            std::vector<std::string>{"DISPLAY=" + m_Display.Name(),
                                     std::string("LSAN_OPTIONS=suppressions=") +
                                         HALYARD_DISPLAY_LSAN_SUPPRESSIONS});
    }
    std::string Log() const { return m_Dir.File("halyard.log"); }
    std::size_t Count(const std::string& text) const
    {
        const std::string log = ReadText(Log());
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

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
    bool Click(int x, int y)
    {
        return m_Display
            .Tool({VirtualDisplay::Xdotool, "mousemove", std::to_string(m_Left + x),
                   std::to_string(m_Top + y), "click", "1"},
                  m_Dir.File("mouse.out"))
            .has_value();
    }
    // Clicks until the log holds one more line with the text.
    bool ClickUntilLogged(int x, const std::string& text)
    {
        const std::size_t before = Count(text);
        return Eventually([&] {
            Click(x, ButtonY);
            return Halyard::Test::WaitFor([&] { return Count(text) > before; },
                                          std::chrono::seconds(2));
        });
    }

    ServerProcess m_Server{{"--port", "0"}};
    VirtualDisplay m_Display{m_Dir.File("xvfb.log")};
    uint32_t m_Left = 0;
    uint32_t m_Top = 0;
};

TEST_F(UserButtonsTest, AProtectedButtonIsRefusedUntilAnAdministratorLogsInFromAButton)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(GroupRegister, 0));
    const std::unique_ptr<ProgramRun> program = StartOnDisplay();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForStart(Log())) << program->Output();
    ASSERT_TRUE(FindWindow()) << program->Output();

    EXPECT_TRUE(ClickUntilLogged(PasswordButtonX, NoUser)) << ReadText(Log());
    // anna's script logs her in; Operators may not change other users' passwords.
    Click(AnnaButtonX, ButtonY);
    EXPECT_TRUE(Eventually([&] {
        Click(PasswordButtonX, ButtonY);
        return Halyard::Test::WaitFor([&] { return Count(NoRight) > 0; }, std::chrono::seconds(2));
    })) << ReadText(Log());
    EXPECT_EQ(0u, Count(PasswordKeyboardFile)) << "refused commands open nothing";

    // admin's script logs him in: the command goes on to its keyboard.
    const std::size_t refusals = Count(NoRight);
    Click(AdminButtonX, ButtonY);
    EXPECT_TRUE(Eventually([&] {
        Click(PasswordButtonX, ButtonY);
        return Halyard::Test::WaitFor([&] { return Count(PasswordKeyboardFile) > 0; },
                                      std::chrono::seconds(2));
    })) << ReadText(Log());

    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
    // At most the clicks that came before admin's log-in took effect were refused.
    EXPECT_LE(Count(NoRight) - refusals, 2u);
    // The logout at the end writes the logged-out group through the PLC.
    EXPECT_EQ(server.Read(GroupRegister), LoggedOutGroup) << ReadText(Log());
    const std::string seen = ReadText(Log()) + program->Output();
    for (const char* password : {"annapw", "adminpw"})
        EXPECT_EQ(std::string::npos, seen.find(password)) << password;
}

} // namespace
