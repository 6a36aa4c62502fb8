#include <startup/Application.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <startup/CloseSignals.h>
#include <startup/CommEmulModule.h>
#include <startup/DeserializationFactory.h>
#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <alarmservice/FactoryHalyard.h>
#include <app/ConfigurationAbs.h>
#include <app/Hwapi.h>
#include <app/LogLevelFromName.h>
#include <app/ProgramArguments.h>
#include <app/RuntimeDataDirectory.h>
#include <app/RuntimeImpl.h>
#include <app/Splash.h>
#include <app/TouchManagerImpl.h>
#include <controls/SystemDialogs.h>
#include <eventlog/HalyardLogServer.h>
#include <hws/DaemonClient.h>
#include <hws/WebRenderModel.h>
#include <kit/GUITrace.h>
#include <platform/MessageBox.h>
#include <platform/MessageQueue.h>
#include <platform/Process.h>
#include <platform/gui/DrawnMessageBox.h>
#include <platform/gui/RuntimeWindow.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <render/FrameStyles.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <runner/InputLock.h>
#include <runner/InputMedia.h>
#include <runner/RunnerGUIImpl.h>
#include <runner/RuntimeRunnerServices.h>
#include <runner/StartupWindows.h>
#include <runner/WindowProcedure.h>
#include <runner/WndWindow.h>
#include <scripts/ScriptBudget.h>
#include <scripts/ScriptsAbs.h>
#include <services/HalyardShutdownManager.h>
#include <services/LogSetup.h>
#include <services/MemoryTrace.h>
#include <services/MessageBox.h>
#include <services/PathMapper.h>
#include <services/RuntimeExceptions.h>
#include <services/StartupObserver.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <startup/ProgramRunnerServices.h>
#include <startup/RuntimePrintHost.h>
#include <startup/ScreenOverlays.h>
#include <startup/WebProcessHost.h>
#include <tags/ConnectionStatus.h>
#include <tags/ControlStatusService.h>
#include <tags/PlcAccess.h>
#include <tags/ValueManager.h>
#include <users/UsersLoad.h>
#include <util/Process.h>
#include <visualization/RootVisualization.h>
#include <webserver/CorvinWebServer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace Startup {

// Remembers the system messages that can tell why a start ended: the first one that shut the
// start down, and the last error.
class ExitCauseRecorder final : public SystemMessage::Observer
{
public:
    void Show(int /*number*/, const std::string& text, bool informational,
              SystemMessage::Action action) override
    {
        if (informational || text.empty()) {
            return;
        }
        std::lock_guard lock(m_Mutex);
        if (action != SystemMessage::Action::Continue) {
            if (m_Fatal.empty()) {
                m_Fatal = text;
            }
        } else {
            m_LastError = text;
        }
    }
    std::string Cause() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Fatal.empty() ? m_LastError : m_Fatal;
    }

private:
    mutable std::mutex m_Mutex;
    std::string m_Fatal;
    std::string m_LastError;
};

namespace {

constexpr const char* FatalCaption = "Fatal Application Error";
constexpr std::uint32_t FatalFlags =
    SystemMessage::MessageBoxFlags::Topmost | SystemMessage::MessageBoxFlags::IconHand; // 0x09

void ShowFatalBox(const std::string& text)
{
    SystemMessage::ShowMessageBox(
        FatalCaption, "An unrecoverable error occurred '" + text + "'. Executing clean shutdown.",
        FatalFlags);
}

// The project directory, or with -simulation its parent, without separators at the end.
std::string TitlePath(const std::string& projectDirectory, bool simulation)
{
    auto strip = [](std::string path) {
        while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
            path.pop_back();
        }
        return path;
    };
    std::string path = strip(projectDirectory);
    if (simulation) {
        const std::size_t separator = path.find_last_of("/\\");
        path = separator == std::string::npos ? std::string() : path.substr(0, separator);
    }
    return strip(path);
}

// The settings record keeps the frame colours in entries 0 to 5 (normal and second frame,
// top-left and bottom-right colours) and the widths in entries 9 to 11.
Rnd::FrameSettings FrameSettingsOf(const SettingsRecord& record)
{
    Rnd::FrameSettings frames;
    frames.frameColor = record[0];
    frames.secondFrameColor = record[1];
    frames.topLeftColor = record[2];
    frames.secondTopLeftColor = record[3];
    frames.bottomRightColor = record[4];
    frames.secondBottomRightColor = record[5];
    frames.bevelWidth = record[9];
    frames.frameWidth = record[10];
    frames.thirdBevelWidth = record[11];
    return frames;
}

constexpr const char* RunnerLogName = "CorvinNX-Runner.log";
constexpr const char* DefaultDebugLogName = "HalyardDebug.log";

// A debug log output that is no file: a stream of the process, the debugger or the network.
bool IsStreamOutput(const std::string& output)
{
    return output == "<stderr>" || output == "<stdout>" || output == "<VSDebugOutput>" ||
           output.rfind("tcp://", 0) == 0;
}

