// The process-level object of the runtime: it reads the command line, opens the project file,
// runs the start-up sequence of its run mode, drives the main loop until the runtime window
// closes and releases everything in a fixed order. Everything runs on the thread that called Run,
// which becomes the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProgramArguments;
class RunnerGUI;
class RuntimeImpl;

namespace Factory {
class Base;
}

namespace Platform {
class MessageQueue;
namespace Gui {
class RuntimeWindowAbs;
}
} // namespace Platform

namespace Project {
class ProjectFile;
}

namespace Rnd {
class RendererModelAbs;
}

namespace ET {
class InputMediaBase;
}

namespace Tiller::Core {
class Module;
class ModuleBase;
} // namespace Tiller::Core

namespace Tag {
class ModuleAbs;
}

namespace H2H {
class ModuleAbs;
}

class RuntimeDataDirectory;
class ProgramRunnerServices;

namespace Wnd {
class Window;
}

namespace SystemMessage {
class ObserverOS;
}

namespace WebInterface {
class CorvinWebServer;
}

namespace Startup {

class CloseSignals;
class LoadServices;
class RuntimePrintHost;
class WebProcessHost;

// The exit codes of Run.
namespace ExitCode {
constexpr int Normal = 0;
constexpr int ProjectNotRead = 2;
constexpr int WebNotAvailable = 3;
constexpr int BadCommandLine = 4;
constexpr int ShutDown = 5;
constexpr int ProjectNotFound = 6;
} // namespace ExitCode

class ExitCauseRecorder;

class Application
{
public:
    using ArgumentList = std::vector<std::string>;

