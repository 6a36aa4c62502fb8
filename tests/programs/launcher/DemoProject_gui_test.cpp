// The demo project in the halyard program on a virtual display against the libmodbus test
// server: its start screen shows the server's registers and coils, and a click on its momentary
// button sets a coil on the server while the button is held. The window is photographed with xwd
// and clicked with xdotool, as a user would see and use it.
#include "DemoStartScreen.h"
#include "ScreenGolden.h"
#include "TrendOnDisplay.h"

#include <support/ChildProcesses.h>
#include <support/CupsPeer.h>
#include <support/PipedChild.h>

#include <ScreenJson.h>
#include <ScreenWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;
using Halyard::Test::Screenshot;
using Halyard::Test::ServerClient;
using Halyard::Test::VirtualDisplay;

using namespace Halyard::Test::DemoStart;

// The rest of the demo's screens (examples/demo/screens).
constexpr Area ScriptButton{40, 374, 260, 24}; // runs the script that writes 500 to register 5
constexpr Area TrendGraph{20, 20, 600, 280};   // on the trend screen: register 6, 0 to 100
constexpr Area BackButton{230, 320, 180, 70};  // back to the start screen
constexpr Area InputLabel{40, 102, 200, 18};
constexpr Area LevelLabel{40, 252, 100, 18};
constexpr Area PrintScreenButton{320, 4, 120, 30};  // the screen into the current printer
constexpr Area PrintHistoryButton{450, 4, 120, 30}; // the alarm history into it
constexpr Area MediaButton{250, 200, 60, 50};       // to the media screen
constexpr Area Webcam{260, 20, 190, 280};           // on the media screen: the camera's stream
constexpr uint32_t TrendCurve = 0x2040D0;
constexpr int LevelRegister = 6;

class DemoProjectTest : public Halyard::Test::TrendOnDisplay
{
protected:
    DemoProjectTest() : TrendOnDisplay(HALYARD_DEMO_PROJECT, TrendGraph, TrendCurve) {}

    bool BootLogShown() const
    {
        const auto found = m_Display.Tool(
            {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "HalyardBootErrLog"},
            m_Dir.File("bootlog.out"));
        return found && !found->empty();
    }
    bool LampIsLit()
    {
        const auto shot = Shoot();
        return shot && IsRed(CentreOf(*shot, BlinkLamp));
    }
    bool PressButton() { return PressAt(PumpButton); }
    bool ReleaseButton() { return Release(); }
    // The program with Print.PdfFolder set to the folder (as Halyard.ini names it) and no print
    // system, its start screen shown.
    void StartPrintingInto(const std::string& folder, std::unique_ptr<ProgramRun>& program)
    {
        std::ofstream(ProjectDir() + "appl/Halyard.ini") << "[Print]\nPdfFolder=" << folder << "\n";
        program = StartAndFindWindow("Info", {"CUPS_SERVER=127.0.0.1:1"});
        ASSERT_FALSE(m_Window.empty());
        ASSERT_TRUE(ShotShows([&](const Screenshot& shot) {
            return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0);
        }));
    }
};

// A clean start on a display: the start screen with the values of the start-up read, and no boot
// error log (a start without messages shows none).
TEST_F(DemoProjectTest, TheDemoStartsCleanOnADisplayWithItsStartScreen)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    EXPECT_FALSE(BootLogShown());
    // The first frame comes a little after the start-up's end (the splash goes on its own
    // thread): the button in its released look marks it.
    std::optional<Screenshot> shot;
    EXPECT_TRUE(Eventually([&] {
        shot = Shoot();
        return shot && Near(PixelIn(*shot, PumpButton, 12, 12), 0x3060A0);
    })) << std::hex
        << (shot ? PixelIn(*shot, PumpButton, 12, 12) : 0);
    ASSERT_TRUE(shot.has_value());
    // Beside it the value field's white background, and the lamp lit by the coil that the
    // start-up read.
    EXPECT_TRUE(Near(CentreOf(*shot, SetpointField), 0xFFFFFF))
        << std::hex << CentreOf(*shot, SetpointField);
    EXPECT_TRUE(IsRed(CentreOf(*shot, BlinkLamp))) << std::hex << CentreOf(*shot, BlinkLamp);
    EndProgram(*program);
}