// Where the runner's log and the debug log go: beside the file that -dbglogpath names (a bare
// name is the user's own choice of the working directory), else into the log folder of the data
// directory (the registry's RuntimeDataPath, else the project's data/ folder); a stream or network
// output names no folder. Never into the working directory by default; empty, with a line on the
// standard error stream, when the folder cannot be made.
std::string LogFolder(const ProgramArguments& arguments)
{
    const std::string& file = arguments.GetLogFile();
    if (file != DefaultDebugLogName && !IsStreamOutput(file)) {
        const std::size_t slash = file.rfind('/');
        return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
    }
    std::string data;
    if (!ReadRuntimeDataPath(data) || data.empty()) {
        data = arguments.GetProjectDirectory() + "data";
    }
    std::replace(data.begin(), data.end(), '\\', '/');
    while (!data.empty() && data.back() == '/') {
        data.pop_back();
    }
    const std::string folder = data + "/log/";
    errno = 0;
    if (CreateHiddenPath(folder)) {
        return folder;
    }
    const int error = errno;
    std::fprintf(stderr, "The runner log %s is not written: the folder %s cannot be made%s%s%s\n",
                 RunnerLogName, folder.c_str(), error != 0 ? " (" : "",
                 error != 0 ? std::strerror(error) : "", error != 0 ? ")" : "");
    return std::string();
}

// The debug log's output: the named file, a named stream, or the default name in the log folder.
std::string DebugLogOutput(const ProgramArguments& arguments, const std::string& folder)
{
    const std::string& file = arguments.GetLogFile();
    if (file != DefaultDebugLogName) {
        return file;
    }
    return folder.empty() ? std::string("<stderr>") : folder + DefaultDebugLogName;
}

// What an exit code says when nothing of the start tells more.
const char* MeaningOfExitCode(int code)
{
    static const std::pair<int, const char*> Meanings[] = {
        {ExitCode::ProjectNotRead, "The project file cannot be read"},
        {ExitCode::WebNotAvailable, "The web visualisation cannot run"},
        {ExitCode::BadCommandLine, "The command line was rejected"},
        {ExitCode::ShutDown, "The runtime was shut down by an error"},
        {ExitCode::ProjectNotFound, "No project file was found"},
    };
    for (const auto& [number, meaning] : Meanings) {
        if (number == code) {
            return meaning;
        }
    }
    return "An unrecoverable error occurred";
}

// Without a display the runtime runs with the same start-up on SDL's offscreen driver.
void ChooseVideoDriver()
{
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
}

// Whether windows of the start-up (splash, boot error log) can be seen: not on SDL's offscreen
// or dummy driver.
bool HasDisplay()
{
    ChooseVideoDriver();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver != nullptr ? driver : "";
    return name != "offscreen" && name != "dummy";
}

// The program's root visualization behind the runner GUI; null when it has another kind.
RootVisualization* RootOf(RunnerGUI& runner)
{
    auto* source = dynamic_cast<ScreenChangerSourceAbs*>(runner.GetRootVisualization());
    return source != nullptr ? dynamic_cast<RootVisualization*>(source->GetScreenChanger())
                             : nullptr;
}

} // namespace

Application::HardwareRegistration::HardwareRegistration()
{
    Hwapi::RegisterThread();
}

Application::HardwareRegistration::~HardwareRegistration()
{
    Hwapi::UnregisterThread();
}

Application::ShutdownManagerLifetime::~ShutdownManagerLifetime()
{
    Tiller::Utility::HalyardShutdownManager::Destroy();
}

Application::DaemonClientLifetime::~DaemonClientLifetime()
{
    WebInterface::DaemonClient::Destroy();
}

Application::LogOutput::~LogOutput()
{
    CloseLogOutput();
}

Application::Application(ArgumentList arguments, CloseSignals* signals)
    : m_Arguments(std::move(arguments)), m_Signals(signals)
{}

Application::~Application()
{
    // The process's daemon client outlives the application: it lets go of what goes with it.
    if (m_WebHost) {
        WebInterface::DaemonClient::Instance().SetHost(nullptr);
    }
    if (m_Signals) {
        m_Signals->ClearCloseAction();
    }
    Scripting::ScriptBudget::SetCloseProbe(nullptr);
    // User management goes with the runtime: its logout writes the user tags to the PLC and logs,
    // so it runs while the communications and the log server are still there.
    Users::DestroyUserManagement();
    // The runtime drops its reference to the run-mode factory's products before they go.
    if (m_Factory) {
        m_Factory->AttachRuntime(nullptr);
    }
    // A start that ended early leaves its splash up; its window and thread end here.
    Splash::Destroy();
    // The observers that the start-up registered go while the process-wide state they use is
    // still there (the boot error log pauses here when it was shown).
    SystemMessage::RemoveObservers();
    // The process-wide input lock holder keeps the input media; it lets go of it here, so that the
    // media goes with this application, before the message queue its timers are on.
    InputLockHolder::Clear();
    // The members go in the reverse order of their declaration, as they would by themselves; only
    // the log server is ended between the runtime window and the runtime: the window's end logs
    // through it, and it refers to the runtime, so it must not outlive it.
    m_DataPath.reset();
    m_ProjectFile.reset();
    // A printout under way ends now, before the GUI whose commands it waits for goes.
    if (auto* printer = dynamic_cast<Tiller::Print::PrinterService*>(
            m_Runtime ? m_Runtime->GetPrinter() : nullptr))
        printer->CancelJob();
    m_RunnerGUI.reset();
    m_InputMedia.reset();
    m_Window.reset();
    m_RuntimeWindow.reset();
    m_RunnerServices.reset();
    HalyardLogServer::Destroy();
    // The start-up read's worker writes the runtime's system values until it is joined.
    if (m_LoadServices) {
        m_LoadServices->StopStartupRead();
    }
    m_Runtime.reset();
}

