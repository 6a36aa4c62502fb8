// relaunchwarden: waits until a runtime process has ended, then starts the runtime program again
// with the arguments it was given.
//   relaunchwarden PID PROGRAM ARGV0 [ARG...]
// PROGRAM is started with exactly ARGV0 ARG... as its argument vector, never through a shell.
// Exit code 0 when the program was started again, 1 in every other case.
#include <platform/MessageBox.h>
#include <platform/Process.h>

#include <poll.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The process is not our child, so waitpid cannot see it: a process file descriptor becomes
// readable when it ends. A process that is gone already has ended.
Ended WaitForEnd(Platform::ProcessId pid, int timeoutMs)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return errno == ESRCH ? Ended::Yes : Ended::Failed;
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
    switch (WaitForEnd(pid, TimeoutMs())) {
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
