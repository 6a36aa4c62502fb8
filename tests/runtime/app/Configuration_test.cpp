/*
 * Checks how Configuration combines the settings of Halyard.ini with a saved application state,
 * which lives in a file or, through AppStateWeb, at the daemon. ConfigurationTest lays out project
 * and data folders in a temporary directory, and its Load helper returns the console output, so a
 * test can check both the values and what was reported. Tests set the runtime and header fields
 * and write the ini text before calling Load, since that is when they take effect. WebStateTest
 * reuses this fixture but gives Configuration a state that talks to FakeDaemonClient, which
 * records the messages sent and controls the replies and, if asked, the clock.
 */
#include "FakeProjectHeader.h"

#include <app/AppStateWeb.h>
#include <app/Configuration.h>
#include <app/DaemonClientAbs.h>

#include "support/FakeRuntime.h"
#include "support/ManualClock.h"
#include "support/ScopedTmpDir.h"
#include "support/TempDir.h"

#include <logger/OutputPolicy.h>

#include <gtest/gtest.h>

#include <services/MessageBox.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Halyard::Test::FakeProjectHeader;

// Reads in binary so that the "\r\n" line ends reach the comparisons unchanged. A file that does
// not exist gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ConfigurationTest : public testing::Test
{
protected:
    ConfigurationTest()
    {
        m_Runtime.projectDirectory = m_Dir.Path().string() + "/project/";
        m_Runtime.dataDirectory = m_Dir.Path().string() + "/data/";
        fs::create_directories(m_Runtime.projectDirectory + "appl");
        fs::create_directories(m_Runtime.dataDirectory);
        // Load can only capture message boxes that go to standard output. The fixture does not
        // switch this mode back.
        SystemMessage::SetConsoleMode(true);
    }

    void WriteIni(const std::string& text) const
    {
        // Opening the stream truncates the file, so each call replaces the settings of the call
        // before.
        std::ofstream(m_Runtime.projectDirectory + "appl/Halyard.ini", std::ios::binary) << text;
    }

    // Loads and returns what the message boxes wrote to the console.
    std::string Load(Configuration& configuration, bool expected = true)
    {
        // The reset flag is dropped here; tests that care about it call Configuration::Load
        // themselves.
        bool reset = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(configuration.Load("proj", m_Header, reset), expected);
        return testing::internal::GetCapturedStdout();
    }

    // Read from disk at each call, so it shows what has been saved and not what Configuration
    // still holds in memory.
    std::string AppStateText() const { return ReadAll(m_Runtime.dataDirectory + "AppState"); }

    // Declared first and so destroyed last: the folder outlives the other members.
    Halyard::Test::TempDir m_Dir;
    Halyard::Test::FakeRuntime m_Runtime;
    FakeProjectHeader m_Header;
};