int Application::Run()
{
    int code = ExitCode::Normal;
    try {
        code = Execute();
    } catch (const ShutDownError& error) {
        if (error.ShowMessage()) {
            ShowFatalBox(error.what());
            if (m_ExitCause.empty()) {
                m_ExitCause = error.what();
            }
        }
        code = ExitCode::ShutDown;
    } catch (const std::exception& error) {
        ShowFatalBox(error.what());
        ReportExit(1, error.what());
        throw;
    } catch (...) {
        SystemMessage::ShowMessageBox(
            FatalCaption, "An unrecoverable error occured. Executing clean shutdown.", FatalFlags);
        ReportExit(1, "An unrecoverable error occured");
        throw;
    }
    if (code != ExitCode::Normal) {
        ReportExit(code);
    }
    return code;
}

void Application::ReportExit(int code, std::string cause)
{
    if (cause.empty()) {
        cause = m_ExitCause;
    }
    // The step that failed often names only itself ("initializing runner's GUI failed"); the
    // message before it names what to mend (the missing file).
    const std::string message = m_ExitCauses ? m_ExitCauses->Cause() : std::string();
    if (cause.empty()) {
        cause = message;
    } else if (!message.empty() && cause.find(message) == std::string::npos) {
        cause += "; after: " + message;
    }
    if (cause.empty()) {
        cause = MeaningOfExitCode(code);
    }
    // One line: a message of several lines keeps its lines apart by "; ".
    std::string line;
    for (char c : cause) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && !line.ends_with("; ")) {
                line += "; ";
            }
        } else {
            line += c;
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) {
        line.pop_back();
    }
    line += " (exit code " + std::to_string(code) + ")";
    std::fprintf(stderr, "halyard: %s\n", line.c_str());
    std::fflush(stderr);
    // A start that ended before its log folder was known (a rejected command line) still logs
    // where the registry names the data folder.
    std::string folder = m_LogFolder;
    std::string data;
    if (folder.empty() && m_ProgramArguments && ReadRuntimeDataPath(data) && !data.empty()) {
        folder = LogFolder(*m_ProgramArguments);
    }
    if (!folder.empty()) {
        CGUITrace::Instance().AddFileTraceOnce(folder + RunnerLogName);
    }
    CGUITrace::Error("Application", line);
    HALYARD_LOG(kc::Logger::Log::Error, "Application") << line << std::endl;
}

void Application::CreateSystemMessageObserver()
{
    SystemMessage::ObserverOS::SetSplashHooks({[] { Splash::Close(); }, [] { Splash::Repaint(); }});
    m_SystemMessageObserver = std::make_shared<SystemMessage::ObserverOS>();
    SystemMessage::AddObserver(m_SystemMessageObserver);
    m_ExitCauses = std::make_shared<ExitCauseRecorder>();
    SystemMessage::AddObserver(m_ExitCauses);
}

int Application::Execute()
{
    // Where SDL2's own box cannot be shown (on X11 without a helper program or core fonts), the
    // fatal box and every other message box are drawn by the runtime.
    Platform::SetDrawnMessageBox(&Platform::Gui::ShowDrawnMessageBox,
                                 &Platform::Gui::DismissDrawnMessageBoxes);
    CreateSystemMessageObserver();
    int exitCode = ExitCode::Normal;
    if (!ParseCommandLine(exitCode)) {
        return exitCode;
    }
    if (!m_LogFolder.empty()) {
        CGUITrace::SetRoomHandler(&ReportLogRoom);
        CGUITrace::Instance().AddFileTraceOnce(m_LogFolder + RunnerLogName);
    }
    // A file that is there but whose header is damaged is a project that cannot be read; only a
    // file that cannot be found or opened is no project file.
    const auto failedOpen = [this] {
        return m_ProjectFile && m_ProjectFile->WasOpened() ? ExitCode::ProjectNotRead
                                                           : ExitCode::ProjectNotFound;
    };
    try {
        if (!OpenProjectFile()) {
            return failedOpen();
        }
    } catch (const ShutDownError&) {
        // The project file's messages end the start with the shut-down action; they have been
        // shown.
        return failedOpen();
    }
    ApplyProjectRunMode();
    if (const int result = StartUp(); result != 0) {
        return result;
    }
    if (m_RunnerGUI) {
        m_RunnerGUI->Run();
    }
    if (m_Signals) {
        m_Signals->ClearCloseAction();
    }
    m_RunnerGUI.reset();
    if (m_LoadServices) {
        m_LoadServices->StopStartupRead();
    }
    m_Runtime.reset();
    return ExitCode::Normal;
}

