/*
 * Starts child processes, hands each its credentials, and follows them until they have ended.
 * Start adds an entry to m_Children, and the other methods look processes up there by process id.
 * There is no timer inside: exits are noticed and overdue children signalled only when a method
 * such as Watch is called, so the owner must call it repeatedly. Abandon begins the countdown for
 * one child, while EndAll, also run on destruction, ends them all and blocks until that is done.
 */
#include <webserver/HwsProcesses.h>

#include <h2h/LaunchCredentials.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

namespace WebInterface {

HwsProcesses::HwsProcesses(std::string program, std::vector<std::string> ownArguments,
                           std::function<std::uint32_t()> ticks, std::string logFolder,
                           std::size_t logsKept)
    : m_Program(std::move(program)), m_OwnArguments(std::move(ownArguments)),
      m_Ticks(std::move(ticks)), m_LogFolder(std::move(logFolder)), m_LogsKept(logsKept)
{
    if (m_OwnArguments.empty()) {
        // The list needs a first element because by convention a program finds its own name there,
        // ahead of the options Arguments appends.
        m_OwnArguments.push_back(m_Program);
    }
}

HwsProcesses::~HwsProcesses()
{
    // Destruction can take these five seconds plus KillAfterMs, and then as long as killed
    // children need to go.
    EndAll(5000);
}

std::vector<std::string> HwsProcesses::Arguments(const HwsLaunch& launch) const
{
    std::vector<std::string> arguments = m_OwnArguments;
    arguments.insert(arguments.end(),
                     {"-web", std::to_string(launch.daemonLinkPort), "-visu",
                      launch.visuGroup + "@" + launch.visuName, "-h2hPort",
                      std::to_string(launch.h2hPort), "-dbglogpath",
                      m_LogFolder + "Hws" + H2H::Hello::IdText(launch.credentials.id) + ".log"});
    return arguments;
}

// Returns 0 and records the child, or returns an error number and records nothing. Both pipe ends
// are closed on every path after the pipe exists.
int HwsProcesses::Start(const HwsLaunch& launch, Platform::ProcessId& pid)
{
    // The secret goes through a pipe that only the child inherits: an environment can be read
    // in /proc by the same user for as long as the child lives, and it is copied into every
    // program the child starts.
    int secretPipe[2];
    // O_CLOEXEC keeps both ends out of any other program started meanwhile.
    if (pipe2(secretPipe, O_CLOEXEC) != 0) {
        return errno;
    }
    std::string secret = H2H::Hello::SecretText(launch.credentials.secret);
    // The secret is written before the child exists, so it must fit in the pipe's buffer, as
    // nobody is reading yet. A short write counts as failure.
    const bool written =
        write(secretPipe[1], secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    // Unlike a plain memset, explicit_bzero is not optimised away when the string is not read
    // again.
    explicit_bzero(secret.data(), secret.size());
    // With the write end closed, the child reads end of file after the secret instead of waiting
    // for more.
    close(secretPipe[1]);
    if (!written) {
        close(secretPipe[0]);
        return EPIPE;
    }
    std::vector<std::string> environment;
    const std::string idPrefix = std::string(H2H::Launch::IdVariable) + "=";
    // Copies the environment without inherited launch entries, so a child cannot pick up its
    // parent's credentials. The secret's name is matched without "=", so longer names that begin
    // with it are dropped too.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const bool ours = std::strncmp(*entry, idPrefix.c_str(), idPrefix.size()) == 0 ||
                          std::strncmp(*entry, H2H::Launch::SecretVariable,
                                       std::strlen(H2H::Launch::SecretVariable)) == 0;
        if (!ours) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(idPrefix + H2H::Hello::IdText(launch.credentials.id));
    // The child's descriptor 3 (SpawnProcessWithDescriptor).
    environment.push_back(std::string(H2H::Launch::SecretDescriptorVariable) + "=3");
    // Pruning comes before the spawn so that there is room for the log of the new process.
    PruneLogs();
    const int error = Platform::SpawnProcessWithDescriptor(m_Program, Arguments(launch),
                                                           environment, secretPipe[0], pid);
    close(secretPipe[0]);
    if (error == 0) {
        Child child;
        child.pid = pid;
        child.logName = "Hws" + H2H::Hello::IdText(launch.credentials.id) + ".log";
        m_Children.push_back(child);
    }
    return error;
}

void HwsProcesses::PruneLogs()
{
    // Zero switches pruning off and keeps all logs.
    if (m_LogsKept == 0) {
        return;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = m_LogFolder.empty() ? fs::path(".") : fs::path(m_LogFolder);
    std::vector<std::pair<fs::file_time_type, fs::path>> logs;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // "Hws" + eight hexadecimal digits + ".log", as Arguments names them.
        const bool running = std::any_of(m_Children.begin(), m_Children.end(),
                                         [&](const Child& child) { return child.logName == name; });
        // The length test comes first: 3 + 8 + 4 is 15, and a shorter name would make substr
        // throw. Logs of children still in m_Children are neither counted nor removed.
        if (name.size() != 15 || name.rfind("Hws", 0) != 0 || name.substr(11) != ".log" ||
            name.substr(3, 8).find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos ||
            running || !it->is_regular_file(error)) {
            continue;
        }
        logs.emplace_back(it->last_write_time(error), it->path());
    }
    // The new process's log is one more: the oldest go until that fits.
    if (logs.size() < m_LogsKept) {
        return;
    }
    std::sort(logs.begin(), logs.end());
    // With five logs and m_LogsKept at 3, indexes 0 to 2 go; the two newest stay and the new log
    // makes three.
    for (std::size_t i = 0; i + m_LogsKept <= logs.size(); ++i) {
        fs::remove(logs[i].second, error);
    }
}

// Use the pointer before m_Children next changes, since adding or erasing entries can invalidate
// it.
HwsProcesses::Child* HwsProcesses::Find(Platform::ProcessId pid)
{
    auto found = std::find_if(m_Children.begin(), m_Children.end(),
                              [pid](const Child& child) { return child.pid == pid; });
    return found == m_Children.end() ? nullptr : &*found;
}

void HwsProcesses::Poll(Child& child, std::uint32_t waitMs)
{
    // Once an exit has been collected, the system may give the process id to another process, so
    // it must not be waited for again.
    if (child.exited) {
        return;
    }
    Platform::ExitStatus status;
    switch (Platform::WaitForProcess(child.pid, waitMs, &status)) {
    case Platform::WaitResult::Exited:
        child.exited = true;
        // Death by signal follows the shell convention: signal 9 gives 137.
        child.exitCode = status.signal != 0 ? 128 + status.signal : status.code;
        break;
    case Platform::WaitResult::Failed:
        // A failed wait counts as an exit, otherwise the entry would be polled forever.
        child.exited = true;
        child.exitCode = ExitCodeUnreadable;
        break;
    case Platform::WaitResult::TimedOut:
        break;
    }
}

// The entry stays after the exit, so the code can be asked for again until Watch or EndAll removes
// it. An unknown process id gives ExitCodeUnreadable.
int HwsProcesses::ExitCode(Platform::ProcessId pid, std::uint32_t waitMs)
{
    Child* child = Find(pid);
    if (child == nullptr) {
        return ExitCodeUnreadable;
    }
    Poll(*child, waitMs);
    return child->exitCode;
}

// Only sends the signal; the exit is recorded by a later Poll.
void HwsProcesses::Kill(Platform::ProcessId pid)
{
    const Child* child = Find(pid);
    if (child != nullptr && !child->exited) {
        Platform::SignalProcess(child->pid, Platform::StopSignal::Kill);
    }
}

void HwsProcesses::Abandon(Platform::ProcessId pid)
{
    Child* child = Find(pid);
    // Only the first call sets the time, so repeated calls do not postpone the end.
    if (child != nullptr && !child->abandoned) {
        child->abandoned = true;
        child->abandonedAt = m_Ticks();
    }
    // This may erase the entry, so child must not be used afterwards.
    Watch();
}

void HwsProcesses::Watch()
{
    const std::uint32_t now = m_Ticks();
    for (Child& child : m_Children) {
        Poll(child);
        if (child.exited || !child.abandoned) {
            continue;
        }
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32.
        if (!child.terminated && now - child.abandonedAt >= TerminateAfterMs) {
            Platform::SignalProcess(child.pid, Platform::StopSignal::Terminate);
            child.terminated = true;
            child.terminatedAt = now;
        } else if (child.terminated && now - child.terminatedAt >= KillAfterMs) {
            // Sent again on each later call until the exit is seen.
            Platform::SignalProcess(child.pid, Platform::StopSignal::Kill);
        }
    }
    // A child that exited without being abandoned is kept so that ExitCode can still report it.
    std::erase_if(m_Children, [](const Child& child) { return child.exited && child.abandoned; });
}

void HwsProcesses::EndAll(std::uint32_t waitMs)
{
    using Clock = std::chrono::steady_clock;
    // Polls before looking at the deadline, so even a wait of zero collects children that have
    // already ended. It erases exited entries whether abandoned or not, and their exit codes go
    // with them.
    auto waitForAll = [this](Clock::time_point deadline) {
        for (;;) {
            for (Child& child : m_Children) {
                Poll(child);
            }
            std::erase_if(m_Children, [](const Child& child) { return child.exited; });
            if (m_Children.empty() || Clock::now() >= deadline) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // Children end on their own once their daemon link closes; those that do not are ended.
    waitForAll(Clock::now() + std::chrono::milliseconds(waitMs));
    for (const Child& child : m_Children) {
        Platform::SignalProcess(child.pid, Platform::StopSignal::Terminate);
    }
    waitForAll(Clock::now() + std::chrono::milliseconds(KillAfterMs));
    for (const Child& child : m_Children) {
        Platform::SignalProcess(child.pid, Platform::StopSignal::Kill);
    }
    for (const Child& child : m_Children) {
        // Waits without a time limit so that killed children are collected and do not remain as
        // zombies.
        Platform::WaitForProcess(child.pid, std::nullopt, nullptr);
    }
    m_Children.clear();
}

} // namespace WebInterface