// The program as a user starts it, from the build tree or from a tree that `cmake --install`
// made: without HALYARD_DRIVER_DIR or LD_LIBRARY_PATH it finds its libraries through its run path
// and its driver in its own tree; the coil that the start-up reads lights the lamp.
TEST_F(DemoProjectTest, TheBuildTreeAndAnInstalledTreeRunTheDemoWithoutDriverFolderOrLibraryPath)
{
    namespace fs = std::filesystem;
    const std::string prefix = m_Dir.File("prefix");
    ProgramRun install(HALYARD_CMAKE_COMMAND, {"--install", HALYARD_BUILD_DIR, "--prefix", prefix},
                       m_Dir.File("registry.ini"), m_Dir.File("run"), m_Dir.File("install.out"));
    ASSERT_EQ(install.Wait(std::chrono::seconds(120)), 0) << install.Output();
    for (const char* file :
         {"bin/halyard", "bin/halyard-htmlview", "bin/relaunchwarden", "bin/prjdump",
          "lib/halyard/libHalyard.Core.so", "lib/halyard/DRV.Modbus.so",
          "lib/halyard/CommEmulH2HDriver.so", "share/halyard/demo/web/index.html"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    // Nothing of the tests.
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("test"), std::string::npos) << entry.path();
        EXPECT_EQ(name.find("fake"), std::string::npos) << entry.path();
    }

    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    for (const std::string& program : {std::string(HALYARD_PROGRAM), prefix + "/bin/halyard"}) {
        SCOPED_TRACE(program);
        m_Program = program;
        const std::unique_ptr<ProgramRun> run =
            StartAndFindWindow("Info", {"HALYARD_DRIVER_DIR=", "LD_LIBRARY_PATH="});
        ASSERT_FALSE(m_Window.empty());
        EXPECT_TRUE(Eventually([&] { return LampIsLit(); }))
            << "the demo's coil did not reach the screen\n"
            << Halyard::Test::ReadText(Log());
        EXPECT_EQ(Halyard::Test::ReadText(Log()).find("Cannot open library"), std::string::npos);
        EndProgram(*run);
        m_Window.clear();
    }
}

// Values that change after the start screen is shown, and the operator's press on the button.
TEST_F(DemoProjectTest, TheStartScreenFollowsTheServerAndTheButtonWritesIt)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    ASSERT_TRUE(server.WriteCoil(PumpCoil, false));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());

    // The value field shows the register as text: a new value changes its pixels, the old value
    // brings the same pixels back.
    const std::vector<uint32_t> first = SettledText(SetpointField, {});
    ASSERT_TRUE(HasText(first)) << "the value field shows no text";
    ASSERT_TRUE(server.Write(SetpointRegister, 2222));
    const std::vector<uint32_t> second = SettledText(SetpointField, first);
    EXPECT_TRUE(HasText(second));
    EXPECT_NE(second, first) << "the value field did not follow the register";
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    EXPECT_TRUE(Eventually([&] { return Pixels(SetpointField) == first; }))
        << "the value field did not show the register's first value again";

    // The lamp is shown exactly while its coil is set.
    EXPECT_FALSE(LampIsLit());
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, true));
    EXPECT_TRUE(Eventually([&] { return LampIsLit(); })) << "the lamp did not light up";
    ASSERT_TRUE(server.WriteCoil(BlinkCoil, false));
    EXPECT_TRUE(Eventually([&] { return !LampIsLit(); })) << "the lamp did not go out";

    // The momentary button sets its coil while it is held and clears it on release.
    ASSERT_EQ(server.ReadCoil(PumpCoil), 0);
    ASSERT_TRUE(PressButton());
    EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 1; }))
        << "the press did not set the coil";
    ASSERT_TRUE(ReleaseButton());
    EXPECT_TRUE(Eventually([&] { return server.ReadCoil(PumpCoil) == 0; }))
        << "the release did not clear the coil";

    EndProgram(*program);
}