bool Application::ParseCommandLine(int& exitCode)
{
    exitCode = ExitCode::Normal;
    m_ProgramArguments = std::make_unique<ProgramArguments>();
    if (m_ProgramArguments->Process(m_Arguments) != 0) {
        exitCode = ExitCode::BadCommandLine;
        m_ExitCause = m_ProgramArguments->GetError();
        return false;
    }
    if (m_ProgramArguments->IsHelp()) {
        return false;
    }
    if (m_ProgramArguments->IsQuit()) {
        // Only processes of this very program file, never this one.
        Tiller::Utility::Process::CloseInstancesOf(Platform::CurrentExecutablePath());
        return false;
    }
    m_LogFolder = LogFolder(*m_ProgramArguments);
    if (m_ProgramArguments->IsDebug()) {
        m_LogOutput = std::make_unique<LogOutput>();
        OpenLogOutput(DebugLogOutput(*m_ProgramArguments, m_LogFolder));
        SetLogLevel(LogLevelFromName(m_ProgramArguments->GetLogLevel()));
        SetUpLogFilter(m_ProgramArguments->GetLogFilter());
        HALYARD_LOG(kc::Logger::Log::Info, "Setup")
            << "CommandLine: " << m_ProgramArguments->GetCommandLineText() << std::endl;
        MemoryTrace::Start();
    }
    return true;
}

bool Application::OpenProjectFile()
{
    m_ProjectFile = std::make_unique<Project::ProjectFile>(
        m_ProgramArguments->GetProjectDirectory(), m_ProgramArguments->GetVisualizationName());
    return m_ProjectFile->Open();
}

void Application::ApplyProjectRunMode()
{
    const std::uint8_t mode = m_ProjectFile->GetHeader().WebMode();
    if (mode != 1 && mode != 2) {
        return;
    }
    // A web option on the command line wins over the header.
    for (std::size_t i = 1; i < m_Arguments.size(); ++i) {
        std::string option = m_Arguments[i];
        for (char& c : option) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (option == "-web" || option == "-webdaemon") {
            return;
        }
    }
    m_ProgramArguments->SetGui(mode == 2);
    m_ProgramArguments->SetWebDaemon(true);
}

std::shared_ptr<Factory::Base> Application::CreateFactory()
{
    return Factory::Create(m_RunMode);
}

int Application::StartUp()
{
    const ProgramArguments& arguments = *m_ProgramArguments;
    m_RunMode = Factory::RunModeOf(arguments.IsHWS(), arguments.IsWebDaemon(), arguments.IsGui());
    SystemMessage::SetConsoleMode(m_RunMode == Factory::WebServerProcess);
    m_Factory = CreateFactory();
    const bool webServerProcess = m_RunMode == Factory::WebServerProcess;
    if (webServerProcess) {
        // A web-server process pairs with its daemon before anything else, so that the daemon
        // sees a process that it did not start, or that cannot reach it, end at once (a process
        // without the daemon's id and secret ends here with exit code 5).
        m_H2HModule = m_Factory->GetH2HModule(arguments.GetH2HPort());
        if (!ConnectToDaemon()) {
            WebInterface::DaemonClient::Destroy();
            return ExitCode::WebNotAvailable;
        }
    }
    Tiller::Utility::HalyardShutdownManager& shutdown =
        Tiller::Utility::HalyardShutdownManager::Instance();
    // The web-server processes of one daemon run side by side; none restarts another.
    if (!webServerProcess) {
        shutdown.WaitForPreviousInstance();
    }
    shutdown.SetBaseDirectory(arguments.GetProjectDirectory());
    ShowSplash();
    RegisterErrorWindow();

    m_CoreModule = m_Factory->GetCoreModule();
    if (!webServerProcess) {
        m_H2HModule = m_Factory->GetH2HModule(arguments.GetH2HPort());
    }
    m_TagModule = m_Factory->GetTagModule();
    m_CommEmulModule = m_Factory->GetCommEmulModule();
    m_Queue = std::make_unique<Platform::MessageQueue>();

    CreateRuntime();
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::LogTotals();
        MemoryTrace::LogAvailable("Before reading project");
    }
    int code = ExitCode::Normal;
    if (!ReadProject(code)) {
        return code;
    }
    m_DataPath = std::make_unique<RuntimeDataDirectory>(
        m_Runtime->IsSimulation(), m_Runtime->GetDataDirectory(), RuntimeImpl::IsPanelPc());
    if (const ConfigurationAbs* configuration = m_Runtime->GetConfiguration()) {
        m_H2HModule->SetRpcResponseTimeout(static_cast<int>(std::min<std::uint32_t>(
            configuration->GetRpcResponseTimeout(), std::numeric_limits<int>::max())));
        m_H2HModule->SetMaxMessageSize(configuration->GetH2HMaxMessageSize());
        if (auto* hws = dynamic_cast<Tag::ModuleHWS*>(m_TagModule.get())) {
            hws->SetAssignResultTimeout(static_cast<int>(std::min<std::uint32_t>(
                configuration->GetAssignResultTimeout(), std::numeric_limits<int>::max())));
        }
        if (auto* emulation = dynamic_cast<CommEmulH2H::ModuleHWS*>(m_CommEmulModule.get())) {
            emulation->GetRequestClient()->SetOutcomeTimeout(
                configuration->GetCommEmulationTimeout());
        }
    }
    // This thread runs the GUI from here on: a PLC that is down or silent must never hold it.
    const ConfigurationAbs* configuration = m_Runtime->GetConfiguration();
    Tag::PlcAccess::Instance().BoundReadsOf(std::this_thread::get_id(),
                                            configuration != nullptr
                                                ? configuration->GetGuiReadBoundMs()
                                                : ConfigurationAbs::DefaultGuiReadBoundMs);
    SetUpAlarms();
    if (!CreateRuntimeWindow()) {
        throw ShutDownError("The runtime window could not be created");
    }
    CreateRenderModel();
    CreatePrinter();
    CreateRunnerGUI();
    m_Factory->ConnectSystemMessages();
    CreateInputMedia();
    // The screen time-outs and the automatic logout count on this thread from here on.
    m_RunnerGUI->StartTimeoutThread();
    if (m_Signals) {
        // A signal closes the runtime window as its close box would; the window's close
        // handling on the GUI thread ends the main loop.
        // A script that holds the GUI thread ends at its next instruction, so that the close is
        // seen at once.
        Platform::Gui::RuntimeWindowAbs* window = m_Window.get();
        m_Signals->SetCloseAction([window] {
            Scripting::ScriptBudget::RequestStop();
            window->RequestClose();
        });
    }
    InstallScriptCloseProbe();
    AttachTouchVisualization();
    RunStartScript();
    if (!StartWebServer()) {
        return ExitCode::WebNotAvailable;
    }
    PerformPendingScreenChange();
    m_RuntimeWindow->Show();
    Splash::Close();
    HALYARD_LOG(kc::Logger::Log::Info, "Setup") << "Start-up finished" << std::endl;
    return ExitCode::Normal;
}

