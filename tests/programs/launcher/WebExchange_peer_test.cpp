// Tags and alarms between the halyard web daemon and the web-server process it starts for a
// browser of ours, with the daemon's PLC being the libmodbus test server: what the PLC changes
// reaches the process's draw packets, what the browser does in the process reaches the PLC, and
// neither a PLC that goes and comes back nor one that is down when the browser comes stops the
// exchange.
#include "AlarmRingTool.h"
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ScreenJson.h>
#include <ScreenWriter.h>

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/ModbusPeer.h>
#include <support/WaitFor.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {
namespace {

// Every tag is shared with the web-server processes (definition flag 4). The alarm (coil 3; logged,
// to be confirmed once gone, kept in the ring) and Level (register 20) are read by the daemon all
// the time, Valve (coil 11) and Speed (register 22) too and are written; Batch (register 21) is
// read only when asked for: only a read made for a screen that shows it brings a new value. Group
// (register 23), the current user's group, is read at the start and written. Row flags: bit 0
// read at the start, bit 1 read, bit 3 read all the time, bit 5 write.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1",
             "DisplayWidth": "320", "DisplayHeight": "240", "AlarmServiceSetting": "100"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "alarm", "flags": "4", "word8": "0", "word12": "4294967295",
     "alarmNumber": "1", "alarmRef": "20", "alarmFlags": "7"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"},
    {"type": "uint16", "flags": "4", "word8": "2", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"},
    {"type": "bool", "flags": "4", "word8": "3", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "4", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"},
    {"type": "uint16", "flags": "4", "word8": "5", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"},
    {"type": "uint16", "flags": "0", "word8": "6", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"}
  ],
  "users": {"settings": {"logoutScreen": "65535", "currentGroupTag": "5",
                         "loggedOutGroup": "77"}},
  "webVisualisations": [{"name": "Local", "group": "Local", "path": "/plant"}],
  "plc": {
    "areaNames": ["R", "M"],
    "addresses": [
      {"words": ["0", "255", "1", "3"], "area": "1"},
      {"words": ["0", "255", "1", "20"], "area": "0"},
      {"words": ["0", "255", "1", "21"], "area": "0"},
      {"words": ["0", "255", "1", "11"], "area": "1"},
      {"words": ["0", "255", "1", "22"], "area": "0"},
      {"words": ["0", "255", "1", "23"], "area": "0"},
      {"words": ["0", "255", "1", "24"], "area": "0"}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "9", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "43", "addresses": ["1"]},
      {"nameId": "12", "cycle": "1", "flags": "34", "addresses": ["2"]},
      {"nameId": "13", "cycle": "1", "flags": "43", "addresses": ["3"]},
      {"nameId": "14", "cycle": "1", "flags": "43", "addresses": ["4"]},
      {"nameId": "15", "cycle": "1", "flags": "33", "addresses": ["5"]},
      {"nameId": "16", "cycle": "1", "flags": "33", "addresses": ["6"]}
    ]
  }
})";

constexpr int AlarmCoil = 3;
constexpr int LevelRegister = 20;
constexpr int BatchRegister = 21;
constexpr int ValveCoil = 11;
constexpr int SpeedRegister = 22;
constexpr int GroupRegister = 23; // the current user's group
constexpr int LocalRegister = 24; // of Local, the one tag the daemon does not share
constexpr std::uint32_t LocalTag = 6;
constexpr int LoggedOutGroup = 77;
constexpr std::uint16_t StartScreen = 3;
constexpr std::uint16_t BatchScreen = 7;

// Where the start screen's controls lie (x, y, width, height).
struct Area
{
    int x, y, width, height;
};
constexpr Area ValveButton{170, 10, 140, 40}; // toggles coil 11
constexpr Area SpeedSlider{10, 60, 300, 40};  // register 22, 0 to 100, knob 20 wide
constexpr Area BatchButton{10, 110, 140, 30}; // to the screen that shows Batch
constexpr Area ConfirmAll{170, 110, 140, 30}; // special function 11, confirm all alarms

const char* const StartScreenJson = R"({
  "file": "screen",
  "head": {"rect": [0, 0, 320, 240], "name": "Start"},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffe8ecf0"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 1010, "number": 2, "rect": [10, 10, 150, 50],
     "body": [{"u32": 1}, {"u16": 65009}, {"u16": 0}, {"u8": 0}, {"zeros": 3},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffffff"}}]},
    {"type": 1001, "number": 3, "rect": [170, 10, 310, 50],
     "body": [{"u32": 3}, {"u8": 0}, {"u8": 0}, {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff20c040"}}]},
    {"type": 1016, "number": 4, "rect": [10, 60, 310, 100],
     "body": [{"slider": {"tag": 4, "orientation": 2, "knobLength": 20, "minimum": 0,
                          "maximum": 100}}]},
    {"type": 1000, "number": 5, "rect": [10, 110, 150, 140],
     "body": [{"u16": 7}, {"u8": 0}, {"zeros": 1},
              {"text": {"fontSize": 14, "textColour": "0xffffffff", "colour2": "0xff3060a0"}},
              {"text": {"fontSize": 14, "textColour": "0xffffffff", "colour2": "0xff20c040"}}]},
    {"type": 2000, "number": 6, "rect": [170, 110, 310, 140],
     "body": [{"u16": 11}, {"u8": 0}, {"u8": 1}, {"u32": 0}, {"u32": 0}, {"u8": 1}, {"u8": 0},
              {"zeros": 2},
              {"text": {"fontSize": 14, "textColour": "0xffffffff", "colour2": "0xff806020"}}]},
    {"type": 1009, "number": 7, "rect": [10, 150, 310, 230],
     "body": [{"u16": 0}, {"zeros": 2}, {"u8": 137}, {"u8": 0}, {"zeros": 2},
              {"u32": "0xffffffff"}, {"u32": "0xffffffff"},
              {"text": {"fontSize": 14, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"text": {"fontSize": 14, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"text": {"fontSize": 14, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"text": {"fontSize": 14, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"u16": 0}, {"u8": 0}, {"u8": 1}, {"u8": 1}, {"u8": 3}, {"u8": 255}, {"u8": 255},
              {"u8": 0}, {"u8": 1}, {"u8": 2}, {"zeros": 21}]}
  ]
})";

// Batch, and the value field of Local (register 24, keyboard 65009) and a button that sets its
// bit 3.
const char* const BatchScreenJson = R"({
  "file": "screen",
  "head": {"rect": [0, 0, 320, 240], "name": "Batch"},
  "items": [
    {"type": 1010, "number": 1, "rect": [10, 10, 150, 50],
     "body": [{"u32": 2}, {"u16": 65009}, {"u16": 0}, {"u8": 0}, {"zeros": 3},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffffff"}}]},
    {"type": 1010, "number": 2, "rect": [170, 200, 310, 235],
     "body": [{"u32": 6}, {"u16": 65009}, {"u16": 0}, {"u8": 0}, {"zeros": 3},
              {"text": {"fontSize": 16, "textColour": "0xff000000", "colour2": "0xffffffff"}}]},
    {"type": 1001, "number": 3, "rect": [170, 150, 310, 190],
     "body": [{"u32": 6}, {"u8": 2}, {"u8": 3}, {"zeros": 2},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}},
              {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff20c040"}}]}
  ]
})";
constexpr Area LocalField{170, 200, 140, 35};
constexpr Area LocalBitButton{170, 150, 140, 40}; // sets bit 3 of Local
// Key n of keyboard 65009 (the digits, ".", sign, backspace, OK and cancel in rows of four),
// which opens at the top left.
Area KeypadKey(int n)
{
    return {2 + (n % 4) * 42, 2 + (n / 4) * 32, 40, 30};
}
constexpr int OkKey = 13;

// A browser message: its type, then 16-bit fields.
std::string BrowserMessage(std::uint32_t type, std::initializer_list<int> fields)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((type >> (8 * i)) & 0xFF);
    }
    for (int value : fields) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    return bytes;
}
constexpr std::uint32_t PointerMove = 10;
constexpr std::uint32_t ButtonDown = 11;
constexpr std::uint32_t ButtonUp = 12;
constexpr std::uint32_t Repaint = 13;

bool IsDrawPacket(const WsFrame& frame)
{
    return frame.opcode == 2 && frame.payload.size() >= 8 && frame.payload[0] == 3 &&
           frame.payload[1] == 0 && frame.payload[2] == 0 && frame.payload[3] == 0;
}

// A text of a draw command as it travels: its length in 16 bits, then its bytes.
std::string DrawnText(const std::string& text)
{
    std::string bytes;
    bytes += static_cast<char>(text.size() & 0xFF);
    bytes += static_cast<char>(text.size() >> 8);
    return bytes + text;
}

// A browser of ours at the daemon's visualisation: it takes every draw packet the process sends.
class Browser
{
public:
    std::string Open(int port)
    {
        const std::string head =
            m_Socket.Open(static_cast<std::uint16_t>(port), true, "/plant", "control-protocol");
        if (head.rfind("HTTP/1.1 101", 0) == 0) {
            m_Socket.SendText("READY");
        }
        return head;
    }
    // Waits until a draw packet holds every text; false when the link ends or the time is up.
    bool WaitForDrawn(const std::vector<std::string>& texts,
                      std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return WaitForPacket(texts, {}, false, limit);
    }
    // Asks for the whole screen until one such packet holds every text of shown and none of
    // absent; false when the link ends or the time is up.
    bool WaitForScreen(const std::vector<std::string>& shown,
                       const std::vector<std::string>& absent,
                       std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return WaitForPacket(shown, absent, true, limit);
    }
    bool Click(const Area& area)
    {
        const int x = area.x + area.width / 2;
        const int y = area.y + area.height / 2;
        return Press(x, y) && Release(x, y);
    }
    bool Press(int x, int y)
    {
        return Move(x, y) && m_Socket.Send(2, true, BrowserMessage(ButtonDown, {x, y}));
    }
    bool Move(int x, int y) { return m_Socket.Send(2, true, BrowserMessage(PointerMove, {x, y})); }
    bool Release(int x, int y) { return m_Socket.Send(2, true, BrowserMessage(ButtonUp, {x, y})); }
    void Leave() { m_Socket.SendClose(1000); }
    bool Closed() const { return m_Closed; }
    // The texts of the last draw packet, for a failure's message.
    std::string Texts() const
    {
        std::string texts;
        for (std::size_t i = 0; i + 2 < m_Last.size(); ++i) {
            const std::size_t n =
                static_cast<unsigned char>(m_Last[i]) |
                static_cast<std::size_t>(static_cast<unsigned char>(m_Last[i + 1])) << 8;
            if (n == 0 || n > 64 || i + 2 + n > m_Last.size()) {
                continue;
            }
            const std::string text = m_Last.substr(i + 2, n);
            bool printable = true;
            for (char c : text) {
                printable = printable && c >= 0x20 && c < 0x7F;
            }
            if (printable) {
                texts += "[" + text + "]";
                i += 1 + n;
            }
        }
        return texts;
    }

private:
    // A request that cannot be sent shows that the connection has ended.
    bool AskForScreen()
    {
        m_Closed = !m_Socket.Send(2, true, BrowserMessage(Repaint, {0, 0, 320, 240}));
        return !m_Closed;
    }
    // wholeScreen: the whole screen is asked for before each wait, else only after 5 s in which
    // nothing was drawn.
    bool WaitForPacket(const std::vector<std::string>& shown,
                       const std::vector<std::string>& absent, bool wholeScreen,
                       std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (wholeScreen && !AskForScreen()) {
                return false;
            }
            const WsFrame frame = m_Socket.ReceiveData(std::chrono::seconds(wholeScreen ? 2 : 5));
            if (frame.opcode == 8) {
                m_Closed = true;
                return false;
            }
            if (frame.opcode == -1) {
                if (!wholeScreen && !AskForScreen()) {
                    return false;
                }
                continue;
            }
            if (!IsDrawPacket(frame)) {
                continue;
            }
            m_Last = frame.payload;
            bool matches = true;
            for (const std::string& text : shown) {
                matches = matches && frame.payload.find(DrawnText(text)) != std::string::npos;
            }
            for (const std::string& text : absent) {
                matches = matches && frame.payload.find(DrawnText(text)) == std::string::npos;
            }
            if (matches) {
                return true;
            }
        }
        return false;
    }

    WebSocketTestClient m_Socket;
    std::string m_Last;
    bool m_Closed = false;
};

class WebExchangeTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        m_Plc = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0"});
        ASSERT_TRUE(m_Plc->IsReady()) << "the libmodbus test server did not start";
        m_PlcPort = m_Plc->Port();
        m_WebPort = ClosedPort();
        ASSERT_NE(m_WebPort, 0);
        ASSERT_NO_FATAL_FAILURE(WriteProjectFrom(
            Description,
            {{"WebServerPort", static_cast<std::uint32_t>(m_WebPort)}, {"WebMaxClients", 2}},
            {{StartScreen, "start.mgf", 0, 0},
             {BatchScreen, "batch.mgf", 0, 0},
             {65009, "keypad.mgf", 0, 0}},
            {{10, "Alarm"},
             {11, "Level"},
             {12, "Batch"},
             {13, "Valve"},
             {14, "Speed"},
             {16, "Local"},
             {20, "Pump overload"}}));
        ASSERT_NO_FATAL_FAILURE(WriteScreenJson(StartScreenJson, "start.mgf"));
        ASSERT_NO_FATAL_FAILURE(WriteScreenJson(BatchScreenJson, "batch.mgf"));
        std::ifstream keypad(HALYARD_LAUNCHER_SOURCE "/controls/screens/keypad.json");
        const std::string keypadJson{std::istreambuf_iterator<char>(keypad),
                                     std::istreambuf_iterator<char>()};
        ASSERT_FALSE(keypadJson.empty());
        std::filesystem::create_directories(ScreenDir() + "en_US");
        ASSERT_NO_FATAL_FAILURE(WriteScreenJson(keypadJson.c_str(), "en_US/keypad.mgf"));
        WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", m_PlcPort);
    }

    void WriteScreenJson(const char* json, const std::string& name)
    {
        std::istringstream in(json);
        MgfTools::ScreenDescription screen;
        std::string error;
        ASSERT_TRUE(MgfTools::ParseScreenJson(in, screen, error)) << name << ": " << error;
        std::filesystem::create_directories(ScreenDir());
        ASSERT_TRUE(MgfTools::WriteScreenFile(screen, ScreenDir() + name, error)) << error;
    }

    // The headless web daemon, once its web server runs; level: of its log.
    std::unique_ptr<ProgramRun> StartDaemon(const std::string& level = "Info")
    {
        auto daemon = std::make_unique<ProgramRun>(
            HalyardProgram,
            std::vector<std::string>{"-webdaemon", "-nogui", "-h2hport", "0", "-project",
                                     ProjectDir(), "-debug", level, "-dbglogpath", DaemonLog()},
            Registry(), m_Dir.File("run"), m_Dir.File("daemon-output"));
        EXPECT_TRUE(daemon->Started());
        EXPECT_TRUE(WaitForStart(DaemonLog())) << daemon->Output() << ReadText(DaemonLog());
        EXPECT_TRUE(WaitFor(
            [&] { return ReadText(DaemonLog()).find("Starting server") != std::string::npos; },
            std::chrono::seconds(60)))
            << ReadText(DaemonLog());
        return daemon;
    }
    std::string DaemonLog() const { return m_Dir.File("daemon.log"); }

    // Every web-server process's log, which its daemon names after the process and writes in the
    // daemon's folder.
    std::string ProcessLogs() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Hws", 0) == 0) {
                all += ReadText(entry.path().string());
            }
        }
        return all;
    }
    std::string Diagnosis(ProgramRun& daemon, const Browser& browser) const
    {
        return "\ndrawn: " + browser.Texts() + "\ndaemon:\n" + daemon.Output() +
               ReadText(DaemonLog()) + "\nprocess:\n" + ProcessLogs();
    }

    // The web-server processes on this test's project, whoever their parent is now.
    std::vector<pid_t> ProcessesOfTheProject() const
    {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            // Read by the stream, which ends at a read error: a process that ends while it is
            // read fails the read, and a stream buffer's iterator would throw.
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            std::vector<std::string> arguments;
            for (std::string word; std::getline(in, word, '\0');) {
                arguments.push_back(word);
            }
            const auto has = [&](const std::string& text) {
                return std::find(arguments.begin(), arguments.end(), text) != arguments.end();
            };
            if (has("-web") && has(ProjectDir())) {
                found.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
            }
        }
        return found;
    }

    // The state characters of the daemon's alarm ring, oldest first.
    std::string RingStates() const
    {
        std::string states;
        for (const RingRecord& record : ReadAlarmRing(m_Dir.File("data"))) {
            states += record.state;
        }
        return states;
    }

    // The PLC goes, and the daemon has seen it go.
    void StopPlc()
    {
        m_Plc.reset();
        ASSERT_TRUE(Eventually([&] {
            return ReadText(DaemonLog()).find("Communication disturbed") != std::string::npos;
        })) << ReadText(DaemonLog());
    }
    // The PLC comes back on its port.
    void RestartPlc()
    {
        m_Plc = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--port", std::to_string(m_PlcPort)});
        ASSERT_TRUE(m_Plc->IsReady()) << "the libmodbus test server did not start again";
    }

    void EndDaemon(ProgramRun& daemon)
    {
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.Output() << ReadText(DaemonLog());
    }

    static bool Eventually(const std::function<bool()>& condition)
    {
        return WaitFor(condition, std::chrono::seconds(30));
    }

    std::unique_ptr<ServerProcess> m_Plc;
    int m_PlcPort = 0;
    int m_WebPort = 0;
};

} // namespace

