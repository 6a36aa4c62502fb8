// relaunchwarden: waits until a runtime process has ended, then starts the runtime program again
// with the arguments it was given.
//   relaunchwarden PID PROGRAM ARGV0 [ARG...]
// PROGRAM is started with exactly ARGV0 ARG... as its argument vector, never through a shell.
// Exit code 0 when the program was started again, 1 in every other case.
#include <platform/MessageBox.h>
#include <platform/Process.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int DefaultTimeoutMs = 60000;
// Lets the tests wait less than a minute for a process that does not end.
constexpr const char* TimeoutVariable = "HALYARD_RELAUNCH_TIMEOUT_MS";

constexpr const char* WrongParameters = "Restart not possible: wrong parameters number!";
constexpr const char* WaitTimedOut = "Restart not possible: WaitForSingleObject timeout!";
constexpr const char* ShutdownProblem = "Restart not possible: Problem with runtime shutdown!";
constexpr const char* CreateFailed = "Restart not possible: error in create process!";

// A box where a display is there; otherwise stderr and the system log.
void ShowError(const char* text)
{
    Platform::MessageBoxStyle style;
    style.icon = Platform::MessageBoxIcon::Warning;
    if (Platform::ShowDisplayMessageBox("Error!", text, style)) {
        return;
    }
    std::fprintf(stderr, "Error!: %s\n", text);
    openlog("relaunchwarden", LOG_PID, LOG_USER);
    syslog(LOG_WARNING, "%s", text);
    closelog();
}

// Digits only, no sign, no blanks, within the range of a process id.
bool ParseProcessId(const char* text, Platform::ProcessId& pid)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    long long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        if (value > INT_MAX) {
            return false;
        }
    }
    pid = static_cast<Platform::ProcessId>(value);
    return pid > 0;
}

int TimeoutMs()
{
    const char* text = std::getenv(TimeoutVariable);
    if (text == nullptr || *text == '\0') {
        return DefaultTimeoutMs;
    }
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > DefaultTimeoutMs) {
            return DefaultTimeoutMs;
        }
        value = value * 10 + (*c - '0');
    }
    return value > DefaultTimeoutMs ? DefaultTimeoutMs : static_cast<int>(value);
}

enum class Ended
{
    Yes,
    TimedOut,
    Failed,
};

// The program file a process runs, as the kernel names it; empty when it cannot be read (the
// process has ended, is a zombie or belongs to another user).
std::string ExecutableOf(Platform::ProcessId pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return {};
    }
    std::string name(target, static_cast<size_t>(length));
    // A program file replaced on disk while it runs keeps its old name with this suffix.
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() &&
        name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
        name.erase(name.size() - deleted.size());
    }
    return name;
}

// Once the runtime has ended its process id may be given to another process. The process under
// the id is the runtime only while it is our parent (the runtime starts us) or runs the program
// that is to be started again.
bool IsTheRuntime(Platform::ProcessId pid, const char* program)
{
    if (pid == getppid()) {
        return true;
    }
    const std::string running = ExecutableOf(pid);
    if (running.empty()) {
        return false;
    }
    struct stat runningFile
    {
    };
    struct stat programFile
    {
    };
    if (stat(running.c_str(), &runningFile) == 0 && stat(program, &programFile) == 0 &&
        runningFile.st_dev == programFile.st_dev && runningFile.st_ino == programFile.st_ino) {
        return true;
    }
    char* resolved = realpath(program, nullptr);
    const bool sameName = resolved != nullptr && running == resolved;
    std::free(resolved);
    return sameName;
}

// The process is not our child, so waitpid cannot see it: a process file descriptor becomes
// readable when it ends. A process that is gone already, or another process that was given the
// runtime's id, means the runtime has ended.
Ended WaitForEnd(Platform::ProcessId pid, const char* program, int timeoutMs)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return errno == ESRCH ? Ended::Yes : Ended::Failed;
    }
    // Checked after the open: the descriptor holds on to the process that was checked.
    if (!IsTheRuntime(pid, program)) {
        close(fd);
        return Ended::Yes;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Ended result = Ended::Failed;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        const int rc = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (rc > 0) {
            result = Ended::Yes;
            break;
        }
        if (rc == 0) {
            result = Ended::TimedOut;
            break;
        }
        if (errno != EINTR) {
            break;
        }
    }
    close(fd);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        ShowError(WrongParameters);
        return 1;
    }
    Platform::ProcessId pid = 0;
    if (!ParseProcessId(argv[1], pid)) {
        ShowError(WrongParameters);
        return 1;
    }
    switch (WaitForEnd(pid, argv[2], TimeoutMs())) {
    case Ended::Yes:
        break;
    case Ended::TimedOut:
        ShowError(WaitTimedOut);
        return 1;
    case Ended::Failed:
        ShowError(ShutdownProblem);
        return 1;
    }

    const std::vector<std::string> arguments(argv + 3, argv + argc);
    Platform::ProcessId started = 0;
    if (Platform::SpawnProcess(argv[2], arguments, std::nullopt, "", started) != 0) {
        ShowError(CreateFailed);
        return 1;
    }
    return 0;
}