bool Application::StartWebServer()
{
    if (m_RunMode == Factory::WebServerProcess) {
        // The browser's link must still be there: the start-up took long enough to lose it.
        WebInterface::DaemonClient& client = WebInterface::DaemonClient::Instance();
        if (!client.IsConnected()) {
            m_ExitCause = "The link to the web daemon was lost during the start-up";
            HALYARD_LOG(kc::Logger::Log::Error, "WebVisu") << m_ExitCause << std::endl;
            return false;
        }
        client.SetInactivityTimeout(m_Runtime->GetWebSessionTimeout());
        return true;
    }
    if (m_RunMode != Factory::WebDaemon && m_RunMode != Factory::WebDaemonWithGui) {
        return true;
    }
    m_WebServer.reset(WebInterface::CorvinWebServer::Create(m_H2HModule->GetPort()));
    if (!m_WebServer) {
        m_ExitCause = "The web server could not be created";
        return false;
    }
    WebInterface::CorvinWebServer& server = *m_WebServer;
    const std::string project = m_ProgramArguments->GetProjectDirectory();
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    if (m_Runtime->GetWebUseCertificate() != 0) {
        server.SetTlsFiles(mapper->Resolve(m_Runtime->GetWebCertificatePath()),
                           mapper->Resolve(m_Runtime->GetWebPrivateKeyPath()),
                           m_Runtime->GetWebRedirectHttp());
    } else {
        server.SetTlsFiles({}, {}, m_Runtime->GetWebRedirectHttp());
    }
    server.SetCertificateDirectory(m_Runtime->GetDataDirectory());
    server.SetConnectionLimit(m_Runtime->GetWebMaxClients());
    if (const ConfigurationAbs* configuration = m_Runtime->GetConfiguration()) {
        server.SetMemoryThreshold(configuration->GetHWSMemoryThreshold());
        server.SetRedirectPort(configuration->GetWebRedirectPort());
        const ConfigurationAbs::WebGuard keys = configuration->GetWebGuard();
        WebInterface::WebGuardSettings guard;
        guard.login = {keys.loginFreeAttempts, keys.loginDelayMs, keys.loginDelayMaxMs,
                       keys.loginLockoutAfter, keys.loginLockoutSeconds * 1000};
        guard.sessionLifetimeMs = keys.sessionLifetimeSeconds * 1000;
        guard.handshakeSeconds = keys.handshakeSeconds;
        guard.handshakesPerAddress = keys.handshakesPerAddress;
        guard.hwsLogsKept = keys.hwsLogsKept;
        server.SetGuard(guard);
    }
    // The processes' logs go with the daemon's own, not into whatever folder it was started from.
    server.SetHwsProgram(Platform::CurrentExecutablePath(), m_Arguments, m_LogFolder);
    std::weak_ptr<H2H::ModuleAbs> link = m_H2HModule;
    server.SetLinkPeers(
        [link](std::uint32_t id, const H2H::Secret& secret) {
            if (auto module = link.lock()) {
                module->AddPeer(id, secret);
            }
        },
        [link](std::uint32_t id) {
            if (auto module = link.lock()) {
                module->RemovePeer(id);
            }
        });
    if (!server.ReadVisuConfig(project + "appl/" + "/visu.cnf")) {
        m_ExitCause = "The visualisation configuration " + project + "appl/visu.cnf cannot be read";
        return false;
    }
    // A server that cannot start has said why; the runtime goes on without it.
    server.Start(m_Runtime->GetWebServerPort(), project + "/web", project + "/appl/fonts");
    return true;
}

