// The halyard program's exit codes and messages for what a user can get wrong, without a PLC.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"

#include <support/CiCheck.h>
#include <support/ClosedPort.h>
#include <support/SmallTmpfs.h>
#include <support/WaitFor.h>

#include <services/SystemMessages.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ClosedPort;
using Halyard::Test::HalyardProgram;
using Halyard::Test::ProgramRun;

using LauncherTest = Halyard::Test::LauncherFixture;

// A loopback port that this test listens on for its lifetime; empty when none could be had.
class TakenPort
{
public:
    TakenPort()
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_Socket >= 0 &&
            ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_Socket, 1) == 0 &&
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_Port = std::to_string(ntohs(address.sin_port));
    }
    ~TakenPort()
    {
        if (m_Socket >= 0)
            ::close(m_Socket);
    }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    const std::string& Port() const { return m_Port; }

private:
    int m_Socket = -1;
    std::string m_Port;
};

TEST_F(LauncherTest, RefusedStartsEndWithTheirExitCodeAndMessage)
{
    WriteProject();
    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        std::string text;
    };
    const std::vector<Case> cases{
        {{"-help"}, 0, "Syntax:"},
        {{"-bogus"}, 4, "Invalid argument: -bogus"},
        {{"-project", m_Dir.File("none") + "/"}, 6, ""},
        {{"-debug", "debug", "-project", ProjectDir()},
         5,
         "Log level 'debug' is invalid. Available levels are Error, Warning, Info, Test, Debug, "
         "Debug1, Debug2, Debug3, Debug4"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Start(c.arguments);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(), c.code) << c.arguments[0] << "\n" << run.Output();
        EXPECT_NE(run.Output().find(c.text), std::string::npos) << run.Output();
    }
}

// Every exit but 0 says why in one line, on the output and in the runner log of the data folder,
// without any debug level: the cause an integrator can act on, and the code.
TEST_F(LauncherTest, EveryFailedStartSaysWhyInOneLineOnItsOutputAndInTheRunnerLog)
{
    const TakenPort taken;
    ASSERT_FALSE(taken.Port().empty());
    const std::string takenPort = taken.Port();
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        int code;
        std::string cause;
    };
    const auto project = [this] { WriteProject(); };
    const std::vector<Case> cases{
        {"a bad option",
         project,
         {"-bogus", "-project", ProjectDir()},
         4,
         "Invalid argument: -bogus"},
        {"no project",
         [] {},
         {"-project", m_Dir.File("none") + "/"},
         6,
         "No matching file found (" + m_Dir.File("none") + "/appl/*@Local.gfx)"},
        {"a damaged header",
         [this] {
             WriteProject();
             std::fstream(ProjectFile(), std::ios::in | std::ios::out | std::ios::binary)
                 .write("XXXX", 4);
         },
         {"-project", ProjectDir()},
         2,
         "Header information in file is invalid"},
        {"no Comm.ini",
         [this] {
             WriteProject();
             std::filesystem::remove(ProjectDir() + "appl/Comm.ini");
         },
         {"-project", ProjectDir()},
         2,
         "Cannot open file '" + ProjectDir() + "appl/Comm.ini'"},
        {"no visu.cnf",
         project,
         {"-webdaemon", "-nogui", "-h2hport", "0", "-project", ProjectDir()},
         3,
         "The visualisation configuration " + ProjectDir() + "appl/visu.cnf cannot be read"},
        {"a taken H2H port",
         project,
         {"-webdaemon", "-nogui", "-h2hport", takenPort, "-project", ProjectDir()},
         5,
         "Failed to create H2H server"},
        {"-web without its daemon",
         project,
         {"-web", "5000", "-project", ProjectDir()},
         5,
         "A web-server process can only be started by its web daemon."},
        // The fatal box's error names only the step; the file it lacked comes with it.
        {"no language file",
         [this] {
             WriteProject();
             std::filesystem::remove_all(ProjectDir() + "appl/lang");
         },
         {"-project", ProjectDir()},
         1,
         "No matching file found (" + ProjectDir() + "appl/lang/*_00.xml)"},
    };
    const std::string runnerLog = m_Dir.File("data/log/CorvinNX-Runner.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ProjectDir());
        std::filesystem::remove(runnerLog);
        c.prepare();
        ProgramRun run = Start(c.arguments);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(), c.code) << run.Output();
        const std::string ending = " (exit code " + std::to_string(c.code) + ")";
        // The line on the output, whole.
        std::string line;
        std::istringstream output(run.Output());
        for (std::string next; std::getline(output, next);)
            if (next.rfind("halyard: ", 0) == 0)
                line = next;
        EXPECT_NE(line.find(c.cause), std::string::npos) << run.Output();
        EXPECT_TRUE(line.size() > ending.size() &&
                    line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            << line;
        EXPECT_NE(ReadText(runnerLog).find("Application: " + line.substr(9)), std::string::npos)
            << ReadText(runnerLog);
    }
}