// The script button: its click runs a project script that sets the setpoint and writes it.
TEST_F(DemoProjectTest, TheScriptButtonWritesTheSetpoint)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(SetpointRegister, 1111));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    // Clicked again until the first frame is there to take it.
    EXPECT_TRUE(Eventually([&] {
        Click(ScriptButton);
        return Halyard::Test::WaitFor([&] { return server.Read(SetpointRegister) == 500; },
                                      std::chrono::seconds(2));
    })) << server.Read(SetpointRegister);
    EndProgram(*program);
}

// The start screen's trend button leads to the trend screen, whose graph follows the level
// register as the server changes it; its back button leads to the start screen again.
TEST_F(DemoProjectTest, TheTrendScreenFollowsTheLevelRegister)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(LevelRegister, 20));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    ASSERT_TRUE(ShotShows(
        [&](const Screenshot& shot) { return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0); }));

    ASSERT_TRUE(Click(TrendButton));
    EXPECT_TRUE(CurveShows(10, 30)) << "no trend of the level at 20";
    ASSERT_TRUE(server.Write(LevelRegister, 80));
    EXPECT_TRUE(CurveShows(70, 90)) << "the trend did not follow the level to 80";

    ASSERT_TRUE(Click(BackButton));
    EXPECT_TRUE(ShotShows([&](const Screenshot& shot) {
        return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0);
    })) << "the back button did not lead to the start screen";
    EndProgram(*program);
}

// The camera's colour bars (320 x 240) fitted into the webcam control: 190 x 142 in the middle of
// its height, seven bars across the upper two thirds.
bool ShowsColourBars(const Screenshot& shot, uint32_t left, uint32_t top)
{
    struct Bar
    {
        int index;
        uint32_t rgb;
    };
    const uint32_t y = top + Webcam.y + 69 + 47;
    for (const Bar bar : {Bar{1, 0xEBEB00}, Bar{2, 0x00EBEB}, Bar{4, 0xEB00EB}, Bar{6, 0x0000EB}}) {
        const uint32_t pixel =
            shot.At(left + Webcam.x + Webcam.width * (2 * bar.index + 1) / 14, y);
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(pixel >> shift & 0xFF) -
                         static_cast<int>(bar.rgb >> shift & 0xFF)) > 32)
                return false;
    }
    return true;
}

// The media screen's webcam control shows the stream of the webcam test server as run-demo starts
// it. The camera killed, the control goes dark and stops; the camera back on the same port and the
// screen left and shown again, the stream shows again.
TEST_F(DemoProjectTest, TheMediaScreenShowsTheCamerasStream)
{
    const auto startCamera = [](int port) {
        return std::make_unique<Halyard::Test::PipedChild>(
            "/usr/bin/python3",
            std::vector<std::string>{WEBCAM_SERVER_SCRIPT, "--port", std::to_string(port), "--jpeg",
                                     HALYARD_DEMO_CAMERA_PICTURE});
    };
    auto camera = startCamera(0);
    const auto line = camera->WaitFor("PORT ");
    ASSERT_TRUE(line) << "the webcam test server did not start";
    const int port = std::stoi(line->substr(5));
    ASSERT_TRUE(Halyard::Test::SetDemoCameraPort(ProjectDir(), port));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    const auto bars = [&](const Screenshot& shot) { return ShowsColourBars(shot, m_Left, m_Top); };
    ASSERT_TRUE(Eventually([&] {
        Click(MediaButton);
        return ShotShows(bars, std::chrono::seconds(10));
    })) << "no colour bars of the camera on the media screen\n"
        << Halyard::Test::ReadText(Log());

    camera.reset();
    EXPECT_TRUE(ShotShows([&](const Screenshot& shot) {
        return Near(PixelIn(shot, Webcam, Webcam.width / 2, 20), 0x000000) && !bars(shot);
    })) << "the picture of a camera that went stayed";
    camera = startCamera(port);
    ASSERT_TRUE(camera->WaitFor("PORT ")) << "the webcam test server did not start again";
    EXPECT_TRUE(Eventually([&] {
        Click(BackButton);
        if (!ShotShows(
                [&](const Screenshot& shot) {
                    return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0);
                },
                std::chrono::seconds(10)))
            return false;
        Click(MediaButton);
        return ShotShows(bars, std::chrono::seconds(10));
    })) << "no colour bars after the camera came back\n"
        << Halyard::Test::ReadText(Log());
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
}