bool Application::ConnectToDaemon()
{
    const ProgramArguments& arguments = *m_ProgramArguments;
    WebInterface::DaemonClient& client = WebInterface::DaemonClient::Instance();
    if (!client.Connect(arguments.GetVisualizationName(), arguments.GetWebClientPort())) {
        m_ExitCause = "The link to the web daemon on port " +
                      std::to_string(arguments.GetWebClientPort()) + " could not be made";
        HALYARD_LOG(kc::Logger::Log::Error, "WebVisu") << m_ExitCause << std::endl;
        return false;
    }
    client.SetPeerHandler([](const std::string& peer) {
        if (HalyardLogServer* log = HalyardLogServer::Instance()) {
            log->LogClientConnect(peer);
        }
    });
    if (!client.WaitUntilConnected()) {
        m_ExitCause = "The web daemon on port " + std::to_string(arguments.GetWebClientPort()) +
                      " did not pair with this web-server process";
        return false;
    }
    return true;
}

void Application::InstallScriptCloseProbe()
{
    // The window's close box reaches this thread's queue only when the thread reads the window
    // system's events, which a script holding the thread does not: the script looks for the close
    // now and then, and ends at its next instruction as it does on a close signal. The close
    // itself stays queued for the main loop.
    Platform::Gui::RuntimeWindowAbs* window = m_Window.get();
    const std::thread::id guiThread = std::this_thread::get_id();
    Scripting::ScriptBudget::SetCloseProbe([window, guiThread] {
        if (std::this_thread::get_id() != guiThread) {
            return false;
        }
        Platform::Message close;
        return window->Queue().Peek(close, window->Handle(), Platform::Msg::Close,
                                    Platform::Msg::Close, Platform::PeekMode::NoRemove);
    });
}

void Application::RunStartScript()
{
    Scripting::ScriptsAbs* scripts = m_Runtime->GetScripts();
    const std::uint16_t number = m_Runtime->GetStartScriptId();
    if (scripts == nullptr || !scripts->HasScript(number)) {
        return;
    }
    bool screenChanged = false;
    scripts->Execute(number, false, &screenChanged);
    RootVisualization* root = RootOf(*m_RunnerGUI);
    if (screenChanged && root != nullptr) {
        root->ClearPendingScreenChange();
    }
}

void Application::PerformPendingScreenChange()
{
    RootVisualization* root = RootOf(*m_RunnerGUI);
    if (root == nullptr || !root->HasPendingScreenChange()) {
        HALYARD_LOG(kc::Logger::Log::Info, "Setup") << "No start screen" << std::endl;
        return;
    }
    if (root->PerformPendingScreenChange()) {
        HALYARD_LOG(kc::Logger::Log::Info, "Setup")
            << "Start screen " << root->GetCurrentScreenId() << " shown" << std::endl;
    } else {
        HALYARD_LOG(kc::Logger::Log::Info, "Setup")
            << "The start screen could not be shown" << std::endl;
    }
}

void Application::ShowSplash()
{
    // A web-server process never opens a window of the window system: it draws for a browser.
    m_HasDisplay = m_RunMode != Factory::WebServerProcess && HasDisplay();
    if (m_HasDisplay) {
        StartupWindows::Install();
        Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    } else {
        Splash::Set(std::make_shared<SplashScreenModelNull>());
    }
    Splash::SetStatus("Booting runtime...");
}

void Application::RegisterErrorWindow()
{
    if (m_RunMode == Factory::WebServerProcess) {
        // Its messages go to the console and the log.
        m_SystemMessageObserver.reset();
        return;
    }
    // Without a display the lines go to the standard output, where nobody needs a pause to
    // read them before the process ends.
    auto window =
        m_HasDisplay
            ? std::make_shared<SystemMessagesErrorWindow>(StartupWindows::CreateBootErrorSurface())
            : std::make_shared<SystemMessagesErrorWindow>(CreateConsoleBootErrorSurface(),
                                                          std::chrono::milliseconds(0));
    SystemMessage::ObserverOS::SetErrorWindow(std::move(window));
    // From here on the hub holds the only reference.
    m_SystemMessageObserver.reset();
}

void Application::CreateRuntime()
{
    const ProgramArguments& arguments = *m_ProgramArguments;
    m_Runtime = std::make_unique<RuntimeImpl>(
        arguments.IsCommOff(), arguments.IsSimulation(), arguments.IsAtfTest(), m_Factory,
        m_TagModule->GetControlStatusService(), m_TagModule->GetConnectionStatus());
    m_Factory->AttachRuntime(m_Runtime.get());
    m_TagModule->GetConnectionStatus()->SetRuntime(m_Runtime.get());
    // The touch lock and backlight owner; system values that the project does not define are
    // simply not there for it.
    RuntimeImpl* runtime = m_Runtime.get();
    auto systemValues = [runtime](std::uint32_t id) -> Tag::Value* {
        try {
            return runtime->GetSystemValue(id);
        } catch (const UnkownSystemValueID&) {
            return nullptr;
        }
    };
    auto touch = std::make_shared<Tiller::Touch::Manager>(
        systemValues, std::make_shared<Tiller::Touch::detail::BacklightHalyard>(
                          systemValues, *Tag::ValueManager::Instance(),
                          std::make_shared<Tiller::Touch::detail::HwapiBacklight>()));
    // The status words report the lock also in a project without the touch-locked system value.
    touch->SetLockedReport([runtime](bool locked) {
        if (Tag::CS::ServiceAbs* service = runtime->GetControlStatusService()) {
            service->SetTouchLocked(locked);
        }
    });
    m_Runtime->SetTouchManager(std::move(touch));
    m_Runtime->SetVisualizationName(arguments.GetVisualizationName());
    m_Runtime->SetVisualizationGroup(arguments.GetVisualizationGroup());
}