// A project file that is there but cannot be read ends with 2, whether its header or a table
// behind it is damaged; 6 is left for a project file that is not there.
TEST_F(LauncherTest, ADamagedProjectEndsWithTwo)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> damage;
        std::string message;
    };
    const auto overwrite = [](std::streamoff at, std::string bytes) {
        return [at, bytes](const std::string& path) {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(at);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
    };
    const std::vector<Case> cases{
        // The tag-name table's count in the header says far more records than the file holds.
        {"a table count", overwrite(516, std::string("\xff\xff\xff\x00", 4)),
         "Wrong file structure (tag-name table)"},
        {"the signature", overwrite(0, "XXXX"), "Header information in file is invalid"},
        {"a cut file", [](const std::string& path) { std::filesystem::resize_file(path, 100); },
         "Header information in file is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ProjectDir());
        WriteProject();
        c.damage(ProjectFile());
        ProgramRun run = Start({"-project", ProjectDir()});
        EXPECT_EQ(run.Wait(), 2) << run.Output();
        EXPECT_NE(run.Output().find(c.message), std::string::npos) << run.Output();
    }
}

// Headless, the start-up's system messages reach the output through the boot error log.
TEST_F(LauncherTest, AStartThatCannotReadItsCommunicationFileShowsWhy)
{
    WriteProject();
    std::filesystem::remove(ProjectDir() + "appl/Comm.ini");
    ProgramRun run = Start({"-project", ProjectDir()});
    EXPECT_EQ(run.Wait(), 2) << run.Output();
    const std::string& output = run.Output();
    EXPECT_NE(output.find("Bootup Error Log"), std::string::npos) << output;
    EXPECT_NE(output.find("Communication config error: Cannot open file '" + ProjectDir() +
                          "appl/Comm.ini'"),
              std::string::npos)
        << output;
}

// No communication, one visualisation without a password.
const char* const WebDescription = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}],
  "webVisualisations": [{"name": "Local", "group": "Local", "path": "/plant"}]
})";

// A web daemon, chosen by the project's web mode or on the command line, starts its server on the
// project's web port and ends with 0 on SIGTERM.
TEST_F(LauncherTest, WebDaemonsRunUntilSignalled)
{
    struct Case
    {
        const char* what;
        std::uint32_t webMode;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"web mode 1", 1, {}},
        {"web mode 2", 2, {}},
        {"-webdaemon", 0, {"-webdaemon"}},
        {"-webdaemon -nogui", 0, {"-webdaemon", "-nogui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ProjectDir());
        const int webPort = ClosedPort();
        ASSERT_NE(webPort, 0);
        WriteProjectFrom(
            WebDescription,
            {{"WebMode", c.webMode}, {"WebServerPort", static_cast<std::uint32_t>(webPort)}}, {});
        const std::string log = m_Dir.File(std::string("log-") + std::to_string(&c - cases));
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-h2hport", "0", "-project", ProjectDir(), "-debug",
                                           "Info", "-dbglogpath", log});
        ProgramRun run = Start(arguments);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForStart(log)) << run.Output() << ReadText(log);
        EXPECT_NE(ReadText(log).find("Server successfully initialized"), std::string::npos)
            << ReadText(log);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        EXPECT_EQ(run.Output().find("Can't find or read from file"), std::string::npos)
            << run.Output();
    }
}