// An alarm that the PLC raises and clears in the daemon while a browser looks comes to the process
// as pushes; a browser that comes later finds it in the copy its process fetches at its start. The
// confirmation made in one browser goes to the daemon, which keeps it in its history, and comes
// back to both processes by the push.
TEST_F(WebExchangeTest, AlarmsOfTheDaemonShowInTheProcessAndItsConfirmationReachesTheDaemon)
{
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.IsConnected());
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    const std::string head = browser.Open(m_WebPort);
    ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);

    ASSERT_TRUE(plc.WriteCoil(AlarmCoil, true));
    EXPECT_TRUE(Eventually([&] { return RingStates() == "1"; })) << RingStates();
    EXPECT_TRUE(browser.WaitForDrawn({"Pump overload", "1"})) << Diagnosis(*daemon, browser);
    ASSERT_TRUE(plc.WriteCoil(AlarmCoil, false));
    EXPECT_TRUE(Eventually([&] { return RingStates() == "10"; })) << RingStates();
    EXPECT_TRUE(browser.WaitForDrawn({"Pump overload", "0"})) << Diagnosis(*daemon, browser);

    // A browser that comes now finds the alarm in the copy its process fetched at its start.
    Browser later;
    ASSERT_EQ(later.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    EXPECT_TRUE(later.WaitForDrawn({"Pump overload", "0"})) << Diagnosis(*daemon, later);

    // Confirmed in the first browser: the daemon's history holds the confirmation, and both
    // processes take the alarm, gone and confirmed, off their lists once it is pushed back.
    ASSERT_TRUE(browser.Click(ConfirmAll));
    EXPECT_TRUE(Eventually([&] { return RingStates() == "10X"; })) << RingStates();
    EXPECT_TRUE(browser.WaitForScreen({"0"}, {"Pump overload"})) << Diagnosis(*daemon, browser);
    EXPECT_TRUE(later.WaitForScreen({"0"}, {"Pump overload"})) << Diagnosis(*daemon, later);
    later.Leave();
    browser.Leave();
    EndDaemon(*daemon);
}

