#include "platform/Process.h"

#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Platform {
namespace {

bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

std::vector<char*> PointerVector(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&m_Actions);
        posix_spawnattr_init(&m_Attributes);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&m_Attributes);
        posix_spawn_file_actions_destroy(&m_Actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(const std::string& workingDirectory, int passed = -1, int error = -1)
    {
        if (error >= 0) {
            if (int rc = posix_spawn_file_actions_adddup2(&m_Actions, error, 2); rc != 0) {
                return rc;
            }
        }
        if (!workingDirectory.empty()) {
            if (int rc = posix_spawn_file_actions_addchdir_np(&m_Actions, workingDirectory.c_str());
                rc != 0) {
                return rc;
            }
        }
        if (passed >= 0) {
            if (int rc = posix_spawn_file_actions_adddup2(&m_Actions, passed, 3); rc != 0) {
                return rc;
            }
        }
        if (int rc = posix_spawn_file_actions_addclosefrom_np(&m_Actions, passed >= 0 ? 4 : 3);
            rc != 0) {
            return rc;
        }
        // A thread of ours may block or ignore signals; the child must still hear SIGTERM.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_Attributes, &none);
        posix_spawnattr_setsigdefault(&m_Attributes, &all);
        return posix_spawnattr_setflags(&m_Attributes,
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_Actions; }
    const posix_spawnattr_t* Attributes() const { return &m_Attributes; }

private:
    posix_spawn_file_actions_t m_Actions;
    posix_spawnattr_t m_Attributes;
};

void Decode(int rawStatus, ExitStatus* status)
{
    if (status == nullptr) {
        return;
    }
    if (WIFEXITED(rawStatus)) {
        *status = {WEXITSTATUS(rawStatus), 0};
    } else if (WIFSIGNALED(rawStatus)) {
        *status = {-1, WTERMSIG(rawStatus)};
    }
}

// 1 reaped, 0 still running, -1 failed.
int TryReap(ProcessId pid, ExitStatus* status)
{
    int rawStatus = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &rawStatus, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        return -1;
    }
    if (rc == 0) {
        return 0;
    }
    Decode(rawStatus, status);
    return 1;
}

WaitResult WaitWithoutTimeout(ProcessId pid, ExitStatus* status)
{
    int rawStatus = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &rawStatus, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        return WaitResult::Failed;
    }
    Decode(rawStatus, status);
    return WaitResult::Exited;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

bool ReadRealUserId(const std::string& procDir, uint32_t& uid)
{
    std::ifstream in(procDir + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream fields(line.substr(4));
            unsigned long value = 0;
            if (!(fields >> value)) {
                return false;
            }
            uid = static_cast<uint32_t>(value);
            return true;
        }
    }
    return false;
}

std::string ReadExecutablePath(const std::string& procDir)
{
    char target[PATH_MAX];
    ssize_t length = readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(target, static_cast<size_t>(length));
    // A program file replaced while running (an update) still names the process.
    static const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

bool IsAllDigits(const char* text)
{
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::optional<std::vector<std::string>>& environment,
          const std::string& workingDirectory, int passed, ProcessId& pid, int error = -1)
{
    if (program.empty() || HasNul(program) || HasNul(workingDirectory)) {
        return EINVAL;
    }
    std::vector<std::string> argv =
        arguments.empty() ? std::vector<std::string>{program} : arguments;
    for (const std::string& argument : argv) {
        if (HasNul(argument)) {
            return EINVAL;
        }
    }
    std::vector<char*> argvPointers = PointerVector(argv);
    std::vector<char*> environmentPointers;
    if (environment) {
        for (const std::string& entry : *environment) {
            if (HasNul(entry)) {
                return EINVAL;
            }
        }
        environmentPointers = PointerVector(*environment);
    }

    SpawnSetup setup;
    if (int rc = setup.Prepare(workingDirectory, passed, error); rc != 0) {
        return rc;
    }
    pid_t child = 0;
    int rc = posix_spawn(&child, program.c_str(), setup.Actions(), setup.Attributes(),
                         argvPointers.data(), environment ? environmentPointers.data() : environ);
    if (rc == 0) {
        pid = child;
    }
    return rc;
}

} // namespace

int SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::optional<std::vector<std::string>>& environment,
                 const std::string& workingDirectory, ProcessId& pid)
{
    return Spawn(program, arguments, environment, workingDirectory, -1, pid);
}

int SpawnProcessWithDescriptor(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::optional<std::vector<std::string>>& environment,
                               int descriptor, ProcessId& pid, int errorDescriptor)
{
    if (descriptor < 0) {
        return EBADF;
    }
    // dup2 onto itself would keep the close-on-exec flag: hand over copies above 3 instead.
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
    if (copy < 0) {
        return errno;
    }
    int errorCopy = -1;
    if (errorDescriptor >= 0) {
        errorCopy = fcntl(errorDescriptor, F_DUPFD_CLOEXEC, 10);
        if (errorCopy < 0) {
            const int rc = errno;
            close(copy);
            return rc;
        }
    }
    const int rc = Spawn(program, arguments, environment, std::string(), copy, pid, errorCopy);
    close(copy);
    if (errorCopy >= 0) {
        close(errorCopy);
    }
    return rc;
}

WaitResult WaitForProcess(ProcessId pid, std::optional<uint32_t> timeoutMs, ExitStatus* status)
{
    if (pid <= 0) {
        return WaitResult::Failed;
    }
    if (!timeoutMs) {
        return WaitWithoutTimeout(pid, status);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(*timeoutMs);
    auto remainingMs = [&deadline] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)) : 0;
    };

    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        int reaped = TryReap(pid, status);
        if (reaped != 0) {
            if (pidfd >= 0) {
                close(pidfd);
            }
            return reaped > 0 ? WaitResult::Exited : WaitResult::Failed;
        }
        int left = remainingMs();
        if (left == 0) {
            break;
        }
        if (pidfd >= 0) {
            pollfd entry{pidfd, POLLIN, 0};
            poll(&entry, 1, left);
        } else {
            // No process descriptors on this kernel: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
        }
    }
    if (pidfd >= 0) {
        close(pidfd);
    }
    return WaitResult::TimedOut;
}

bool SignalProcess(ProcessId pid, StopSignal signal)
{
    if (pid <= 0) {
        return false;
    }
    return kill(pid, signal == StopSignal::Kill ? SIGKILL : SIGTERM) == 0;
}

ProcessId CurrentProcessId()
{
    return getpid();
}

std::string CurrentExecutablePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

uint32_t CurrentUserId()
{
    return getuid();
}

bool ListProcesses(std::vector<ProcessEntry>& processes)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return false;
    }
    while (dirent* entry = readdir(proc)) {
        if (!IsAllDigits(entry->d_name)) {
            continue;
        }
        const std::string procDir = std::string("/proc/") + entry->d_name;
        ProcessEntry process;
        process.pid = static_cast<ProcessId>(std::strtol(entry->d_name, nullptr, 10));
        // The process may end while we look at it; then it is simply not listed.
        if (!ReadRealUserId(procDir, process.realUserId)) {
            continue;
        }
        process.executablePath = ReadExecutablePath(procDir);
        process.executableName =
            process.executablePath.substr(process.executablePath.rfind('/') + 1);
        processes.push_back(std::move(process));
    }
    closedir(proc);
    return true;
}

std::optional<uint64_t> ResidentMemoryBytes(ProcessId pid)
{
    if (pid <= 0) {
        return std::nullopt;
    }
    std::string content;
    if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/statm", content)) {
        return std::nullopt;
    }
    std::istringstream fields(content);
    uint64_t sizePages = 0;
    uint64_t residentPages = 0;
    if (!(fields >> sizePages >> residentPages)) {
        return std::nullopt;
    }
    return residentPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace Platform
