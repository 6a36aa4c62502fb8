// The halyard program on a virtual display against the libmodbus test server, for tests that
// photograph its window with xwd and work it with xdotool as a user would, and read and write the
// server's registers and coils with a libmodbus client of their own (ServerClient). The project
// is one the build wrote, or one the test writes with prjgen's and mgfgen's cores.
#pragma once

#include "DemoProjectCopy.h"
#include "ProgramRun.h"
#include "ProjectFixture.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectDescription.h>
#include <ProjectWriter.h>
#include <ScreenJson.h>
#include <ScreenWriter.h>

#include <support/CiCheck.h>
#include <support/ModbusPeer.h>
#include <support/ProgramEnvironment.h>
#include <support/TempDir.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

// An item's place on the screen.
struct Area
{
    uint32_t x, y, width, height;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mgfgen's "rect" of an item over the area: its left, top, right and bottom.
inline std::string RectJson(const Area& area)
{
    return "[" + std::to_string(area.x) + ", " + std::to_string(area.y) + ", " +
           std::to_string(area.x + area.width) + ", " + std::to_string(area.y + area.height) + "]";
}

// mgfgen's description of a command item (2000) over the area: the function with its first
// argument, a number or else the id of a project text, in white on blue.
inline std::string CommandItem(int number, const Area& area, uint16_t function, uint32_t first,
                               bool firstIsNumber = true)
{
    return R"({"type": 2000, "number": )" + std::to_string(number) + R"(, "rect": [)" +
           std::to_string(area.x) + ", " + std::to_string(area.y) + ", " +
           std::to_string(area.x + area.width) + ", " + std::to_string(area.y + area.height) +
           R"(], "body": [{"u16": )" + std::to_string(function) + R"(}, {"u8": )" +
           (firstIsNumber ? "1" : "0") + R"(}, {"u8": 1}, {"u32": )" + std::to_string(first) +
           R"(}, {"u32": 0}, {"u8": 1}, {"u8": 0}, {"zeros": 2},
     {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]})";
}

// mgfgen's description of a 320 x 240 screen "Start": the items over a grey rectangle.
inline std::string StartScreen(const std::vector<std::string>& items)
{
    std::string json = R"({"head": {"kind": 0, "rect": [0, 0, 320, 240], "name": "Start"},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffc0c0c0"},
              {"u8": 0}, {"zeros": 3}]})";
    for (const std::string& item : items)
        json += ",\n    " + item;
    return json + "\n  ]\n}";
}

// Runs the program on the project that the build wrote into projectSource, with its PLC on the
// test server. A fixture with an empty projectSource writes its own with WriteSource before SetUp.
class ProgramOnDisplay : public ::testing::Test
{
protected:
    // builtInFonts: the display has only the X server's built-in fonts (see VirtualDisplay).
    explicit ProgramOnDisplay(std::string projectSource, bool builtInFonts = true)
        : m_Display(m_Dir.File("xvfb.log"), builtInFonts), m_ProjectSource(std::move(projectSource))
    {}

    // The folder of a project that the test writes; SetUp copies it as it copies a built one.
    std::string SourceDir() const { return m_Dir.File("source") + "/"; }
    // Writes the project of prjgen's description (project text 5 is the data directory C:\data,
    // then the texts given) with the screens of mgfgen's descriptions (by file name, in
    // appl/mgf/Local/), the demo's language file and a Comm.ini for the test server.
    void WriteSource(const char* description,
                     const std::vector<PrjTools::ScreenFileRecord>& screenFiles,
                     const std::map<std::string, std::string>& screens,
                     const std::map<uint32_t, std::string>& texts = {})
    {
        PrjTools::Description project = ParseOrFail(description);
        project.texts["project"] = {{5, "C:\\data"}};
        for (const auto& [id, text] : texts)
            project.texts["project"].push_back({id, text});
        project.screenFiles = screenFiles;
        std::string error;
        ASSERT_TRUE(PrjTools::WriteProject(project, m_Dir.File("source"), error)) << error;
        const std::string screenDir = SourceDir() + "appl/mgf/Local/";
        std::filesystem::create_directories(screenDir);
        for (const auto& [name, json] : screens) {
            std::istringstream in(json);
            MgfTools::ScreenDescription screen;
            ASSERT_TRUE(MgfTools::ParseScreenJson(in, screen, error)) << name << ": " << error;
            // Keyboards lie in the folder of the system keyboard, "en_US/NAME".
            std::filesystem::create_directories(
                std::filesystem::path(screenDir + name).parent_path());
            ASSERT_TRUE(MgfTools::WriteScreenFile(screen, screenDir + name, error)) << error;
        }
        std::filesystem::create_directories(SourceDir() + "appl/lang");
        std::filesystem::copy_file(HALYARD_DEMO_PROJECT "/appl/lang/texts_00.xml",
                                   SourceDir() + "appl/lang/texts_00.xml");
        WriteModbusCommIni(SourceDir() + "appl/Comm.ini", m_Server.Port());
        m_ProjectSource = SourceDir();
    }

    void SetUp() override
    {
        const std::string missing = VirtualDisplay::MissingTool();
        if (!missing.empty())
            HALYARD_MISSING_PEER(missing);
        ASSERT_TRUE(m_Server.IsReady()) << "the libmodbus test server did not start";
        ASSERT_TRUE(CopyProject(m_ProjectSource, ProjectDir(), m_Server.Port()));
        Halyard::Test::WriteProgramEnvironment(m_Dir);
        ASSERT_FALSE(m_Display.Name().empty())
            << "Xvfb did not start: " << ReadText(m_Dir.File("xvfb.log"));
    }