// A web-server process that its daemon did not start (no id and secret in its environment)
// refuses to run.
TEST_F(LauncherTest, AWebServerProcessWithoutItsDaemonEndsWithFive)
{
    WriteProject();
    ProgramRun run = Start({"-web", "5000", "-project", ProjectDir()});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 5) << run.Output();
    EXPECT_NE(run.Output().find("A web-server process can only be started by its web daemon."),
              std::string::npos)
        << run.Output();
}

TEST_F(LauncherTest, ADaemonWhosePortIsTakenEndsWithFive)
{
    WriteProject();
    const TakenPort taken;
    ASSERT_FALSE(taken.Port().empty());
    ProgramRun run =
        Start({"-webdaemon", "-nogui", "-h2hport", taken.Port(), "-project", ProjectDir()});
    ASSERT_TRUE(run.Started());
    const int code = run.Wait();
    EXPECT_EQ(code, 5) << run.Output();
    EXPECT_NE(run.Output().find("Failed to create H2H server"), std::string::npos) << run.Output();
}

TEST_F(LauncherTest, RunsUntilSignalled)
{
    WriteProject();
    ProgramRun run = StartProject(m_Dir.File("log"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(m_Dir.File("log"))) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    // The runner log tells an outside stop from a fault: the signal and who sent it.
    EXPECT_NE(ReadText(m_Dir.File("CorvinNX-Runner.log"))
                  .find("Ending on SIGTERM from process " + std::to_string(::getpid())),
              std::string::npos)
        << ReadText(m_Dir.File("CorvinNX-Runner.log"));
    // The language file is read as it stands: its system texts are missing, nothing else.
    EXPECT_EQ(run.Output().find("Can't find or read from file"), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("Some texts in textfile '" + ProjectDir() +
                                "appl/lang/texts_00.xml' are missing"),
              std::string::npos)
        << run.Output();
}

// The demo's PLC is not there: the runtime starts anyway, its driver keeps trying, and the end
// stops the driver before the state values it writes are gone.
TEST_F(LauncherTest, AnUnreachablePlcIsNoStartUpFailureAndTheEndIsClean)
{
    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(Halyard::Test::CopyDemoProject(ProjectDir(), port));
    ProgramRun run = StartProject(m_Dir.File("log"));
    ASSERT_TRUE(WaitForStart(m_Dir.File("log"))) << run.Output();
    // Long enough for failed connection attempts to be reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_EQ(run.Output().find("AddressSanitizer"), std::string::npos) << run.Output();
}

// The first screen is the project's lowest screen id; a start screen whose file is missing is
// reported and the runtime runs on without a screen.
TEST_F(LauncherTest, TheStartScreenIsShownAtTheEndOfTheStart)
{
    struct Case
    {
        bool fileWritten;
        std::string line;
    };
    const std::vector<Case> cases{
        {true, "Start screen 3 shown"},
        {false, "The start screen could not be shown"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(ProjectDir());
        // Keyboard ids above 65000 are no start screen.
        WriteProject({}, {{65010, "kb.mgf", 0, 0}, {7, "other.mgf", 0, 0}, {3, "start.mgf", 0, 0}});
        if (c.fileWritten) {
            WriteScreen("start.mgf");
        }
        const std::string log = m_Dir.File("log-" + std::to_string(m_Runs));
        ProgramRun run = StartProject(log);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForStart(log)) << run.Output();
        const std::string text = ReadText(log);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // The screen change comes before the end of the start-up.
        EXPECT_LT(text.find(c.line), text.find("Start-up finished")) << text;
        if (!c.fileWritten) {
            EXPECT_NE(text.find("Can't find or read from file '" + ScreenDir() + "start.mgf'"),
                      std::string::npos)
                << text;
        }
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
    }
}

// A text that a screen shows and the language file lacks is named once, however often it is
// shown; the texts the file has are not.
TEST_F(LauncherTest, TextsMissingInTheLanguageFileAreReportedOncePerId)
{
    WriteProject({}, {{3, "start.mgf", 0, 0}});
    MgfTools::ScreenDescription screen;
    screen.head.name = "Start";
    int16_t x = 0;
    // Text items (type 7) of the project texts 1, 77, 78 and 77 again.
    for (const std::uint32_t id : {1u, 77u, 78u, 77u}) {
        MgfTools::TextFormatFields format;
        format.formatWord = id;
        screen.items.push_back(
            MgfTools::MakeItem(7, x, 0, MgfTools::BodyBuilder().Text(format).Take()));
        x = static_cast<int16_t>(x + 60);
    }
    std::filesystem::create_directories(ScreenDir());
    std::string error;
    ASSERT_TRUE(MgfTools::WriteScreenFile(screen, ScreenDir() + "start.mgf", error)) << error;
    const std::string log = m_Dir.File("log");
    ProgramRun run = StartProject(log);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    // A warning in the log; the operator gets no banner for it.
    const std::string output = ReadText(log);
    const std::string file = ProjectDir() + "appl/lang/texts_00.xml";
    const auto count = [&output](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos;
             at = output.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("Text 77 is missing in " + file), 1u) << output;
    EXPECT_EQ(count("Text 78 is missing in " + file), 1u) << output;
    EXPECT_EQ(count("Text 1 is missing"), 0u) << output;
}

// The program writes its logs where it is told, never into the folder it is started from: the
// runner log and the debug log go beside -dbglogpath's file, else into the data directory's log
// folder.
TEST_F(LauncherTest, LogsGoToTheLogFolderNotToTheWorkingDirectory)
{
    WriteProject();
    struct Case
    {
        std::vector<std::string> logOptions;
        std::string folder; // where both logs are expected
        std::string debugLog;
    };
    const std::string given = m_Dir.File("logs") + "/run.log";
    std::filesystem::create_directories(m_Dir.File("logs"));
    const std::vector<Case> cases{
        {{"-debug", "Info"}, m_Dir.File("data") + "/log/", "HalyardDebug.log"},
        {{"-debug", "Info", "-dbglogpath", given}, m_Dir.File("logs") + "/", "run.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::vector<std::string> arguments{"-project", ProjectDir()};
        arguments.insert(arguments.end(), c.logOptions.begin(), c.logOptions.end());
        ProgramRun run = Start(arguments);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForStart(c.folder + c.debugLog)) << run.Output();
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        EXPECT_TRUE(std::filesystem::exists(c.folder + "CorvinNX-Runner.log"));
        // The program runs in the test's folder, where its output file is.
        for (const char* name : {"CorvinNX-Runner.log", "HalyardDebug.log"}) {
            EXPECT_FALSE(std::filesystem::exists(m_Dir.File(name))) << name;
        }
        std::filesystem::remove_all(c.folder);
        std::filesystem::create_directories(m_Dir.File("logs"));
    }
}

// A listener on loopback that takes one connection and collects what it sends.
class LogListener
{
public:
    LogListener() : m_Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(m_Socket, 1) == 0 &&
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
    }
    ~LogListener()
    {
        for (const int fd : {m_Client, m_Socket})
            if (fd >= 0)
                close(fd);
    }
    int Port() const { return m_Port; }
    // Reads until the text has come, for at most a minute.
    bool WaitFor(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_Received.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd entry{m_Client >= 0 ? m_Client : m_Socket, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0)
                continue;
            if (m_Client < 0) {
                m_Client = accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(m_Client, buffer, sizeof buffer);
            if (count <= 0)
                return false;
            m_Received.append(buffer, static_cast<std::size_t>(count));
        }
        return true;
    }
    const std::string& Received() const { return m_Received; }

private:
    int m_Socket;
    int m_Client = -1;
    int m_Port = 0;
    std::string m_Received;
};