// The screen that shows Batch, a register the daemon reads only when asked, brings the value the
// PLC holds now: the process's read goes through its emulated communication to the daemon's.
// The slider's write goes the other way to the PLC's register.
TEST_F(WebExchangeTest, TheProcessReadsAndWritesThePlcThroughTheDaemon)
{
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.IsConnected());
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);

    ASSERT_TRUE(plc.Write(BatchRegister, 4321));
    ASSERT_TRUE(browser.Click(BatchButton));
    EXPECT_TRUE(browser.WaitForDrawn({"4321"})) << Diagnosis(*daemon, browser);
    browser.Leave();

    // A second browser drags the slider to its end; the release writes 100.
    Browser second;
    ASSERT_EQ(second.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(second.WaitForDrawn({"0"})) << Diagnosis(*daemon, second);
    const int middle = SpeedSlider.y + SpeedSlider.height / 2;
    ASSERT_TRUE(second.Press(SpeedSlider.x + 10, middle));
    ASSERT_TRUE(second.Move(SpeedSlider.x + SpeedSlider.width / 2, middle));
    ASSERT_TRUE(second.Move(SpeedSlider.x + SpeedSlider.width + 20, middle));
    ASSERT_TRUE(second.Release(SpeedSlider.x + SpeedSlider.width + 20, middle));
    EXPECT_TRUE(Eventually([&] { return plc.Read(SpeedRegister) == 100; }))
        << plc.Read(SpeedRegister) << Diagnosis(*daemon, second);
    second.Leave();
    EndDaemon(*daemon);
}