// The pixels of an area as a binary PPM: the golden of a caption.
bool WritePpm(const std::string& path, const Area& area, const std::vector<uint32_t>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << area.width << ' ' << area.height << "\n255\n";
    for (const uint32_t pixel : pixels) {
        out.put(static_cast<char>(pixel >> 16 & 0xFF));
        out.put(static_cast<char>(pixel >> 8 & 0xFF));
        out.put(static_cast<char>(pixel & 0xFF));
    }
    return static_cast<bool>(out);
}

std::vector<uint32_t> ReadPpm(const std::string& path, const Area& area)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    uint32_t width = 0;
    uint32_t height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || width != area.width || height != area.height || maximum != 255) {
        return {};
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::vector<uint32_t> pixels;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    }
    return pixels;
}

// The captions of the buttons and the labels of the value fields, as a newcomer reads them,
// compared with their goldens (tests/programs/launcher/golden; HALYARD_REGENERATE_GOLDEN=1 writes
// them).
TEST_F(DemoProjectTest, ButtonsHaveCaptionsAndValuesHaveLabels)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty());
    ASSERT_TRUE(ShotShows(
        [&](const Screenshot& shot) { return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0); }));
    struct Case
    {
        const char* name;
        Area area;
        uint32_t ground; // the colour behind the text
    };
    const Case cases[] = {
        {"pump-button", PumpButton, 0x3060A0},     {"trend-button", TrendButton, 0x3060A0},
        {"counter-label", CounterLabel, 0xE8ECF0}, {"input-label", InputLabel, 0xE8ECF0},
        {"level-label", LevelLabel, 0xE8ECF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pixels = Pixels(c.area);
        ASSERT_EQ(pixels.size(), std::size_t{c.area.width} * c.area.height);
        // Text is there: a good part of the area is neither the ground nor near it.
        std::size_t inked = 0;
        for (const uint32_t pixel : pixels) {
            inked += Near(pixel, c.ground) ? 0 : 1;
        }
        EXPECT_GT(inked, pixels.size() / 100) << "no caption drawn";
        const std::string golden =
            std::string(HALYARD_LAUNCHER_GOLDEN_DIR) + "/demo-" + c.name + ".ppm";
        if (Halyard::Test::RegeneratingGoldens()) {
            ASSERT_TRUE(WritePpm(golden, c.area, pixels)) << golden;
            continue;
        }
        const std::vector<uint32_t> expected = ReadPpm(golden, c.area);
        ASSERT_EQ(expected.size(), pixels.size()) << golden;
        const std::size_t wrong = Halyard::Test::DifferingPixels(pixels, expected, 24);
        EXPECT_LE(wrong, pixels.size() / 100) << wrong << " pixels differ from " << golden;
    }
    EndProgram(*program);
}

} // namespace

namespace {

std::vector<std::filesystem::path> PdfsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".pdf")
            files.push_back(entry.path());
    }
    return files;
}

// pdfinfo's page count; -1 when the file is no readable PDF yet.
int PdfPages(VirtualDisplay& display, const std::filesystem::path& file, const std::string& out)
{
    const auto info = display.Tool({"/usr/bin/pdfinfo", file.string()}, out);
    if (!info || info->find("Pages:") == std::string::npos)
        return -1;
    return std::stoi(info->substr(info->find("Pages:") + 6));
}