    // signals: where SIGTERM and SIGINT arrive; they close the runtime window once it exists.
    explicit Application(ArgumentList arguments, CloseSignals* signals = nullptr);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The exception frame around Execute: a ShutDownError gives 5 (its text shown when it asks
    // for that); any other exception is shown in the fatal box and passed on.
    int Run();

protected:
    int Execute();
    // True to go on; false to end with the exit code it stored.
    virtual bool ParseCommandLine(int& exitCode);
    // The project header may make the process a web daemon.
    virtual void ApplyProjectRunMode();
    virtual std::shared_ptr<Factory::Base> CreateFactory();
    // 0, or the exit code that ends the start.
    virtual int StartUp();
    bool OpenProjectFile();
    // The first screen change: the root's pending screen (the project's start screen), logged.
    virtual void PerformPendingScreenChange();

    // Set by StartUp, for tests.
    int GetRunMode() const { return m_RunMode; }
    RuntimeImpl* GetRuntime() const { return m_Runtime.get(); }

private:
    // Says why the program ends with a code other than 0: one line on stderr and in the runner
    // log, whatever the debug level. cause empty: the cause the start recorded, else the first
    // system message that ended the start, else the last error message, else the code's meaning.
    void ReportExit(int code, std::string cause = {});
    // Registers the observer that shows system messages until the runner GUI shows them.
    void CreateSystemMessageObserver();
    // The mode's printer into the runtime, before the runner GUI opens it.
    void CreatePrinter();
    // The window splash where a display is there, else the null one.
    void ShowSplash();
    // The boot error log for the observer: a window, or the standard output without a display.
    void RegisterErrorWindow();
    void CreateRuntime();
    // Web-server process only: connects to the daemon's link and waits until the browser is
    // ready; false ends the start-up with exit code 3.
    bool ConnectToDaemon();
    // False with code 2 when the project cannot be read; exceptions of a damaged project are
    // turned into a system message and a failed read here.
    bool ReadProject(int& code);
    void SetUpAlarms();
    bool CreateRuntimeWindow();
    // The hidden window of a web-server process, whose input comes from the browser.
    bool CreateWebProcessWindow();
    void CreateRenderModel();
    void CreateRunnerGUI();
    void CreateInputMedia();
    // The touch manager gets the root visualization's overlay and its controller's callbacks.
    void AttachTouchVisualization();
    // A running script ends when the window is closed, though its close event waits unread.
    void InstallScriptCloseProbe();
    // The project's start script; a screen change of its own replaces the start screen.
    void RunStartScript();
    // A web daemon's server; false when the visualisation configuration cannot be read.
    bool StartWebServer();

    // In the order of their release, last to first.
    ArgumentList m_Arguments;
    CloseSignals* m_Signals;
    std::unique_ptr<ProgramArguments> m_ProgramArguments;
    // The folder of the runner log and the default debug log; empty for none.
    std::string m_LogFolder;
    // Why the start ended, where the step that ended it knows better than its messages.
    std::string m_ExitCause;
    std::shared_ptr<ExitCauseRecorder> m_ExitCauses;
    int m_RunMode = 0;
    // Held from the start until the boot error log is registered; then only the hub holds it.
    std::shared_ptr<SystemMessage::ObserverOS> m_SystemMessageObserver;
    bool m_HasDisplay = false;
    // Registers the calling thread with the hardware access service while the application lives.
    struct HardwareRegistration
    {
        HardwareRegistration();
        ~HardwareRegistration();
    } m_HardwareRegistration;
    // Its destruction ends the process-wide shutdown manager, which runs its finalisation.
    struct ShutdownManagerLifetime
    {
        ~ShutdownManagerLifetime();
    } m_ShutdownManagerLifetime;
    // Its destruction ends a web-server process's daemon client, after everything that draws
    // through it.
    struct DaemonClientLifetime
    {
        ~DaemonClientLifetime();
    } m_DaemonClientLifetime;
    // Its destruction closes the log output that -debug opened.
    struct LogOutput
    {
        ~LogOutput();
    };
    std::unique_ptr<LogOutput> m_LogOutput;
    // The GUI thread's queue: its timers are cancelled by what the modules release, so it goes
    // after them.
    std::unique_ptr<Platform::MessageQueue> m_Queue;
    std::shared_ptr<Factory::Base> m_Factory;
    std::shared_ptr<Tiller::Core::Module> m_CoreModule;
    std::shared_ptr<H2H::ModuleAbs> m_H2HModule;
    std::shared_ptr<Tiller::Core::ModuleBase> m_CommEmulModule;
    std::shared_ptr<Tag::ModuleAbs> m_TagModule;
    // Holds the communications' load objects: they go after the runtime, before the tag module.
    std::unique_ptr<LoadServices> m_LoadServices;
    std::shared_ptr<Rnd::RendererModelAbs> m_RenderModel;
    // The runtime's printer refers to it: it goes after the runtime.
    std::unique_ptr<RuntimePrintHost> m_PrintHost;
    std::unique_ptr<RuntimeImpl> m_Runtime;
    std::unique_ptr<ProgramRunnerServices> m_RunnerServices;
    std::uint32_t m_DisplayWidth = 0;
    std::uint32_t m_DisplayHeight = 0;
    std::shared_ptr<Wnd::Window> m_RuntimeWindow;
    // The platform window of the runtime window, sharing its ownership.
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> m_Window;
    // The input-lock holder owns the input media; the handle's release lets go of it.
    std::shared_ptr<void> m_InputMedia;
    std::shared_ptr<RunnerGUI> m_RunnerGUI;
    std::unique_ptr<Project::ProjectFile> m_ProjectFile;
    // The machine's data directory of the run, where the emulated non-volatile memories live.
    std::unique_ptr<RuntimeDataDirectory> m_DataPath;
    // A web daemon's server: it goes first, ending its web-server processes.
    std::unique_ptr<WebInterface::CorvinWebServer> m_WebServer;
    // What a web-server process's daemon client reaches of the runtime and the runner GUI.
    std::unique_ptr<WebProcessHost> m_WebHost;
};

// What the launcher runs: the application over the program's arguments; its exit code.
int RunApplication(int argc, char** argv);

} // namespace Startup