// A debug log on a stream of the process or on the network names no folder: nothing is written
// into the working folder, the runner log goes to the data directory's log folder.
TEST_F(LauncherTest, StreamAndNetworkLogOutputsNameNoFolder)
{
    WriteProject();
    LogListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string runnerLog = m_Dir.File("data") + "/log/CorvinNX-Runner.log";
    // (The standard output stream is not flushed per line: its lines come at the end.)
    for (const std::string& output :
         {std::string("<stderr>"), "tcp://127.0.0.1:" + std::to_string(listener.Port())}) {
        SCOPED_TRACE(output);
        std::filesystem::remove_all(m_Dir.File("data"));
        const std::string folder = m_Dir.File("work-" + std::to_string(++m_Runs));
        std::filesystem::create_directories(folder);
        ProgramRun run(HalyardProgram,
                       {"-project", ProjectDir(), "-debug", "Info", "-dbglogpath", output},
                       Registry(), m_Dir.File("run"), folder + "/output");
        ASSERT_TRUE(run.Started());
        if (output[0] == '<') {
            ASSERT_TRUE(WaitForStart(folder + "/output")) << run.Output();
        } else {
            ASSERT_TRUE(listener.WaitFor("Start-up finished"))
                << listener.Received() << run.Output();
        }
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        EXPECT_TRUE(std::filesystem::exists(runnerLog)) << run.Output();
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{"output"});
    }
}