bool Application::ReadProject(int& code)
{
    code = ExitCode::ProjectNotRead;
    Splash::SetStatus("Reading project file...");
    // Made one after the other: the order of a call's arguments is not fixed.
    std::shared_ptr<Tag::FactoryAbs> tagFactory = m_Factory->CreateTagFactory();
    std::shared_ptr<Deserialization::FactoryAbs> deserialization =
        m_Factory->CreateDeserializationFactory();
    m_LoadServices = std::make_unique<LoadServices>(m_Factory, std::move(deserialization),
                                                    std::move(tagFactory));
    m_LoadServices->SetSplashStatusSink([](const std::string& text) { Splash::SetStatus(text); });
    try {
        Project::ProjectReader reader(m_ProgramArguments->GetProjectDirectory(),
                                      m_ProjectFile->GetHeader(), m_ProjectFile->GetStream(),
                                      *m_LoadServices);
        if (!reader.Read(*m_Runtime)) {
            return false;
        }
    } catch (const ShutDownError&) {
        throw;
    } catch (const std::exception& error) {
        // A damaged project: accessor range errors, inconsistent structures, unknown system
        // values, value-pool errors. The start ends with its text and exit code 2.
        SystemMessage::PostError(error.what());
        return false;
    }
    m_ProjectFile.reset();
    m_Runtime->SetNoImagePrefetch(m_ProgramArguments->IsNoImagePrefetch() ? 1 : 0);
    m_DisplayWidth = m_Runtime->GetDisplayWidth();
    m_DisplayHeight = m_Runtime->GetDisplayHeight();
    m_TagModule->SetTextTable(m_Runtime->GetTextTableShared());
    return true;
}

void Application::SetUpAlarms()
{
    Alarm::SetUpAlarmSink(*m_Runtime, *m_Factory->CreateAlarmFactory());
}

bool Application::CreateRuntimeWindow()
{
    Splash::SetStatus("Create runtime window...");
    if (m_RunMode == Factory::WebServerProcess) {
        return CreateWebProcessWindow();
    }
    const bool simulation = m_ProgramArguments->IsSimulation();
    const std::string name = simulation ? "Corvin Simulator" : "Corvin Runtime";
    const std::string title =
        name + " - \"" + TitlePath(m_ProgramArguments->GetProjectDirectory(), simulation) + "\"";
    ChooseVideoDriver();
    Wnd::WindowContext context;
    context.queue = m_Queue.get();
    if (ConfigurationAbs* configuration = m_Runtime->GetConfiguration()) {
        context.store = Wnd::PositionStoreOf(*configuration);
    }
    // Closing the window ends the main loop; headless as well as with a display.
    Platform::MessageQueue* queue = m_Queue.get();
    context.shutDownGui = [queue] { queue->PostQuit(0); };
    std::string error;
    std::shared_ptr<Wnd::Window> window =
        Wnd::CreateMainWindow(static_cast<int>(m_DisplayWidth), static_cast<int>(m_DisplayHeight),
                              title, std::move(context), error);
    if (!window) {
        SystemMessage::PostError("The runtime window could not be created: " + error);
        return false;
    }
    m_RuntimeWindow = window;
    window->RestorePosition();
    // The renderer and the runner GUI draw on the platform window, which lives as long as the
    // runtime window does.
    m_Window =
        std::shared_ptr<Platform::Gui::RuntimeWindowAbs>(window, &window->GetPlatformWindow());
    return true;
}

bool Application::CreateWebProcessWindow()
{
    Wnd::WindowContext context;
    context.queue = m_Queue.get();
    // The daemon ends the process when the browser's session ends; the link's loss shuts the
    // GUI down through the daemon client.
    Platform::MessageQueue* queue = m_Queue.get();
    context.shutDownGui = [queue] { queue->PostQuit(0); };
    std::shared_ptr<Wnd::Window> window = Wnd::CreateHwsWindow(
        static_cast<int>(m_DisplayWidth), static_cast<int>(m_DisplayHeight), std::move(context));
    if (!window) {
        SystemMessage::PostError("The runtime window could not be created");
        return false;
    }
    m_RuntimeWindow = window;
    m_Window =
        std::shared_ptr<Platform::Gui::RuntimeWindowAbs>(window, &window->GetPlatformWindow());
    // The browser's pointer and keys arrive as messages of this window.
    WebInterface::DaemonClient::Instance().SetInputWindow(m_Queue.get(), window->GetHandle());
    return true;
}

void Application::CreateRenderModel()
{
    if (m_RunMode == Factory::WebServerProcess) {
        WebInterface::DaemonClient& client = WebInterface::DaemonClient::Instance();
        m_WebHost =
            std::make_unique<WebProcessHost>(*m_Runtime, m_ProgramArguments->GetProjectDirectory(),
                                             [this] { return m_RunnerGUI.get(); });
        client.SetHost(m_WebHost.get());
        m_RenderModel = std::make_shared<WebInterface::WebRenderModel>(
            client, m_DisplayWidth, m_DisplayHeight,
            FrameSettingsOf(m_Runtime->GetSettingsRecord()), true, [this]() -> FontTable* {
                return m_RunnerGUI ? &m_RunnerGUI->GetFontTable() : nullptr;
            });
        return;
    }
    m_RenderModel = std::make_shared<Rnd::RendererModelPlatform>(
        m_Window, FrameSettingsOf(m_Runtime->GetSettingsRecord()), true,
        m_ProgramArguments->IsSimulation());
}

