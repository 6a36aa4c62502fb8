// The web-server processes of a daemon: started with posix_spawn of this program, watched
// without blocking, and every one reaped; one still running some time after its session ended
// gets SIGTERM, and SIGKILL after a further while.
#pragma once

#include <h2h/Hello.h>

#include <platform/Process.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WebInterface {

// Exit codes as the close reason 4002 reports them.
constexpr int ExitCodeStillActive = 259;
constexpr int ExitCodeUnreadable = 65535;

struct HwsLaunch
{
    std::string visuGroup;
    std::string visuName;
    std::uint16_t daemonLinkPort = 0;
    std::uint16_t h2hPort = 0;
    H2H::Credentials credentials;
};

class HwsProcesses
{
public:
    static constexpr std::uint32_t TerminateAfterMs = 10000;
    static constexpr std::uint32_t KillAfterMs = 5000;

    static constexpr std::size_t DefaultLogsKept = 20;

    // program: the executable; ownArguments: the daemon's own argument vector (argv[0] first);
    // logFolder: where the processes' logs go (ending in "/"; empty: the working directory);
    // logsKept: how many processes' logs the folder keeps, the newest (0: all).
    HwsProcesses(std::string program, std::vector<std::string> ownArguments,
                 std::function<std::uint32_t()> ticks, std::string logFolder = {},
                 std::size_t logsKept = DefaultLogsKept);
    ~HwsProcesses();
    HwsProcesses(const HwsProcesses&) = delete;
    HwsProcesses& operator=(const HwsProcesses&) = delete;

    // The argument vector of a launch: the daemon's own, then -web, -visu, -h2hPort and
    // -dbglogpath.
    std::vector<std::string> Arguments(const HwsLaunch& launch) const;
    // 0 and the child, or the errno value. The child finds its id in its environment and its
    // secret on its descriptor 3, a pipe (H2H::Launch). Old logs beyond the number kept go first.
    int Start(const HwsLaunch& launch, Platform::ProcessId& pid);

    // The child's exit code (128 + signal number when a signal ended it), ExitCodeStillActive
    // while it runs after waitMs, ExitCodeUnreadable when this process has no such child. Reaps
    // it.
    int ExitCode(Platform::ProcessId pid, std::uint32_t waitMs = 0);
    // Kills a child that should have ended; its exit code then tells the signal.
    void Kill(Platform::ProcessId pid);
    // The session of the child ended: it is watched until it ends, and ended when it does not.
    void Abandon(Platform::ProcessId pid);
    // Reaps, terminates and kills abandoned children as their time comes; once a second.
    void Watch();
    // Ends every child that is left (SIGTERM, then SIGKILL), waiting at most the given time.
    void EndAll(std::uint32_t waitMs);

    std::size_t Running() const { return m_Children.size(); }

private:
    struct Child
    {
        Platform::ProcessId pid = 0;
        bool exited = false;
        int exitCode = ExitCodeStillActive;
        bool abandoned = false;
        std::uint32_t abandonedAt = 0;
        bool terminated = false;
        std::uint32_t terminatedAt = 0;
        std::string logName; // kept while the process runs
    };

    Child* Find(Platform::ProcessId pid);
    void PruneLogs();
    void Poll(Child& child, std::uint32_t waitMs = 0);

    std::string m_Program;
    std::vector<std::string> m_OwnArguments;
    std::function<std::uint32_t()> m_Ticks;
    std::string m_LogFolder;
    std::size_t m_LogsKept;
    std::vector<Child> m_Children;
};

} // namespace WebInterface