// A web-server process that ends with its browser logs its user out: it writes the logged-out
// group to the PLC at once, by a priority write of its emulated communication that the daemon
// runs on its own.
TEST_F(WebExchangeTest, AProcessThatEndsWritesTheLoggedOutGroupThroughTheDaemon)
{
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.IsConnected());
    std::unique_ptr<ProgramRun> daemon = StartDaemon("Debug");
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);
    ASSERT_EQ(ProcessesOfTheProject().size(), 1u);
    ASSERT_TRUE(plc.Write(GroupRegister, 5));
    const std::string written =
        "Communication emulation: priority write of 1 tags on communication 0";
    ASSERT_EQ(ReadText(DaemonLog()).find(written), std::string::npos) << ReadText(DaemonLog());

    browser.Leave();
    EXPECT_TRUE(WaitFor([&] { return ProcessesOfTheProject().empty(); }, std::chrono::seconds(60)))
        << ProcessLogs();
    EXPECT_TRUE(Eventually([&] { return plc.Read(GroupRegister) == LoggedOutGroup; }))
        << plc.Read(GroupRegister) << Diagnosis(*daemon, browser);
    EXPECT_TRUE(Eventually([&] {
        return ReadText(DaemonLog()).find(written + " done") != std::string::npos;
    })) << ReadText(DaemonLog());
    EndDaemon(*daemon);
}