// Where no log folder can be had, the start says that the runner log is not written, and why.
TEST_F(LauncherTest, ALogFolderThatCannotBeMadeIsSaidOnce)
{
    WriteProject();
    // A file where the log folder should be: it cannot be made.
    std::filesystem::create_directories(m_Dir.File("data"));
    std::ofstream(m_Dir.File("data") + "/log") << "x";
    ProgramRun run = Start({"-project", ProjectDir(), "-debug", "Info", "-dbglogpath", "<stderr>"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStartWithin(m_Dir.File("output-" + std::to_string(m_Runs)),
                                   std::chrono::seconds(60)))
        << run.Output();
    run.Signal(SIGTERM);
    run.Wait();
    const std::string line = "The runner log CorvinNX-Runner.log is not written: the folder " +
                             m_Dir.File("data") + "/log/ cannot be made";
    const std::string output = run.Output();
    EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_EQ(output.find(line), output.rfind(line)) << output;
}

// A debug log on a small disk of its own that is full (a tmpfs, where mounting is allowed): one
// line on stderr says so at the first line that finds no room, and the log goes on once there is
// room again.
TEST_F(LauncherTest, ALogOnAFullDiskSaysSoAndGoesOnWithRoom)
{
    WriteProject();
    const std::string disk = m_Dir.File("disk");
    const Halyard::Test::SmallTmpfs tmpfs(disk, "64k");
    if (!tmpfs.IsMounted())
        HALYARD_MISSING_PEER("no tmpfs can be mounted here: " + tmpfs.Error());
    const std::string filler = disk + "/filler";
    std::ofstream(filler, std::ios::binary) << std::string(64 * 1024, 'x');
    const std::string log = disk + "/run.log";
    ProgramRun run = Start({"-project", ProjectDir(), "-debug", "Info", "-dbglogpath", log});
    ASSERT_TRUE(run.Started());
    const std::string line = "The log " + log + " ends here: its disk is full";
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return run.Output().find(line) != std::string::npos; },
                                       std::chrono::seconds(60)))
        << run.Output();
    std::filesystem::remove(filler);
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_EQ(output.find(line), output.rfind(line)) << output;
    EXPECT_NE(output.find("The log " + log + " goes on: there is room on its disk again"),
              std::string::npos)
        << output;
}

