// Ends the runtime on request, restarts it through relaunchwarden, keeps a restarted instance
// behind the one it replaces and runs the site command stored by a restart at exit.
#pragma once

#include <platform/NamedMutex.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tiller::Utility {

class GuiShutdownAbs;

// All operations run on the main thread; the named mutex is the only link between processes.
class HalyardShutdownManager
{
public:
    static constexpr const char* RestartingMutexName = "HalyardRestartingMutex";
    static constexpr const char* LogChannel = "HalyardShutdownManager";
    // The restart coordinator's file name, looked for beside the running program.
    static constexpr const char* CoordinatorFileName = "relaunchwarden";

    static HalyardShutdownManager& Instance();
    // Destroys the instance (its destructor runs Finalize); harmless when there is none.
    static void Destroy();

    ~HalyardShutdownManager();
    HalyardShutdownManager(const HalyardShutdownManager&) = delete;
    HalyardShutdownManager& operator=(const HalyardShutdownManager&) = delete;

    // The GUI whose shut-down sequence RequestShutdown and Restart start. Held weakly: a GUI that
    // is gone is simply not asked.
    void SetGui(const std::shared_ptr<GuiShutdownAbs>& gui);
    // The project directory with its trailing "/"; stored by the start-up after
    // WaitForPreviousInstance.
    void SetBaseDirectory(const std::string& directory) { m_BaseDirectory = directory; }
    const std::string& GetBaseDirectory() const { return m_BaseDirectory; }
    const std::string& GetCustomCommand() const { return m_CustomCommand; }

    // Takes the restarting mutex, waiting as long as another instance holds it, and keeps it
    // until Finalize, so that the next instance waits until this one has run its custom command.
    // Always true; without a lock directory nothing is held and nothing waits.
    bool WaitForPreviousInstance();
    bool HoldsRestartingMutex() const { return m_RestartingMutex.IsLocked(); }

    // Starts the GUI's shut-down sequence. Always true.
    bool RequestShutdown();

    // Starts the GUI's shut-down sequence, then relaunchwarden from the program's directory with
    // the arguments: this process's id, the program's path, and this process's own argument
    // vector (argv[0] first), each as one entry. On success the command becomes the custom
    // command and the result is true. A missing relaunchwarden is logged; a failing start is not.
    bool Restart(const std::string& customCommand);

    // Starts the restart coordinator (program, its argument vector); true when it runs. Tests
    // put a recorder here; empty: the coordinator is started as a process of its own.
    using CoordinatorStarter =
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
    void SetCoordinatorStarter(CoordinatorStarter starter)
    {
        m_StartCoordinator = std::move(starter);
    }

    // Runs a site command: its first entry (SplitCommandTokens) names a file directly inside
    // base + "custom/" (a plain name: no separator, no "..", only letters, digits, ".", "_", "-",
    // "+" and bytes from 0x80 up) whose real path lies inside that folder; the other entries are
    // its arguments. The file is executed itself, never through a shell, and waited for without
    // time-out. What ran and how it ended are logged; a refused or failed command is logged as an
    // error and the caller goes on.
    void RunCustomCommand(const std::string& command, const std::string& base);

    // While the restarting mutex is held: runs the custom command, if any, then releases the
    // mutex. Does nothing otherwise.
    void Finalize();

private:
    HalyardShutdownManager() = default;

    void StartGuiShutdown();

    Platform::NamedMutex m_RestartingMutex;
    std::string m_CustomCommand;
    std::string m_BaseDirectory;
    std::weak_ptr<GuiShutdownAbs> m_Gui;
    CoordinatorStarter m_StartCoordinator;
};

} // namespace Tiller::Utility