// With the PLC down, that write fails in the daemon and the process still ends; the daemon serves
// the next browser once the PLC is back.
TEST_F(WebExchangeTest, AProcessThatEndsWhileThePlcIsDownEndsAllTheSame)
{
    std::unique_ptr<ProgramRun> daemon = StartDaemon("Debug");
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);
    ASSERT_EQ(ProcessesOfTheProject().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(StopPlc());

    browser.Leave();
    EXPECT_TRUE(WaitFor([&] { return ProcessesOfTheProject().empty(); }, std::chrono::seconds(90)))
        << ProcessLogs();
    EXPECT_TRUE(Eventually([&] {
        return ReadText(DaemonLog())
                   .find("Communication emulation: priority write of 1 tags on "
                         "communication 0 failed") != std::string::npos;
    })) << ReadText(DaemonLog());

    ASSERT_NO_FATAL_FAILURE(RestartPlc());
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.Write(LevelRegister, 4455));
    Browser second;
    ASSERT_EQ(second.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    EXPECT_TRUE(second.WaitForDrawn({"4455"}, std::chrono::seconds(90)))
        << Diagnosis(*daemon, second);
    second.Leave();
    EndDaemon(*daemon);
}

// A shared tag that the PLC changes in the daemon is published to the process, which never reads
// it; the browser's toggle in the process goes through the daemon to the PLC's coil.
TEST_F(WebExchangeTest, SharedTagsGoBothWaysBetweenTheDaemonAndTheProcess)
{
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_TRUE(plc.Write(LevelRegister, 17));
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"17"})) << Diagnosis(*daemon, browser);

    ASSERT_TRUE(plc.Write(LevelRegister, 2345));
    EXPECT_TRUE(browser.WaitForDrawn({"2345"})) << Diagnosis(*daemon, browser);

    ASSERT_TRUE(browser.Click(ValveButton));
    EXPECT_TRUE(Eventually([&] { return plc.ReadCoil(ValveCoil) == 1; }))
        << Diagnosis(*daemon, browser);
    browser.Leave();
    EndDaemon(*daemon);
}

