// Starting, waiting for, signalling and listing processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

using ProcessId = int;

// Starts the program at the path with the argument vector as it is (argv[0] included; an empty
// vector gives argv[0] = the path), never through a shell. The environment replaces the
// caller's when given; a non-empty working directory becomes the child's. The child gets no
// descriptor beyond 0, 1 and 2, an empty signal mask and default signal actions. Returns 0 and
// the child's id, or an errno value (also when the program cannot be executed).
int SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::optional<std::vector<std::string>>& environment,
                 const std::string& workingDirectory, ProcessId& pid);
// The same, and the descriptor (which stays open here) becomes the child's descriptor 3: the
// one way a helper program is joined to its parent. An error descriptor (-1: none) becomes the
// child's standard error.
int SpawnProcessWithDescriptor(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::optional<std::vector<std::string>>& environment,
                               int descriptor, ProcessId& pid, int errorDescriptor = -1);

enum class WaitResult
{
    Exited,
    TimedOut,
    Failed,
};

struct ExitStatus
{
    int code = -1;  // exit code; -1 when ended by a signal
    int signal = 0; // the signal that ended it, else 0
};

// Reaps a child of this process; no time-out waits as long as needed. Failed when the id is
// not a child of the caller.
WaitResult WaitForProcess(ProcessId pid, std::optional<uint32_t> timeoutMs,
                          ExitStatus* status = nullptr);

enum class StopSignal
{
    Terminate, // asks the process to end (it may clean up)
    Kill,      // ends it at once
};

// False for an id of 0 or below (process groups are never signalled) and when the system
// refuses.
bool SignalProcess(ProcessId pid, StopSignal signal);

ProcessId CurrentProcessId();
uint32_t CurrentUserId();
// Absolute path of the running program; empty when the system does not tell.
std::string CurrentExecutablePath();

struct ProcessEntry
{
    ProcessId pid = 0;
    uint32_t realUserId = 0;
    std::string executablePath; // empty when the system does not show it (other users, kernel)
    std::string executableName; // the file name of executablePath
};

// Every process the system shows. False when the process list cannot be read.
bool ListProcesses(std::vector<ProcessEntry>& processes);

// Resident memory of a process in bytes; nullopt when it cannot be read.
std::optional<uint64_t> ResidentMemoryBytes(ProcessId pid);

} // namespace Platform