// With Print.PdfFolder set and no print system, the print button writes the screen as a PDF of
// one page into that folder, under its final name only when it is complete.
TEST_F(DemoProjectTest, ThePrintButtonWritesTheScreenAsAPdfPage)
{
    const std::filesystem::path prints = m_Dir.File("prints");
    std::filesystem::create_directories(prints);
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartPrintingInto(prints.string(), program));
    ASSERT_TRUE(Click(PrintScreenButton));
    ASSERT_TRUE(Eventually([&] { return PdfsIn(prints).size() == 1; }))
        << Halyard::Test::ReadText(Log());
    const auto files = PdfsIn(prints);
    EXPECT_EQ(PdfPages(m_Display, files[0], m_Dir.File("pdfinfo.out")), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prints),
                            std::filesystem::directory_iterator()),
              1);
    // The page shows the screen in its colours: the pump button's blue where the 640 x 400
    // screen, scaled to A4's width within 124 of 2480 pixels on each side, puts it (a pixel
    // 12 in from its corner, at 50 of 300 dpi).
    const double scale = 2232.0 / 640;
    const int x = static_cast<int>((124 + (PumpButton.x + 12) * scale) / 6);
    const int y = static_cast<int>((124 + (PumpButton.y + 12) * scale) / 6);
    ASSERT_TRUE(m_Display.Tool({"/usr/bin/pdftoppm", "-r", "50", "-x", std::to_string(x - 1), "-y",
                                std::to_string(y - 1), "-W", "3", "-H", "3", "-singlefile",
                                files[0].string(), m_Dir.File("page")},
                               m_Dir.File("pdftoppm.out")));
    const std::vector<uint32_t> probe = ReadPpm(m_Dir.File("page.ppm"), Area{0, 0, 3, 3});
    ASSERT_EQ(probe.size(), 9u);
    EXPECT_TRUE(Near(probe[4], 0x3060A0)) << std::hex << probe[4];
    EndProgram(*program);
}

// A PDF folder given relative to the project that does not exist yet is made there, with its
// parents, by the first printout.
TEST_F(DemoProjectTest, AMissingRelativePdfFolderIsMadeUnderTheProjectByThePrintButton)
{
    const std::filesystem::path prints = std::filesystem::path(ProjectDir()) / "out" / "prints";
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartPrintingInto("out/prints", program));
    ASSERT_FALSE(std::filesystem::exists(prints.parent_path()));
    ASSERT_TRUE(Click(PrintScreenButton));
    ASSERT_TRUE(Eventually([&] {
        return std::filesystem::is_directory(prints) && PdfsIn(prints).size() == 1;
    })) << Halyard::Test::ReadText(Log());
    EXPECT_EQ(PdfPages(m_Display, PdfsIn(prints)[0], m_Dir.File("pdfinfo.out")), 1);
    EndProgram(*program);
}

// The demo's start screen with its history button turned into a report print of screen 2.
void StartScreenWithReportButton(MgfTools::ScreenDescription& start)
{
    std::ifstream in(HALYARD_DEMO_SOURCE "/screens/start.json");
    std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string history = R"({"u16": 768}, {"u8": 1}, {"u8": 1}, {"u32": 0})";
    const std::size_t at = json.find(history);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, history.size(), R"({"u16": 781}, {"u8": 1}, {"u8": 1}, {"u32": 2})");
    std::string error;
    std::istringstream text(json);
    ASSERT_TRUE(MgfTools::ParseScreenJson(text, start, error)) << error;
}