// The PLC goes while a browser looks and comes back on the same port: the daemon connects again
// and what the new PLC holds reaches the browser; the process went on all the time.
TEST_F(WebExchangeTest, APlcThatGoesAndComesBackReachesTheBrowserAgain)
{
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    {
        ServerClient plc(m_PlcPort);
        ASSERT_TRUE(plc.Write(LevelRegister, 11));
        ASSERT_TRUE(browser.WaitForDrawn({"11"})) << Diagnosis(*daemon, browser);
    }
    ASSERT_NO_FATAL_FAILURE(StopPlc());

    ASSERT_NO_FATAL_FAILURE(RestartPlc());
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.Write(LevelRegister, 5678));
    EXPECT_TRUE(browser.WaitForDrawn({"5678"}, std::chrono::seconds(90)))
        << Diagnosis(*daemon, browser);
    ASSERT_TRUE(browser.Click(ValveButton));
    EXPECT_TRUE(Eventually([&] { return plc.ReadCoil(ValveCoil) == 1; }))
        << Diagnosis(*daemon, browser);
    EXPECT_EQ(ChildrenOf(daemon->Pid()), 1u) << "the browser's process ended";
    browser.Leave();
    EndDaemon(*daemon);
}

// A browser that comes while the daemon's PLC is down gets its screens, and the values once the
// PLC is there.
TEST_F(WebExchangeTest, ABrowserThatComesWhileThePlcIsDownGetsItsScreens)
{
    m_Plc.reset();
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);
    // The screen that reads Batch when shown comes although nothing answers the read.
    ASSERT_TRUE(browser.Click(BatchButton));
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);

    ASSERT_NO_FATAL_FAILURE(RestartPlc());
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.Write(LevelRegister, 777));
    ASSERT_TRUE(plc.Write(BatchRegister, 888));
    // Level comes by publishing; Batch with the read of the screen shown again.
    browser.Leave();
    Browser second;
    ASSERT_EQ(second.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    EXPECT_TRUE(WaitFor(
        [&] { return second.WaitForDrawn({"777"}, std::chrono::seconds(5)) || second.Closed(); },
        std::chrono::seconds(90)))
        << Diagnosis(*daemon, second);
    ASSERT_TRUE(second.Click(BatchButton));
    EXPECT_TRUE(second.WaitForDrawn({"888"})) << Diagnosis(*daemon, second);
    second.Leave();
    EndDaemon(*daemon);
}