    // True once the condition holds, within a time generous enough for a loaded machine.
    template <typename Condition>
    static bool Eventually(Condition condition,
                           std::chrono::milliseconds time = std::chrono::seconds(30))
    {
        return WaitFor(condition, time);
    }

    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }

    std::string Log() const { return m_Dir.File("halyard.log"); }
    // How often the program's log holds the text.
    std::size_t CountInLog(const std::string& text) const
    {
        const std::string log = ReadText(Log());
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    // The program with its log at the level given and the further environment ("NAME=value").
    std::unique_ptr<ProgramRun> StartProgram(const std::string& level = "Info",
                                             const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> all{"DISPLAY=" + m_Display.Name(),
                                     std::string("LSAN_OPTIONS=suppressions=") +
                                         HALYARD_DISPLAY_LSAN_SUPPRESSIONS};
        all.insert(all.end(), environment.begin(), environment.end());
        return std::make_unique<ProgramRun>(
            m_Program,
            std::vector<std::string>{"-project", ProjectDir(), "-debug", level, "-dbglogpath",
                                     Log()},
            m_Dir.File("registry.ini"), m_Dir.File("run"), m_Dir.File("output"), all);
    }

    // The runtime window's id and its place on the display, once it is shown.
    bool FindWindow()
    {
        return Eventually([&] {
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
            const auto x = LineValue(*geometry, "X");
            const auto y = LineValue(*geometry, "Y");
            if (!x || !y)
                return false;
            m_Left = *x;
            m_Top = *y;
            return true;
        });
    }

    // What the display holds when the runtime window was not found: the windows of that name
    // mapped or not, and the end of the program's log.
    std::string WindowDiagnosis()
    {
        const auto named = m_Display.Tool({VirtualDisplay::Xdotool, "search", "--name", "Corvin"},
                                          m_Dir.File("search.out"));
        const std::string log = ReadText(Log());
        return "\nwindows named Corvin, mapped or not: " + named.value_or("(xdotool failed)") +
               "\nthe log's end:\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }

    // Starts the program and waits for the end of its start-up and its window.
    std::unique_ptr<ProgramRun> StartAndFindWindow(const std::string& level = "Info",
                                                   const std::vector<std::string>& environment = {})
    {
        std::unique_ptr<ProgramRun> program = StartProgram(level, environment);
        EXPECT_TRUE(program->Started());
        EXPECT_TRUE(Eventually([&] {
            return ReadText(Log()).find("Start-up finished") != std::string::npos;
        })) << program->Output();
        EXPECT_TRUE(FindWindow()) << program->Output() << WindowDiagnosis();
        return program;
    }
    // Ends the program as the session does, and checks that it started clean.
    void EndProgram(ProgramRun& program)
    {
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForCleanEnd(), 0) << program.Output();
        const std::string log = ReadText(Log());
        // Clean: no file it could not read, and no text asked for that the language file lacks.
        for (const char* text : {"Can't find or read from file", "are missing", "is missing in"})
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
    // The pixel at (dx, dy) within the area.
    uint32_t PixelIn(const Screenshot& shot, const Area& area, uint32_t dx, uint32_t dy) const
    {
        return shot.At(m_Left + area.x + dx, m_Top + area.y + dy);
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
    // True once a screenshot meets the condition, within the time.
    bool ShotShows(const std::function<bool(const Screenshot&)>& condition,
                   std::chrono::milliseconds time = std::chrono::seconds(30))
    {
        return Eventually(
            [&] {
                const auto shot = Shoot();
                return shot && condition(*shot);
            },
            time);
    }
    // Dark text on a light background.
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
        Eventually([&] {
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

    // The window point (dx, dy) within the area, as display coordinates for xdotool.
    std::vector<std::string> PointIn(const Area& area, uint32_t dx, uint32_t dy) const
    {
        return {std::to_string(m_Left + area.x + dx), std::to_string(m_Top + area.y + dy)};
    }
    // Runs xdotool with the arguments, in one run so that the X server takes them in this order.
    // (A synchronous move would wait for motion that never comes when the pointer is already
    // there.)
    bool Xdotool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{VirtualDisplay::Xdotool};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return m_Display.Tool(command, m_Dir.File("mouse.out")).has_value();
    }
    // Moves the pointer onto the centre of the area and presses the button there.
    bool PressAt(const Area& area)
    {
        const auto point = PointIn(area, area.width / 2, area.height / 2);
        return Xdotool({"mousemove", point[0], point[1], "mousedown", "1"});
    }
    bool Release() { return Xdotool({"mouseup", "1"}); }
    // A press and release at the window point (dx, dy) within the area, or at its centre.
    bool Click(const Area& area, uint32_t dx, uint32_t dy)
    {
        const auto point = PointIn(area, dx, dy);
        return Xdotool({"mousemove", point[0], point[1], "click", "1"});
    }
    bool Click(const Area& area) { return Click(area, area.width / 2, area.height / 2); }

    TempDir m_Dir;
    ServerProcess m_Server{{"--port", "0"}};
    VirtualDisplay m_Display;
    std::string m_ProjectSource;
    // The program that StartProgram runs.
    std::string m_Program = HalyardProgram;
    std::string m_Window;
    uint32_t m_Left = 0;
    uint32_t m_Top = 0;
    int m_Shots = 0;
};

} // namespace Halyard::Test