// The demo with its start screen's bargraph (register 0) taken away and its history button
// turned into a report print of screen 2, whose file is now a report page of 1000 x 800, beyond
// the 640 x 400 display, with a bargraph of register 0 from 0 to 100: no screen shown uses the
// register, so only the report's own read gives the page the PLC's value.
void WriteRegisterReport(const std::string& projectDir)
{
    MgfTools::ScreenDescription start;
    ASSERT_NO_FATAL_FAILURE(StartScreenWithReportButton(start));
    std::string error;
    const auto before = start.items.size();
    std::erase_if(start.items,
                  [](const MgfTools::ItemRecord& item) { return item.head.itemType == 1006; });
    ASSERT_EQ(start.items.size() + 1, before);
    const std::string screens = projectDir + "appl/mgf/Local/";
    ASSERT_TRUE(MgfTools::WriteScreenFile(start, screens + "start.mgf", error)) << error;
    std::istringstream report(R"({
  "file": "screen",
  "head": {"rect": [0, 0, 1000, 800], "name": "Report"},
  "items": [
    {"type": 1006, "number": 1, "rect": [100, 100, 200, 700],
     "body": [{"bargraph": {"tag": 0, "direction": 1, "scale": 0, "divisions": 10,
                            "background": "0xffffffff", "within": "0xff3060a0",
                            "above": "0xff3060a0", "below": "0xff3060a0",
                            "minimum": 0, "zero": 0, "maximum": 100}}]}
  ]})");
    MgfTools::ScreenDescription page;
    ASSERT_TRUE(MgfTools::ParseScreenJson(report, page, error)) << error;
    ASSERT_TRUE(MgfTools::WriteScreenFile(page, screens + "trend.mgf", error)) << error;
}

class DemoReportTest : public DemoProjectTest
{
protected:
    // The share of the report's bargraph that its fill covers, measured down the bar's middle on
    // the PDF page rasterised at 50 dpi (the 1000 x 800 page scaled to A4's printable width of
    // 2232 of 2480 pixels at 300 dpi, 124 in from the top left corner); -1 when the page cannot
    // be read.
    double BargraphFill(const std::filesystem::path& pdf)
    {
        const double scale = 2232.0 / 1000;
        const auto at = [&](int coordinate) {
            return static_cast<uint32_t>((124 + coordinate * scale) / 6);
        };
        // The bar's rows, a few pixels in from its top and bottom edges.
        const Area column{at(150), at(100) + 3, 1, at(700) - at(100) - 6};
        if (!m_Display.Tool({"/usr/bin/pdftoppm", "-r", "50", "-x", std::to_string(column.x), "-y",
                             std::to_string(column.y), "-W", "1", "-H",
                             std::to_string(column.height), "-singlefile", pdf.string(),
                             m_Dir.File("bar")},
                            m_Dir.File("pdftoppm.out")))
            return -1;
        const std::vector<uint32_t> pixels = ReadPpm(m_Dir.File("bar.ppm"), column);
        if (pixels.empty())
            return -1;
        const auto filled = std::count_if(pixels.begin(), pixels.end(),
                                          [](uint32_t pixel) { return Near(pixel, 0x3060A0); });
        return static_cast<double>(filled) / static_cast<double>(pixels.size());
    }
};

// A report prints the value that the PLC holds when it is printed, read for its page: register
// 0, changed while no screen shown uses it, fills three quarters of the report's bargraph. A PLC
// that stays silent and one that is gone give the value held, a line in the log each, and the
// printout all the same, without waiting for the PLC.
TEST_F(DemoReportTest, AReportPrintsTheValueThePlcHoldsAndTheHeldOneWhenThePlcIsSilentOrGone)
{
    ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(0, 0));
    ASSERT_NO_FATAL_FAILURE(WriteRegisterReport(ProjectDir()));
    const std::filesystem::path prints = m_Dir.File("prints");
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartPrintingInto(prints.string(), program));
    const std::string held = "the page shows the values held";
    // Prints the report and gives its bargraph's fill, the PDF taken away again.
    const auto printed = [&]() -> double {
        const auto start = std::chrono::steady_clock::now();
        if (!Click(PrintHistoryButton) || !Eventually([&] { return PdfsIn(prints).size() == 1; }))
            return -1;
        std::printf("printed %lld ms after the click\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));
        const auto file = PdfsIn(prints)[0];
        // Complete once it has its final name; pdfinfo reads it.
        if (PdfPages(m_Display, file, m_Dir.File("pdfinfo.out")) != 1)
            return -1;
        const double fill = BargraphFill(file);
        std::filesystem::remove(file);
        return fill;
    };

    ASSERT_TRUE(server.Write(0, 75));
    EXPECT_NEAR(printed(), 0.75, 0.05) << Halyard::Test::ReadText(Log());
    EXPECT_EQ(CountInLog(held), 0u);

    // Silent: the server stopped with its connection open.
    ASSERT_EQ(kill(m_Server.Pid(), SIGSTOP), 0);
    EXPECT_NEAR(printed(), 0.75, 0.05) << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(Eventually([&] { return CountInLog(held) == 1; }))
        << Halyard::Test::ReadText(Log());
    ASSERT_EQ(kill(m_Server.Pid(), SIGCONT), 0);

    ASSERT_TRUE(server.Write(0, 30));
    EXPECT_NEAR(printed(), 0.30, 0.05) << Halyard::Test::ReadText(Log());

    // Gone.
    m_Server.Stop();
    EXPECT_NEAR(printed(), 0.30, 0.05) << Halyard::Test::ReadText(Log());
    EXPECT_TRUE(Eventually([&] { return CountInLog(held) == 2; }))
        << Halyard::Test::ReadText(Log());
    EndProgram(*program);
}