// A runtime folder that is a link is not used for the instance lock, and the start says so with
// the folder it uses instead.
TEST_F(LauncherTest, ALinkedRuntimeFolderIsRefusedAloud)
{
    WriteProject();
    const std::string link = m_Dir.File("linked-run");
    std::filesystem::create_directory_symlink(m_Dir.File("run"), link);
    const std::string log = m_Dir.File("log");
    ProgramRun run(HalyardProgram, {"-project", ProjectDir(), "-debug", "Info", "-dbglogpath", log},
                   Registry(), link, m_Dir.File("output-link"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    const std::string line = "XDG_RUNTIME_DIR '" + link +
                             "' is not used for the instance lock: it is a symbolic link; the "
                             "lock is kept in /tmp/halyard-" +
                             std::to_string(getuid());
    EXPECT_NE(run.Output().find(line), std::string::npos) << run.Output();
    EXPECT_NE(ReadText(log).find(line), std::string::npos) << ReadText(log);
    // Nothing of the run stays in the shared folder.
    std::filesystem::remove("/tmp/halyard-" + std::to_string(getuid()) +
                            "/halyard-HalyardRestartingMutex.lock");
}

// The system messages take their texts from the project's language file once it is loaded.
TEST_F(LauncherTest, TheLanguageFileGivesTheSystemMessagesTheirTexts)
{
    WriteProject({}, {{3, "start.mgf", 0, 0}});
    // A complete set (a partial one keeps the built-in texts).
    std::ofstream file(ProjectDir() + "appl/lang/texts_00.xml");
    file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
            "<fileversion major=\"2\" minor=\"0\"/>\n<systemkeyboard path=\"en_US\"/>\n"
            "<standard>\n<s id=\"1\"><![CDATA[text]]></s>\n</standard>\n<system>\n";
    for (int number = 0; number < SystemMessage::BuiltInTextCount; ++number) {
        file << "<sys id=\"" << number << "\"><![CDATA["
             << (number == 2 ? "Datei '%1' nicht lesbar" : "%1") << "]]></sys>\n";
    }
    file << "</system>\n</language>\n";
    file.close();
    const std::string log = m_Dir.File("log");
    ProgramRun run = StartProject(log);
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    // The start screen's file is missing.
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("Datei '" + ScreenDir() + "start.mgf' nicht lesbar"), std::string::npos)
        << text;
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

TEST_F(LauncherTest, QuitClosesTheInstancesOfTheSameProgramFile)
{
    WriteProject();
    // A copy of the program, private to this test: -quit reaches the processes of exactly this
    // file (the original's -quit would end the other tests' programs; a namesake elsewhere is
    // the process suite's case).
    const std::string copy = m_Dir.File("bin/halyard");
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::copy_file(HalyardProgram, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);

    ProgramRun running = StartProject(m_Dir.File("log"), copy);
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(WaitForStart(m_Dir.File("log"))) << running.Output();
    ProgramRun quit = Start({"-quit"}, copy);
    EXPECT_EQ(quit.Wait(), 0) << quit.Output();
    EXPECT_EQ(running.Wait(), 0) << running.Output();
    EXPECT_NE(ReadText(m_Dir.File("CorvinNX-Runner.log"))
                  .find("Ending on SIGTERM from process " + std::to_string(quit.Pid())),
              std::string::npos)
        << ReadText(m_Dir.File("CorvinNX-Runner.log"));
}

// A second instance waits at the start for the first to end (a restart's old process); a signal
// ends it there at once instead of leaving it waiting.
TEST_F(LauncherTest, ASignalEndsAStartThatWaits)
{
    WriteProject();
    ProgramRun first = StartProject(m_Dir.File("first.log"));
    ASSERT_TRUE(WaitForStart(m_Dir.File("first.log"))) << first.Output();
    ProgramRun second = StartProject(m_Dir.File("second.log"));
    // It waits at the very start, before its log shows the end of the start-up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(second.IsRunning()) << second.Wait() << " " << second.Output();
    EXPECT_FALSE(WaitForStartWithin(m_Dir.File("second.log"), std::chrono::seconds(0)));
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(std::chrono::seconds(10)), 128 + SIGTERM) << second.Output();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
}

// A second instance says once whom it waits for, then starts when the first has ended.
TEST_F(LauncherTest, ASecondInstanceSaysWhomItWaitsForAndStartsAfterIt)
{
    WriteProject();
    ProgramRun first = StartProject(m_Dir.File("first.log"));
    ASSERT_TRUE(WaitForStart(m_Dir.File("first.log"))) << first.Output();
    ProgramRun second = StartProject(m_Dir.File("second.log"));
    const std::string waiting =
        "waiting for the running instance (pid " + std::to_string(first.Pid()) + ") to end";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (second.Output().find(waiting) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(second.Output().find(waiting), std::string::npos) << second.Output();
    EXPECT_TRUE(second.IsRunning());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    ASSERT_TRUE(WaitForStart(m_Dir.File("second.log"))) << second.Output();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), 0) << second.Output();
    const std::string output = second.Output();
    EXPECT_EQ(output.find(waiting), output.rfind(waiting)) << "said once\n" << output;
}

} // namespace