TEST_F(ConfigurationTest, HalyardIniOverridesDefaults)
{
    WriteIni("[Scheduler]\nQuantumVisualization=50\n[Performance]\nMinimumFreeMemory=4\n"
             "CreateGraphBufferOnDemand=0 1 1\n");
    Configuration configuration(m_Runtime);
    EXPECT_EQ(configuration.GetMinimumFreeMemory(), 3145728u) << "before loading";
    EXPECT_EQ(Load(configuration), "");
    EXPECT_EQ(configuration.GetQuantumVisualization(), 50u);
    // The ini value counts units of 1048576 bytes: 4 * 1048576 = 4194304. The default of 3145728
    // is 3 such units.
    EXPECT_EQ(configuration.GetMinimumFreeMemory(), 4194304u);
    EXPECT_EQ(configuration.GetSchedulerStrategy(), 2u);
    EXPECT_EQ(configuration.GetQuantumCommunication(), 5u);
    EXPECT_EQ(configuration.GetQuantumSuspend(), 5u);
    EXPECT_EQ(configuration.GetScreenCacheMaxCount(), -1);
    EXPECT_EQ(configuration.GetOverlapCheck(), 1u);
    EXPECT_EQ(configuration.GetRpcResponseTimeout(), 1000u);
    EXPECT_EQ(configuration.GetHWSMemoryThreshold(), 20u);
    EXPECT_EQ(configuration.GetWebcamTimeout(), 10u);
    EXPECT_FALSE(configuration.GetTurnCommOffOnConnectFail());
    EXPECT_FALSE(configuration.GetPrefetchingAfterDataSync());
    EXPECT_FALSE(configuration.GetUseC8StringHandling());
    EXPECT_FALSE(configuration.GetStreamButtonSecureWin32Touch());
    // The list "0 1 1" is indexed from 0, so entry 2 is on. Entry 3 lies past its end and reads as
    // off.
    EXPECT_FALSE(configuration.GetCreateGraphBufferOnDemand(0));
    EXPECT_TRUE(configuration.GetCreateGraphBufferOnDemand(2));
    EXPECT_FALSE(configuration.GetCreateGraphBufferOnDemand(3));
    EXPECT_EQ(configuration.GetScriptMaxInstructions(), 10'000'000u);
    EXPECT_EQ(configuration.GetScriptMaxRunTimeMs(), 60'000u);
}

TEST_F(ConfigurationTest, ScriptLimitsComeFromHalyardIni)
{
    struct Case
    {
        const char* text;
        std::uint32_t instructions;
        std::uint32_t ms;
    };
    // Zero, a word and a negative number all keep the defaults. They do so silently: Load still
    // succeeds and no message box appears.
    const Case cases[] = {
        {"[Scripts]\nMaxInstructions=5000\nMaxRunTimeMs=250\n", 5000, 250},
        {"[Scripts]\nMaxInstructions=0\nMaxRunTimeMs=0\n", 10'000'000, 60'000},
        {"[Scripts]\nMaxInstructions=lots\nMaxRunTimeMs=-5\n", 10'000'000, 60'000},
    };
    for (const Case& c : cases) {
        WriteIni(c.text);
        // A new object for each case, so that no value of the previous case can make this one
        // pass.
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << c.text;
        EXPECT_EQ(configuration.GetScriptMaxInstructions(), c.instructions) << c.text;
        EXPECT_EQ(configuration.GetScriptMaxRunTimeMs(), c.ms) << c.text;
    }
}

TEST_F(ConfigurationTest, TheLinkMessageLimitComesFromHalyardIni)
{
    struct Case
    {
        const char* text;
        std::uint32_t bytes;
    };
    // A limit of 0 does not mean unlimited; it gives the default of 16777216 bytes, as a missing
    // or unreadable value does.
    const Case cases[] = {
        {"", 16777216},
        {"[H2H]\nMaxMessageSize=1024\n", 1024},
        {"[H2H]\nMaxMessageSize=0\n", 16777216},
        {"[H2H]\nMaxMessageSize=huge\n", 16777216},
    };
    for (const Case& c : cases) {
        WriteIni(c.text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << c.text;
        EXPECT_EQ(configuration.GetH2HMaxMessageSize(), c.bytes) << c.text;
    }
}

// The web-server process's two waits on the daemon; a wait of 0 would fail an emulated operation
// before the daemon could answer, so it keeps the default there.
TEST_F(ConfigurationTest, TheWebServerProcesssWaitsComeFromHalyardIni)
{
    using Getter = uint32_t (Configuration::*)() const;
    // The getter is part of the case, so one table covers both timeouts.
    struct Case
    {
        const char* text;
        Getter get;
        std::uint32_t ms;
    };
    const Getter assign = &Configuration::GetAssignResultTimeout;
    const Getter emulation = &Configuration::GetCommEmulationTimeout;
    const Case cases[] = {
        {"", assign, 30000},
        {"[H2H]\nAssignResultTimeout=250\n", assign, 250},
        {"[H2H]\nAssignResultTimeout=soon\n", assign, 30000},
        {"", emulation, 30000},
        {"[H2H]\nCommEmulationTimeout=250\n", emulation, 250},
        {"[H2H]\nCommEmulationTimeout=0\n", emulation, 30000},
        {"[H2H]\nCommEmulationTimeout=soon\n", emulation, 30000},
    };
    for (const Case& c : cases) {
        WriteIni(c.text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << c.text;
        // The parentheses around the member access are required, because a call binds tighter than
        // the .* operator.
        EXPECT_EQ((configuration.*c.get)(), c.ms) << c.text;
    }
}

// A redirect port outside 1 to 65535 (or not a number) keeps 80.
TEST_F(ConfigurationTest, TheWebRedirectPortComesFromHalyardIni)
{
    // Cut to sixteen bits, 70000 would become 4464 and look like a valid port, so the range has to
    // be checked before the value is narrowed.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"", 80},
        {"[Web]\nRedirectPort=8080\n", 8080},
        {"[Web]\nRedirectPort=0\n", 80},
        {"[Web]\nRedirectPort=70000\n", 80},
        {"[Web]\nRedirectPort=http\n", 80},
    };
    for (const auto& [text, port] : cases) {
        WriteIni(text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << text;
        EXPECT_EQ(configuration.GetWebRedirectPort(), port) << text;
    }
}

// The project has no place for the pointer's times; Halyard.ini sets them, and a time of zero or
// one that is not a number keeps the default, so that clicks still work.
TEST_F(ConfigurationTest, ThePointersTimesComeFromHalyardIni)
{
    // The two times are judged separately: in the last case one key is absent and the other is not
    // a number, and each falls back to its own 500.
    const struct
    {
        const char* text;
        std::uint32_t doubleClick;
        std::uint32_t longPress;
    } cases[] = {
        {"", 500, 500},
        {"[Input]\nDoubleClickTimeMs=300\nLongPressTimeMs=800\n", 300, 800},
        {"[Input]\nDoubleClickTimeMs=0\nLongPressTimeMs=-5\n", 500, 500},
        {"[Input]\nLongPressTimeMs=long\n", 500, 500},
    };
    for (const auto& c : cases) {
        WriteIni(c.text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << c.text;
        EXPECT_EQ(configuration.GetDoubleClickTimeMs(), c.doubleClick) << c.text;
        EXPECT_EQ(configuration.GetLongPressTimeMs(), c.longPress) << c.text;
    }
}

// The time a tcp:// log output may take at the end to send what it still holds.
TEST_F(ConfigurationTest, TheLogDrainTimeoutComesFromHalyardIni)
{
    const struct
    {
        const char* text;
        std::chrono::milliseconds drain;
    } cases[] = {
        {"[General]\nLogDrainTimeout=3\n", std::chrono::seconds(3)},
        {"[Scripts]\nMaxInstructions=5000\n", std::chrono::seconds(10)},
    };
    for (const auto& c : cases) {
        WriteIni(c.text);
        // The timeout belongs to the logger and outlives each Configuration. Starting from 1 ms,
        // which neither case expects, proves that Load sets it even when the ini has no such key:
        // the second case must arrive at 10 seconds.
        kc::Logger::OutputPolicy::Dynamic::SetNetworkDrainTimeout(std::chrono::milliseconds(1));
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "") << c.text;
        EXPECT_EQ(kc::Logger::OutputPolicy::Dynamic::GetNetworkDrainTimeout(), c.drain) << c.text;
    }
    // Puts back the 10 seconds for the tests that run later in this process.
    kc::Logger::OutputPolicy::Dynamic::SetNetworkDrainTimeout(std::chrono::seconds(10));
}

TEST_F(ConfigurationTest, UnknownNamesInHalyardIniFailTheLoad)
{
    struct Case
    {
        const char* text;
        const char* box;
    };
    // Names are compared with their case: "general" is unknown although "General" exists. An
    // unknown name makes Load return false, unlike a bad value, which only falls back to its
    // default.
    const Case cases[] = {
        {"[Scheduler]\nStrategy=1\n[Display]\nWidth=3\n",
         "Error: Error in Halyard.ini: Category 'Display' is unknown!\n"},
        {"[General]\nFoo=1\n", "Error: Error in Halyard.ini: Property 'Foo' is unknown!\n"},
        {"[general]\nWebcamTimeout=1\n",
         "Error: Error in Halyard.ini: Category 'general' is unknown!\n"},
    };
    for (const Case& c : cases) {
        WriteIni(c.text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration, false), c.box);
        EXPECT_EQ(AppStateText().find("[Project]"), 0u) << "the state is loaded all the same";
    }
    Configuration configuration(m_Runtime);
    // Written after the object was constructed, which works because Load reads the ini, not the
    // constructor.
    WriteIni("[Scheduler]\nStrategy=1\n[Display]\nWidth=3\n");
    Load(configuration, false);
    EXPECT_EQ(configuration.GetSchedulerStrategy(), 1u) << "keys read before the unknown one stay";
}

TEST_F(ConfigurationTest, AnInvalidOrMissingHalyardIniGivesTheDefaults)
{
    // One text lacks the equals sign and the other is binary. The explicit length is needed
    // because a string made from the literal alone would end at its leading null byte.
    for (const std::string& text :
         {std::string("[Scheduler]\nStrategy 3\n"), std::string("\0\x01\x02\xFF", 4)}) {
        WriteIni(text);
        Configuration configuration(m_Runtime);
        EXPECT_EQ(Load(configuration), "");
        EXPECT_EQ(configuration.GetSchedulerStrategy(), 2u);
        // Loading must leave an unreadable ini as it found it.
        EXPECT_EQ(ReadAll(m_Runtime.projectDirectory + "appl/Halyard.ini"), text);
    }
    fs::remove(m_Runtime.projectDirectory + "appl/Halyard.ini");
    Configuration configuration(m_Runtime);
    EXPECT_EQ(Load(configuration), "");
    EXPECT_EQ(configuration.GetQuantumVisualization(), 100u);
}

TEST_F(ConfigurationTest, HalyardIniIsFoundWhateverItsCase)
{
    // The folder is new for each test, so this is the only spelling of the file there.
    std::ofstream(m_Runtime.projectDirectory + "appl/HALYARD.INI") << "[Scheduler]\nStrategy=7\n";
    Configuration configuration(m_Runtime);
    Load(configuration);
    EXPECT_EQ(configuration.GetSchedulerStrategy(), 7u);
}

TEST_F(ConfigurationTest, PathsUseForwardSlashes)
{
    // No Load is needed, as the path is made from the project directory alone. The trailing
    // backslash becomes the slash before "appl".
    m_Runtime.projectDirectory = "C:\\panel\\proj\\";
    Configuration configuration(m_Runtime);
    EXPECT_EQ(configuration.GetCommIniPath(), "C:/panel/proj/appl/Comm.ini");
}

// XDG_STATE_HOME, below which the simulation keeps its data, for the length of a test.
class ScopedStateHome
{
public:
    explicit ScopedStateHome(const std::string& path)
    {
        // The value is copied before setenv runs, because the pointer from getenv may become
        // invalid once the variable is changed.
        if (const char* previous = std::getenv("XDG_STATE_HOME")) {
            m_Previous = previous;
        }
        setenv("XDG_STATE_HOME", path.c_str(), 1);
    }
    ~ScopedStateHome()
    {
        // An empty optional means that the variable was not set at all, which is different from
        // being set to an empty text, so it is removed again.
        if (m_Previous) {
            setenv("XDG_STATE_HOME", m_Previous->c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
    }
    // A copy would restore the variable a second time, possibly in the middle of a later test.
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

private:
    std::optional<std::string> m_Previous;
};

TEST_F(ConfigurationTest, SimulationKeepsTheStateBesideTheProjectName)
{
    {
        ScopedStateHome tmp(m_Dir.Path().string());
        m_Runtime.simulation = true;
        // The project name goes directly before the file name, so "P" gives "PAppState" and
        // projects with different names can share the folder.
        m_Runtime.projectName = "P";
        Configuration configuration(m_Runtime);
        EXPECT_EQ(configuration.GetSimulationDataPath(),
                  m_Dir.Path().string() + "/halyard/Halyard_SIMULATOR_DATA/");
        fs::create_directories(configuration.GetSimulationDataPath());
        Load(configuration);
    }
    EXPECT_TRUE(fs::exists(m_Dir.Path() / "halyard" / "Halyard_SIMULATOR_DATA" / "PAppState"));
}

TEST_F(ConfigurationTest, ASimulatedProjectsNameCannotLeaveTheSimulationFolder)
{
    // The state home lies one level below the temporary directory, so that a file landing above it
    // would still be inside the test's own folder and be seen.
    fs::create_directories(m_Dir.File("tmp"));
    {
        ScopedStateHome tmp(m_Dir.File("tmp"));
        m_Runtime.simulation = true;
        for (const char* name : {"../../escaped", "..\\..\\escaped", "C:\\..\\..\\escaped"}) {
            SCOPED_TRACE(name);
            m_Runtime.projectName = name;
            Configuration configuration(m_Runtime);
            fs::create_directories(configuration.GetSimulationDataPath());
            Load(configuration);
        }
    }
    // Two steps up from tmp/halyard/Halyard_SIMULATOR_DATA lead to tmp, where "../../escaped"
    // would put escapedAppState. The levels above and below that are checked as well.
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "escapedAppState"));
    EXPECT_FALSE(fs::exists(m_Dir.File("tmp") + "/escapedAppState"));
    EXPECT_FALSE(fs::exists(m_Dir.File("tmp") + "/halyard/escapedAppState"));
    // Such a name is left out entirely, and the state is kept under the bare file name.
    EXPECT_TRUE(fs::exists(m_Dir.File("tmp") + "/halyard/Halyard_SIMULATOR_DATA/AppState"));
}

TEST_F(ConfigurationTest, ARefusedSimulationFolderKeepsNoStateAndNothingInTheWorkingDirectory)
{
    const fs::path state = m_Dir.Path() / "state";
    const fs::path elsewhere = m_Dir.Path() / "elsewhere";
    const fs::path cwd = m_Dir.Path() / "cwd";
    fs::create_directories(state);
    fs::create_directories(elsewhere);
    fs::create_directories(cwd);
    // The "halyard" folder is a link to another place. The path is then refused and comes back
    // empty, and nothing may be written through the link.
    fs::create_directory_symlink(elsewhere, state / "halyard");
    const fs::path before = fs::current_path();
    // With an empty folder path, a bare file name would be resolved against the working directory.
    // Moving into an empty folder makes such a file visible.
    fs::current_path(cwd);
    {
        ScopedStateHome home(state.string());
        m_Runtime.simulation = true;
        m_Runtime.projectName = "P";
        Configuration configuration(m_Runtime);
        EXPECT_EQ(configuration.GetSimulationDataPath(), "");
        Load(configuration);
        // Changing a value and asking for a save must also stay without effect on disk.
        configuration.SetAudioVolume(3);
        configuration.SaveIfChanged();
    }
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder is removed. The configuration has been destroyed by now, so the checks below cover
    // its destructor too.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ConfigurationTest, SettersCompareWithTheGettersDefault)
{
    Configuration configuration(m_Runtime);
    Load(configuration);
    // Load has already written the state file, so this text is the baseline for seeing whether a
    // setter writes.
    const std::string fresh = AppStateText();
    // A setter compares with what its getter returns, defaults included. Volume 100 is the
    // default, so nothing is written, while 0 further down is a change and reaches the file at
    // once.
    configuration.SetAudioVolume(100);
    configuration.SetUserLoggerActive(true);
    configuration.SetSummerTime(false);
    EXPECT_EQ(AppStateText(), fresh) << "the values the getters give already";
    configuration.SetAudioVolume(0);
    EXPECT_EQ(configuration.GetAudioVolume(), 0u);
    EXPECT_NE(AppStateText().find("AudioVolume=0\r\n"), std::string::npos);
    configuration.SetUserLoggerActive(false);
    EXPECT_FALSE(configuration.GetUserLoggerActive());
    configuration.Set12HourClock(true);
    configuration.SetCommunicationOff(5);
    EXPECT_TRUE(configuration.Get12HourClock());
    EXPECT_EQ(configuration.GetCommunicationOff(), 5u);
    const std::string before = AppStateText();
    configuration.SetWindowFrameVisible(true);
    EXPECT_NE(AppStateText(), before) << "written without comparing";
    EXPECT_TRUE(configuration.GetWindowFrameVisible());
}

TEST_F(ConfigurationTest, ListsPositionsAndConversions)
{
    // The header gives the number of conversions, and with it the length of the list, so it has to
    // be set before Load.
    m_Header.conversions = 2;
    Configuration configuration(m_Runtime);
    Load(configuration);
    // Setting entry 1 leaves entry 0 at its default of -1. The list is written with a space after
    // each entry, including the last.
    configuration.SetGraphsActiveCharts(1, 4);
    EXPECT_EQ(configuration.GetGraphActiveChart(0), -1);
    EXPECT_EQ(configuration.GetGraphActiveChart(1), 4);
    EXPECT_NE(AppStateText().find("GraphsActiveCharts=-1 4 \r\n"), std::string::npos);
    configuration.SetGraphsRunning(0, true);
    configuration.SetRecipes(1, 12);
    configuration.SetGraphsArchiveNo(1, 3);
    EXPECT_TRUE(configuration.GetGraphRunning(0));
    EXPECT_EQ(configuration.GetRecipe(1), 12);
    EXPECT_EQ(configuration.GetGraphArchiveNo(1), 3);

    // Conversions change only in memory until SaveIfChanged. Index 0xFFFF is outside the two
    // entries, so that call is ignored and reading it gives 0.
    configuration.SetCurrentConversion(1, 8);
    configuration.SetCurrentConversion(0xFFFF, 8);
    EXPECT_EQ(configuration.GetCurrentConversion(1), 8) << "read from the list in memory";
    EXPECT_EQ(configuration.GetCurrentConversion(0xFFFF), 0);
    EXPECT_TRUE(configuration.SaveIfChanged());
    EXPECT_NE(AppStateText().find("CurrentConversions=0 8 \r\n"), std::string::npos);
    // The save above left nothing pending, so a second one reports false.
    EXPECT_FALSE(configuration.SaveIfChanged());

    configuration.SetKeyboardPos(2, 100, 200);
    uint16_t x = 0;
    uint16_t y = 0;
    EXPECT_TRUE(configuration.GetKeyboardPos(2, x, y));
    EXPECT_EQ(AppStateText().find("KeyboardPos2"), std::string::npos) << "written at the next save";
    // A change made while saving is held stays in memory, and resuming does not write it. The next
    // SaveIfChanged writes it together with the keyboard position.
    configuration.HoldSaving();
    configuration.SetLanguage(3);
    configuration.ResumeSaving();
    EXPECT_EQ(AppStateText().find("Language=3"), std::string::npos);
    EXPECT_TRUE(configuration.SaveIfChanged());
    EXPECT_NE(AppStateText().find("KeyboardPos2=100 200\r\n"), std::string::npos);
    EXPECT_NE(AppStateText().find("Language=3\r\n"), std::string::npos);
}

// The mark of the newest archived sample of each graph block is kept across starts: the list
// grows to a block's entry at its first export and keeps the other blocks' marks.
TEST_F(ConfigurationTest, TheExportMarksOfGraphBlocksAreKeptAcrossStarts)
{
    m_Header.graphBlocks = 3;
    {
        Configuration configuration(m_Runtime);
        Load(configuration);
        EXPECT_EQ(configuration.GetGraphExported(1), 0u);
        // Block 1 comes first on purpose: the list must make room for it without disturbing block
        // 0, which is set afterwards.
        configuration.SetGraphExported(1, 1'800'000'000);
        configuration.SetGraphExported(0, 7);
        // Larger than a signed 32-bit number can hold (2147483647), so the mark must stay unsigned
        // on its way to the file and back.
        configuration.SetGraphExported(2, 3'000'000'000u);
    }
    // The first object is gone, so this one can know the marks only from the saved state.
    Configuration restarted(m_Runtime);
    Load(restarted);
    EXPECT_EQ(restarted.GetGraphExported(0), 7u);
    EXPECT_EQ(restarted.GetGraphExported(1), 1'800'000'000u);
    EXPECT_EQ(restarted.GetGraphExported(2), 3'000'000'000u);
}

// The daemon end of the link: keeps what it is sent and answers fetches when told to.
class FakeDaemonClient final : public WebInterface::DaemonClientAbs
{
public:
    // Records the message even when connected is false, so tests can count attempts on a dropped
    // link.
    void Send(const WebInterface::DaemonMessage& message) override { sent.push_back(message); }

    // A dropped link returns false at once. A prepared answer is given to the handler from inside
    // this call and is kept, so a later call delivers it again. Otherwise the clock, if there is
    // one, moves on by the whole wait, which lets a timeout expire without real waiting.
    bool Service(uint32_t milliseconds) override
    {
        ++services;
        if (!connected) {
            return false;
        }
        if (answer && m_Handler) {
            m_Handler(*answer);
            return true;
        }
        if (clock != nullptr) {
            clock->AdvanceMs(milliseconds);
        }
        return true;
    }

    void SetReplyHandler(std::function<void(const std::string&)> handler) override
    {
        m_Handler = std::move(handler);
    }

    std::vector<WebInterface::DaemonMessage> sent;
    std::optional<std::string> answer;
    bool connected = true;
    int services = 0;
    Halyard::Test::ManualClock* clock = nullptr;

private:
    std::function<void(const std::string&)> m_Handler;
};

// Writes each number as four bytes, lowest first, and then the text: {23, 1} with "P" gives 23 0 0
// 0 1 0 0 0 and the letter. The first payload byte therefore identifies the request when the
// number is small.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> numbers, const std::string& tail)
{
    std::vector<uint8_t> bytes;
    for (uint32_t n : numbers) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
        }
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

class WebStateTest : public ConfigurationTest
{
protected:
    std::unique_ptr<Configuration> Make()
    {
        auto state = std::make_unique<AppStateWeb>("P", m_Client);
        return std::make_unique<Configuration>(m_Runtime, std::move(state));
    }

    // Declared before its guard, so the guard is destroyed while the clock still exists.
    Halyard::Test::ManualClock m_Clock;
    Halyard::Test::ScopedClock m_ClockGuard{m_Clock};
    FakeDaemonClient m_Client;
};

TEST_F(WebStateTest, StoresAndFetchesAtTheDaemon)
{
    // The name, signature and build count match what the header gives, so the state is accepted
    // and no reset is reported. The flag starts as true to show that Load clears it.
    m_Client.answer =
        "[Project]\nName=proj\nSignature=2009879978\nBuildCount=17\n[General]\nLanguage=6\n";
    auto configuration = Make();
    bool reset = true;
    ASSERT_TRUE(configuration->Load("proj", m_Header, reset));
    EXPECT_FALSE(reset);
    EXPECT_EQ(configuration->GetLanguage(), 6u);
    // Load first fetches the state, with 23 at the start of the payload, and then stores the
    // completed one, with 22.
    ASSERT_EQ(m_Client.sent.size(), 2u);
    EXPECT_EQ(m_Client.sent[0].kind, 2u);
    EXPECT_EQ(m_Client.sent[0].payload, Bytes({23, 1}, "P"));
    // The answer had no lists, so Load adds them with their defaults before storing. Lines end in
    // "\n" here, not in "\r\n" as in the state file.
    const std::string stored =
        "[Project]\nName=proj\nSignature=2009879978\nBuildCount=17\n"
        "[General]\nLanguage=6\nCurrentConversions=0 \nRecipes=0 0 \n"
        "GraphsRunning=0 0 \nGraphsArchiveNo=0 0 \nGraphsActiveCharts=-1 -1 \n";
    EXPECT_EQ(m_Client.sent[1].payload,
              Bytes({22, 1, static_cast<uint32_t>(stored.size())}, "P" + stored));
    EXPECT_FALSE(fs::exists(m_Runtime.dataDirectory + "AppState")) << "nothing on disk";
}

TEST_F(WebStateTest, ADroppedConnectionResetsTheState)
{
    m_Client.connected = false;
    auto configuration = Make();
    bool reset = false;
    ASSERT_TRUE(configuration->Load("proj", m_Header, reset));
    EXPECT_TRUE(reset);
    EXPECT_EQ(configuration->GetLanguage(), 2u);
    // Load gives up after the first failed call instead of using up the response timeout, and
    // still succeeds with the defaults.
    EXPECT_EQ(m_Client.services, 1);
    ASSERT_EQ(m_Client.sent.size(), 1u) << "only the fetch: no default state sent at the start";
    // A change of the session is saved: the failed fetch does not end saving for the run.
    m_Client.connected = true;
    configuration->SetDefaultPrinter("Office");
    ASSERT_EQ(m_Client.sent.size(), 2u);
    EXPECT_EQ(m_Client.sent[1].payload[0], 22);
    const std::string payload(m_Client.sent[1].payload.begin(), m_Client.sent[1].payload.end());
    EXPECT_NE(payload.find("Office"), std::string::npos);
    configuration->SetDefaultPrinter("Lab");
    EXPECT_EQ(m_Client.sent.size(), 3u);
}

TEST_F(WebStateTest, ASilentDaemonIsWaitedForAtMostTheResponseTimeout)
{
    // The limit must be read from the ini before the fetch begins; otherwise the default of 1000
    // ms would apply.
    WriteIni("[H2H]\nRpcResponseTimeout=250\n");
    m_Client.clock = &m_Clock;
    auto configuration = Make();
    bool reset = false;
    const uint32_t start = m_Clock.TickMs();
    ASSERT_TRUE(configuration->Load("proj", m_Header, reset));
    EXPECT_TRUE(reset);
    // The fake clock advances by exactly what the code asks to wait, so the waits must add up to
    // 250 and not run past it.
    EXPECT_EQ(m_Clock.TickMs() - start, 250u);
    ASSERT_EQ(m_Client.sent.size(), 1u) << "the fetch, and no fresh state over the stored one";
    EXPECT_EQ(m_Client.sent[0].payload[0], 23);
    configuration->SetDefaultPrinter("Office");
    ASSERT_EQ(m_Client.sent.size(), 2u) << "the next change is saved";
    EXPECT_EQ(m_Client.sent[1].payload[0], 22);
}

TEST_F(WebStateTest, NothingIsSentAtDestruction)
{
    m_Client.connected = false;
    {
        auto configuration = Make();
        bool reset = false;
        configuration->Load("proj", m_Header, reset);
        // A keyboard position is kept in memory until the next save, so a destructor that saved
        // would have something to send.
        configuration->SetKeyboardPos(1, 2, 3);
        // Drops the fetch that Load sent, so whatever is left afterwards comes from the
        // destruction.
        m_Client.sent.clear();
    }
    EXPECT_TRUE(m_Client.sent.empty());
}

} // namespace