// SIGTERM while a report's page waits for its values from a PLC that has gone silent: the
// runtime ends with 0 within two seconds, the read given up.
TEST_F(DemoReportTest, SigtermWhileAReportWaitsForASilentPlcEndsWithinTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(WriteRegisterReport(ProjectDir()));
    const std::filesystem::path prints = m_Dir.File("prints");
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartPrintingInto(prints.string(), program));
    // A first report, so that the PLC has answered the runtime: a silent one is waited for.
    ASSERT_TRUE(Click(PrintHistoryButton));
    ASSERT_TRUE(Eventually([&] { return PdfsIn(prints).size() == 1; }))
        << Halyard::Test::ReadText(Log());
    ASSERT_EQ(kill(m_Server.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(Click(PrintHistoryButton));
    ASSERT_TRUE(Eventually([&] { return CountInLog("Print job \"Report\"") == 2; }));
    const auto start = std::chrono::steady_clock::now();
    program->Signal(SIGTERM);
    const int code = program->WaitForCleanEnd();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    kill(m_Server.Pid(), SIGCONT);
    EXPECT_EQ(code, 0) << program->Output();
    EXPECT_LE(took.count(), 2000);
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took.count()));
}

// The demo with the queue "Office" of the scheduler as the system's default printer, its start
// screen shown.
class DemoPrintTest : public DemoProjectTest
{
protected:
    void StartWithDefaultQueue(Halyard::Test::CupsPeer& cups, std::unique_ptr<ProgramRun>& program)
    {
        ASSERT_TRUE(cups.AddQueue("Office"));
        ASSERT_EQ(cups.Retried({"lpadmin", "-d", "Office"}), 0);
        program = StartAndFindWindow("Info", {cups.ServerEnvironment()});
        ASSERT_FALSE(m_Window.empty());
        ASSERT_TRUE(ShotShows([&](const Screenshot& shot) {
            return Near(PixelIn(shot, PumpButton, 12, 12), 0x3060A0);
        }));
    }
};

// With a CUPS queue as the system's default printer, the print button's job shows in the
// scheduler and arrives at the printer as a PDF of one page.
TEST_F(DemoPrintTest, ThePrintButtonsJobArrivesAtTheDefaultCupsQueue)
{
    Halyard::Test::CupsPeer cups;
    if (!cups.IsReady())
        HALYARD_MISSING_PEER(cups.Problem());
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartWithDefaultQueue(cups, program));
    ASSERT_TRUE(Click(PrintScreenButton));
    EXPECT_TRUE(Eventually([&] {
        for (const auto& file : cups.Printed()) {
            if (PdfPages(m_Display, file, m_Dir.File("pdfinfo.out")) == 1)
                return true;
        }
        return false;
    })) << Halyard::Test::ReadText(Log())
        << cups.SchedulerLog();
    std::string jobs;
    EXPECT_TRUE(Eventually([&] {
        cups.Command({"lpstat", "-W", "all", "-o", "Office"}, &jobs);
        return jobs.find("Office-") != std::string::npos;
    })) << jobs;
    EndProgram(*program);
}