void Application::CreatePrinter()
{
    // The picture the renderer keeps of the last frame, at the project's display size; the
    // part beyond the window is black, as in a screenshot. Where the frame covers the display
    // it is taken as the driver keeps it, and the print job turns it.
    auto buffer = std::make_shared<Tiller::Print::PictureBuffer>();
    auto frames = [this, buffer](uint32_t width, uint32_t height, Tiller::Print::Picture& picture) {
        auto* model = dynamic_cast<Rnd::RendererModelPlatform*>(m_RenderModel.get());
        if (model == nullptr || model->Wrapper() == nullptr)
            return false;
        const CGUIRect area(0, 0, static_cast<float>(width), static_cast<float>(height));
        picture.pixels = buffer->Take();
        picture.width = picture.stride = static_cast<int32_t>(width);
        picture.height = picture.rows = static_cast<int32_t>(height);
        uint32_t keptWidth = 0, keptHeight = 0;
        picture.bottomUpBgra =
            model->Wrapper()->ReadFrameAsKept(area, *picture.pixels, keptWidth, keptHeight);
        if (picture.bottomUpBgra)
            return true;
        const CGUIImageData frame = model->Wrapper()->ReadFrame(area);
        std::vector<uint8_t>& pixels = *picture.pixels;
        pixels.assign(std::size_t{width} * height * 4, 0);
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0xFF;
        const uint32_t rows = std::min(frame.height, height);
        const uint32_t columns = std::min(frame.width, width);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(&pixels[std::size_t{y} * width * 4],
                        &frame.pixels[std::size_t{y} * frame.width * 4], std::size_t{columns} * 4);
        return true;
    };
    m_PrintHost = std::make_unique<RuntimePrintHost>(*m_Runtime, frames);
    m_Runtime->SetPrinter(
        m_Factory->CreatePrinter(*m_PrintHost, RuntimePrintHost::PdfFolderOf(*m_Runtime)));
}

void Application::CreateRunnerGUI()
{
    // The screenshot functions write the display as the project sizes it.
    auto capture = [this](const std::string& path) {
        auto* model = dynamic_cast<Rnd::RendererModelPlatform*>(m_RenderModel.get());
        return model != nullptr && model->SaveScreenAsBitmap(path, m_Runtime->GetDisplayWidth(),
                                                             m_Runtime->GetDisplayHeight());
    };
    Wnd::Window* window = m_RuntimeWindow.get();
    auto showFrame = [window](bool visible) { window->SetFrameVisible(visible); };
    m_RunnerServices = std::make_unique<ProgramRunnerServices>(
        *m_Runtime, m_LoadServices ? m_LoadServices->GetScriptHost() : nullptr, capture, showFrame);
    RunnerGUIImpl::Mode mode = RunnerGUIImpl::Mode::Runtime;
    if (m_RunMode == Factory::WebServerProcess) {
        mode = RunnerGUIImpl::Mode::WebServer;
        m_RunnerServices->SetLanguageChange([](uint8_t language) {
            WebInterface::DaemonClient::Instance().OnLanguageChanged(language);
        });
    }
    std::shared_ptr<RunnerGUIImpl> runner =
        RunnerGUIImpl::Create(*m_RunnerServices, *m_Window, mode);
    if (m_RunMode == Factory::WebServerProcess) {
        // A screen that does not change draws no frame, and only a frame's end services the
        // link: the browser's input, its requests and the daemon's pings are read here as well.
        runner->AddPeriodicJob([] { WebInterface::DaemonClient::Instance().Service(0); },
                               WebInterface::DaemonClient::DefaultFrameIntervalMs);
    }
    m_RunnerGUI = std::move(runner);
}

void Application::CreateInputMedia()
{
    // Closing, the system menu and the contacts are the runtime window's; the rest is the kit's.
    WndExtras::SystemMenu menu;
    Runtime* runtime = m_Runtime.get();
    menu.showComPortDialog = [runtime] { Controls::OpenComPortDialog(runtime); };
    menu.showAboutDialog = [] { Controls::OpenAboutDialog(); };
    Wnd::Window& window = *m_RuntimeWindow;
    const auto byWindow = [&window, &menu](ET::InputMediaBase& media) {
        media.SetWindowProc(Wnd::MainWindowProcedure(window, std::move(menu)));
    };
    try {
        m_InputMedia = m_Factory->CreateInputMedia(*m_RunnerServices, *m_Window, byWindow);
    } catch (const std::exception&) {
        HALYARD_LOG(kc::Logger::Log::Error, "Application")
            << "ConstructEventClasses: Could not create input media.\n";
        throw Exception("ConstructEventClasses: Could not create input media.");
    }
}

void Application::AttachTouchVisualization()
{
    if (Startup::ScreenOverlays* overlays = m_RunnerServices->GetScreenOverlays()) {
        overlays->AttachTouchManager();
    }
}

int RunApplication(int argc, char** argv)
{
    // Before any thread exists, so that every thread keeps the close signals blocked.
    CloseSignals signals;
    Application::ArgumentList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    Application application(std::move(arguments), &signals);
    return application.Run();
}

} // namespace Startup
