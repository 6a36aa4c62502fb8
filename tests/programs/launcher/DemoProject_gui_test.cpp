// The demo project in the halyard program on a virtual display against the libmodbus test
// server: its start screen shows the server's registers and coils, and a click on its momentary
// button sets a coil on the server while the button is held. The window is photographed with xwd
// and clicked with xdotool, as a user would see and use it.
#include "DemoProjectCopy.h"
#include "ProgramRun.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/CiCheck.h>
#include <support/ModbusPeer.h>
#include <support/TempDir.h>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::Screenshot;
using Halyard::Test::VirtualDisplay;

// Where the demo's start screen has its items (examples/demo/screens/start.json).
struct Area
{
    uint32_t x, y, width, height;
};
constexpr Area SetpointField{40, 200, 200, 50}; // holding register 5
constexpr Area BlinkLamp{320, 200, 240, 50};    // shown while coil 0 is set
constexpr Area PumpButton{320, 40, 240, 90};    // sets coil 10 while held
constexpr Area ScriptButton{40, 300, 200, 60};  // runs the script that writes 500 to register 5
constexpr int SetpointRegister = 5;
constexpr int BlinkCoil = 0;
constexpr int PumpCoil = 10;

bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds time = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The server's registers and coils as a client of its own sees and sets them.
class ServerSide
{
public:
    explicit ServerSide(int port) : m_Context(modbus_new_tcp("127.0.0.1", port))
    {
        m_Connected = m_Context != nullptr && modbus_connect(m_Context) == 0;
    }
    ~ServerSide()
    {
        if (m_Context != nullptr) {
            modbus_close(m_Context);
            modbus_free(m_Context);
        }
    }
    bool IsConnected() const { return m_Connected; }
    bool WriteRegister(int address, uint16_t word)
    {
        return modbus_write_register(m_Context, address, word) == 1;
    }
    bool WriteCoil(int address, bool on) { return modbus_write_bit(m_Context, address, on) == 1; }
    // -1 when the read fails.
    int ReadCoil(int address)
    {
        uint8_t bit = 0;
        return modbus_read_bits(m_Context, address, 1, &bit) == 1 ? bit : -1;
    }

private:
    modbus_t* m_Context;
    bool m_Connected = false;
};

class DemoProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string missing = VirtualDisplay::MissingTool();
        if (!missing.empty())
            HALYARD_MISSING_PEER(missing);
        ASSERT_TRUE(m_Server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_TRUE(Halyard::Test::CopyDemoProject(ProjectDir(), m_Server.Port()));
        std::filesystem::create_directories(m_Dir.File("c"));
        std::filesystem::create_directories(m_Dir.File("run"));
        std::filesystem::permissions(m_Dir.File("run"), std::filesystem::perms::owner_all);
        std::ofstream(m_Dir.File("registry.ini"))
            << "[Software\\Vossberg\\Corvin]\nRuntimeDataPath=" << m_Dir.File("data")
            << "\n[Drives]\nC=" << m_Dir.File("c") << "\n";
        ASSERT_FALSE(m_Display.Name().empty())
            << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));
    }

    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }

    std::unique_ptr<ProgramRun> StartProgram()
    {
        return std::make_unique<ProgramRun>(
            Halyard::Test::HalyardProgram,
            std::vector<std::string>{"-project", ProjectDir(), "-debug", "Info", "-dbglogpath",
                                     m_Dir.File("halyard.log")},
            m_Dir.File("registry.ini"), m_Dir.File("run"), m_Dir.File("output"),
            std::vector<std::string>{"DISPLAY=" + m_Display.Name(),
                                     std::string("LSAN_OPTIONS=suppressions=") +
                                         HALYARD_DISPLAY_LSAN_SUPPRESSIONS});
    }

    // The runtime window's id and its place on the display, once it is shown.
    bool FindWindow()
    {
        return WaitFor([&] {
            const auto found = m_Display.Tool(
                {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "Corvin Runtime"},
                m_Dir.File("search.out"));
            if (!found || found->empty())
                return false;
            m_Window = found->substr(0, found->find('\n'));
            const auto geometry =
                m_Display.Tool({VirtualDisplay::Xdotool, "getwindowgeometry", "--shell", m_Window},
                               m_Dir.File("geometry.out"));
            if (!geometry)
                return false;
            const auto x = Halyard::Test::LineValue(*geometry, "X");
            const auto y = Halyard::Test::LineValue(*geometry, "Y");
            if (!x || !y)
                return false;
            m_Left = *x;
            m_Top = *y;
            return true;
        });
    }

    // Starts the program and waits for the end of its start-up and its window.
    std::unique_ptr<ProgramRun> StartAndFindWindow()
    {
        std::unique_ptr<ProgramRun> program = StartProgram();
        EXPECT_TRUE(program->Started());
        EXPECT_TRUE(WaitFor([&] {
            return ReadText(m_Dir.File("halyard.log")).find("Start-up finished") !=
                   std::string::npos;
        })) << program->Output();
        EXPECT_TRUE(FindWindow()) << program->Output();
        return program;
    }
    bool BootLogShown() const
    {
        const auto found = m_Display.Tool(
            {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "HalyardBootErrLog"},
            m_Dir.File("bootlog.out"));
        return found && !found->empty();
    }
    // Ends the program as the session does, and checks that it started clean.
    void EndProgram(ProgramRun& program)
    {
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(), 0) << program.Output();
        const std::string log = ReadText(m_Dir.File("halyard.log"));
        for (const char* text : {"Can't find or read from file", "are missing"})
            EXPECT_EQ(log.find(text), std::string::npos) << log;
    }
    static bool Near(uint32_t pixel, uint32_t rgb)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(pixel >> shift & 0xFF) -
                         static_cast<int>(rgb >> shift & 0xFF)) > 8)
                return false;
        return true;
    }
    uint32_t CentreOf(const Screenshot& shot, const Area& area) const
    {
        return shot.At(m_Left + area.x + area.width / 2, m_Top + area.y + area.height / 2);
    }

    std::optional<Screenshot> Shoot()
    {
        const std::string file = m_Dir.File("shot-" + std::to_string(++m_Shots) + ".xwd");
        if (!m_Display.Tool({VirtualDisplay::Xwd, "-root", "-silent", "-out", file},
                            m_Dir.File("xwd.out")))
            return std::nullopt;
        return Screenshot::Read(file);
    }
    // The pixels of a screen area in the window.
    std::vector<uint32_t> Pixels(const Area& area)
    {
        const auto shot = Shoot();
        return shot ? shot->Area(m_Left + area.x, m_Top + area.y, area.width, area.height)
                    : std::vector<uint32_t>{};
    }
    // Dark text on the field's white background.
    static bool HasText(const std::vector<uint32_t>& pixels)
    {
        return std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) {
            return (pixel >> 16 & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) < 0x80 &&
                   (pixel & 0xFF) < 0x80;
        });
    }
    // The area once it shows text that differs from before and has held still over two shots
    // (a frame drawn half-way is not taken).
    std::vector<uint32_t> SettledText(const Area& area, const std::vector<uint32_t>& before)
    {
        std::vector<uint32_t> now;
        WaitFor([&] {
            now = Pixels(area);
            if (!HasText(now) || now == before)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return Pixels(area) == now;
        });
        return now;
    }
    static bool IsRed(uint32_t pixel)
    {
        return (pixel >> 16 & 0xFF) > 0xA0 && (pixel >> 8 & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
    }
    bool LampIsLit()
    {
        const auto shot = Shoot();
        return shot && IsRed(shot->At(m_Left + BlinkLamp.x + BlinkLamp.width / 2,
                                      m_Top + BlinkLamp.y + BlinkLamp.height / 2));
    }
    // Moves the pointer onto the button and presses it there, in one run of xdotool so that the
    // X server takes both in this order. (A synchronous move would wait for motion that never
    // comes when the pointer is already there.)
    bool PressButton()
    {
        return m_Display
            .Tool({VirtualDisplay::Xdotool, "mousemove",
                   std::to_string(m_Left + PumpButton.x + PumpButton.width / 2),
                   std::to_string(m_Top + PumpButton.y + PumpButton.height / 2), "mousedown", "1"},
                  m_Dir.File("mouse.out"))
            .has_value();
    }
    bool ReleaseButton()
    {
        return m_Display.Tool({VirtualDisplay::Xdotool, "mouseup", "1"}, m_Dir.File("mouse.out"))
            .has_value();
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::ServerProcess m_Server{{"--port", "0"}};
    VirtualDisplay m_Display{m_Dir.File("xvfb.log")};
    std::string m_Window;
    uint32_t m_Left = 0;
    uint32_t m_Top = 0;
    int m_Shots = 0;
};

// A clean start on a display: the start screen with the values of the start-up read, and no boot
// error log (a start without messages shows none).
TEST_F(DemoProjectTest, TheDemoStartsCleanOnADisplayWithItsStartScreen)
{
    ServerSide server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    EXPECT_FALSE(BootLogShown());
    // The first frame comes a little after the start-up's end (the splash goes on its own
    // thread): the button in its released look marks it.
    std::optional<Screenshot> shot;
    EXPECT_TRUE(WaitFor([&] {
        shot = Shoot();
        return shot && Near(CentreOf(*shot, PumpButton), 0x3060A0);
    })) << std::hex
        << (shot ? CentreOf(*shot, PumpButton) : 0);
    ASSERT_TRUE(shot.has_value());
    // Beside it the value field's white background, and the lamp lit by the coil that the
    // start-up read.
    EXPECT_TRUE(Near(CentreOf(*shot, SetpointField), 0xFFFFFF))
        << std::hex << CentreOf(*shot, SetpointField);
    EXPECT_TRUE(IsRed(CentreOf(*shot, BlinkLamp))) << std::hex << CentreOf(*shot, BlinkLamp);
    EndProgram(*program);
}

// Values that change after the start screen is shown, and the operator's press on the button.
TEST_F(DemoProjectTest, TheStartScreenFollowsTheServerAndTheButtonWritesIt)
{
    ServerSide server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.WriteRegister(SetpointRegister, 1111));
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    ASSERT_TRUE(server.WriteCoil(PumpCoil, false));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());

    // The value field shows the register as text: a new value changes its pixels, the old value
    // brings the same pixels back.
    const std::vector<uint32_t> first = SettledText(SetpointField, {});
    ASSERT_TRUE(HasText(first)) << "the value field shows no text";
    ASSERT_TRUE(server.WriteRegister(SetpointRegister, 2222));
    const std::vector<uint32_t> second = SettledText(SetpointField, first);
    EXPECT_TRUE(HasText(second));
    EXPECT_NE(second, first) << "the value field did not follow the register";
    ASSERT_TRUE(server.WriteRegister(SetpointRegister, 1111));
    EXPECT_TRUE(WaitFor([&] { return Pixels(SetpointField) == first; }))
        << "the value field did not show the register's first value again";

    // The lamp is shown exactly while its coil is set.
    EXPECT_FALSE(LampIsLit());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    EXPECT_TRUE(WaitFor([&] { return LampIsLit(); })) << "the lamp did not light up";
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    EXPECT_TRUE(WaitFor([&] { return !LampIsLit(); })) << "the lamp did not go out";

    // The momentary button sets its coil while it is held and clears it on release.
    ASSERT_EQ(server.ReadCoil(PumpCoil), 0);
    ASSERT_TRUE(PressButton());
    EXPECT_TRUE(WaitFor([&] { return server.ReadCoil(PumpCoil) == 1; }))
        << "the press did not set the coil";
    ASSERT_TRUE(ReleaseButton());
    EXPECT_TRUE(WaitFor([&] { return server.ReadCoil(PumpCoil) == 0; }))
        << "the release did not clear the coil";

    EndProgram(*program);
}

// The script button: its click runs a project script that sets the setpoint and writes it.
TEST_F(DemoProjectTest, TheScriptButtonWritesTheSetpoint)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    // Clicked again until the first frame is there to take it.
    EXPECT_TRUE(WaitFor([&] {
        m_Display.Tool({VirtualDisplay::Xdotool, "mousemove",
                        std::to_string(m_Left + ScriptButton.x + ScriptButton.width / 2),
                        std::to_string(m_Top + ScriptButton.y + ScriptButton.height / 2), "click",
                        "1"},
                       m_Dir.File("mouse.out"));
        return WaitFor([&] { return server.Read(SetpointRegister) == 500; },
                       std::chrono::seconds(2));
    })) << server.Read(SetpointRegister);
    EndProgram(*program);
}

} // namespace