// SIGTERM while a printout waits for a scheduler that has stopped answering: the runtime ends
// cleanly, its job given up, and nothing of it is left running.
TEST_F(DemoPrintTest, SigtermDuringAPrintoutToAHangingSchedulerEndsCleanly)
{
    Halyard::Test::CupsPeer cups;
    if (!cups.IsReady())
        HALYARD_MISSING_PEER(cups.Problem());
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartWithDefaultQueue(cups, program));
    cups.PauseScheduler();
    ASSERT_TRUE(Click(PrintScreenButton));
    // The job has started and waits for the scheduler.
    EXPECT_TRUE(Eventually([&] {
        return Halyard::Test::ReadText(Log()).find("Print job \"Screen\" on \"Office\"") !=
               std::string::npos;
    }));
    const auto start = std::chrono::steady_clock::now();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took.count()));
    cups.ResumeScheduler();
}

// The demo with its history button turned into a report print of its trend screen, which has
// nineteen further pages beside it (trend%1.mgf ... trend%19.mgf, copies of the screen).
void WriteTwentyPageReport(const std::string& projectDir)
{
    MgfTools::ScreenDescription screen;
    ASSERT_NO_FATAL_FAILURE(StartScreenWithReportButton(screen));
    std::string error;
    const std::string screens = projectDir + "appl/mgf/Local/";
    ASSERT_TRUE(MgfTools::WriteScreenFile(screen, screens + "start.mgf", error)) << error;
    for (int page = 1; page < 20; ++page)
        std::filesystem::copy_file(screens + "trend.mgf",
                                   screens + "trend%" + std::to_string(page) + ".mgf");
}

// SIGTERM while a report of twenty pages goes to the queue: the runtime ends with 0 within two
// seconds, no process of it is left, and the scheduler holds no job of it any more. A loaded
// machine can take close to two seconds to end the sanitized program without any printout, so
// the bound is two seconds or the same program's end without a printout, measured after it, and
// half a second, whichever is longer.
TEST_F(DemoPrintTest, SigtermDuringATwentyPagePrintoutEndsWithinTwoSecondsLeavingNothing)
{
    Halyard::Test::CupsPeer cups;
    if (!cups.IsReady())
        HALYARD_MISSING_PEER(cups.Problem());
    ASSERT_NO_FATAL_FAILURE(WriteTwentyPageReport(ProjectDir()));
    std::unique_ptr<ProgramRun> program;
    ASSERT_NO_FATAL_FAILURE(StartWithDefaultQueue(cups, program));
    ASSERT_TRUE(Click(PrintHistoryButton));
    // Two pages are done: the printout is under way, with most of it still to come.
    ASSERT_TRUE(Eventually([&] { return CountInLog("Required memory for DC") >= 2; }))
        << Halyard::Test::ReadText(Log());
    const std::vector<pid_t> children = Halyard::Test::ChildPidsOf(program->Pid());
    const auto start = std::chrono::steady_clock::now();
    program->Signal(SIGTERM);
    const int code = program->WaitForCleanEnd();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_EQ(code, 0) << program->Output();
    EXPECT_LT(CountInLog("Required memory for DC"), 20u) << "the printout had ended";
    for (const pid_t child : children)
        EXPECT_NE(kill(child, 0), 0) << "process " << child << " is left";
    std::string jobs;
    EXPECT_TRUE(Eventually([&] {
        return cups.Command({"lpstat", "-o", "Office"}, &jobs) == 0 && jobs.empty();
    })) << jobs;
    EXPECT_TRUE(cups.Printed().empty());

    program = StartAndFindWindow("Info", {cups.ServerEnvironment()});
    ASSERT_FALSE(m_Window.empty());
    const auto idleStart = std::chrono::steady_clock::now();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - idleStart);
    std::printf("ended %lld ms after SIGTERM, %lld ms without a printout\n",
                static_cast<long long>(took.count()), static_cast<long long>(idle.count()));
    EXPECT_LE(took.count(), std::max<long long>(2000, idle.count() + 500));
}

} // namespace