// A write into the one tag the daemon does not share: its name, the value in the PLC, what the
// field would show, and how the browser writes it.
struct NotSharedWrite
{
    const char* name;
    int local;
    const char* written;
    void (*write)(Browser& browser);
};

void TypeFiftyFive(Browser& browser)
{
    ASSERT_TRUE(browser.Click(LocalField));
    // The keypad shows no text of its own to wait for: each key a while after the one before.
    for (int key : {5, 5, OkKey}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Area area = KeypadKey(key);
        ASSERT_TRUE(browser.Press(area.x + area.width / 2, area.y + area.height / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(browser.Release(area.x + area.width / 2, area.y + area.height / 2));
    }
}

void SetBitThree(Browser& browser)
{
    ASSERT_TRUE(browser.Click(LocalBitButton));
}

class NotSharedWriteTest : public WebExchangeTest,
                           public ::testing::WithParamInterface<NotSharedWrite>
{
};

// A keyboard entry and a button that sets a bit: each is refused before the process's copy
// changes, so the field goes on showing its value and never the written one; the operator reads
// why in the browser, the process logs it, and the PLC keeps its value.
TEST_P(NotSharedWriteTest, IsRefusedAndTold)
{
    const NotSharedWrite& c = GetParam();
    ServerClient plc(m_PlcPort);
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_TRUE(plc.Write(LocalRegister, c.local));
    ASSERT_TRUE(plc.Write(BatchRegister, 4321)); // tells the batch screen
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);
    ASSERT_TRUE(browser.Click(BatchButton));
    ASSERT_TRUE(browser.WaitForDrawn({"4321"})) << Diagnosis(*daemon, browser);
    ASSERT_NO_FATAL_FAILURE(c.write(browser));
    const std::string text =
        "tags: tag " + std::to_string(LocalTag) + " is not shared with the web daemon";
    EXPECT_TRUE(browser.WaitForScreen({text}, {c.written})) << Diagnosis(*daemon, browser);
    EXPECT_EQ(plc.Read(LocalRegister), c.local);
    EXPECT_TRUE(Eventually([&] {
        return ProcessLogs().find("Warning[tag]: " + text) != std::string::npos;
    })) << ProcessLogs();
    // The daemon's window shows it too (without a display its system messages go to its log).
    EXPECT_TRUE(Eventually([&] {
        return ReadText(DaemonLog()).find("Error[SysMsg]: " + text) != std::string::npos;
    })) << ReadText(DaemonLog());
    browser.Leave();
    EndDaemon(*daemon);
    const std::string log = ReadText(DaemonLog());
    EXPECT_EQ(Occurrences(log, "[SysMsg]: " + text), 1u) << log;
    EXPECT_EQ(Occurrences(log, "Warning[tag]: " + text), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(Ways, NotSharedWriteTest,
                         ::testing::Values(NotSharedWrite{"Entry", 11, "55", TypeFiftyFive},
                                           NotSharedWrite{"Button", 0, "8", SetBitThree}),
                         [](const ::testing::TestParamInfo<NotSharedWrite>& info) {
                             return std::string(info.param.name);
                         });

// A daemon killed while a browser looks takes the browser's process with it: the process ends
// when its link goes, and the browser's connection ends.
TEST_F(WebExchangeTest, ADaemonThatIsKilledTakesItsWebServerProcessWithIt)
{
    std::unique_ptr<ProgramRun> daemon = StartDaemon();
    Browser browser;
    ASSERT_EQ(browser.Open(m_WebPort).rfind("HTTP/1.1 101", 0), 0u) << daemon->Output();
    ASSERT_TRUE(browser.WaitForDrawn({"0"})) << Diagnosis(*daemon, browser);
    const std::vector<pid_t> processes = ProcessesOfTheProject();
    ASSERT_EQ(processes.size(), 1u);

    daemon->Signal(SIGKILL);
    EXPECT_EQ(daemon->Wait(), 128 + SIGKILL);
    const bool ended =
        WaitFor([&] { return ProcessesOfTheProject().empty(); }, std::chrono::seconds(60));
    EXPECT_TRUE(ended) << "the web-server process outlived its daemon" << ProcessLogs();
    if (!ended) {
        for (pid_t pid : processes) {
            kill(pid, SIGKILL);
        }
    }
    EXPECT_FALSE(browser.WaitForDrawn({"a text never drawn"}, std::chrono::seconds(30)));
    EXPECT_TRUE(browser.Closed()) << "the browser's connection stayed open";
}

} // namespace Halyard::Test
