// Starting, stopping and measuring processes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tiller::Utility::Process {

// The window message that asks a runtime to close; delivered to a process as SIGTERM.
constexpr unsigned CloseMessage = 0x0010;
constexpr uint32_t Infinite = 0xFFFFFFFF;

struct ProcessInformation
{
    int processId = 0;
};

class SnapshotFailed : public std::runtime_error
{
public:
    SnapshotFailed() : std::runtime_error("Creating process snapshot failed") {}
};

// Starts the program with the argument vector as the program sees it (argv[0] included; empty
// gives argv[0] = the path); no shell reads the arguments. The environment, when given,
// replaces this process's; an empty working directory keeps ours. The caller reaps the child
// with Wait.
bool Create(const std::string& applicationPath, const std::vector<std::string>& arguments,
            const std::optional<std::vector<std::string>>& environment,
            const std::string& workingDirectory, ProcessInformation& information);

// Waits for a child started by Create; false on time-out or for an id that is not our child.
// The exit code is 128 + the signal number for a child ended by a signal.
bool Wait(int processId, uint32_t timeoutMs, int* exitCode = nullptr);

// For every other process of this user whose executable file name is the name (the whole
// name; ASCII case ignored unless case-sensitive): terminate kills it; otherwise the message is
// sent to it. CloseMessage is the only message a process can be sent; any other gives false.
// The caller itself is never included. Throws SnapshotFailed when the process list cannot be
// read; true when every process was looked at.
bool TerminateByName(const std::string& name, unsigned message, bool terminate, bool caseSensitive);
bool SendMessageToProcesses(const std::string& name, unsigned message, bool caseSensitive);
// Asks every other process of this user that runs the program file (the same resolved executable
// path, as /proc shows it; never a name or prefix match) to close: "-quit" passes its own path.
// Throws SnapshotFailed when the process list cannot be read; the number of processes asked
// otherwise (0 for an empty path).
unsigned CloseInstancesOf(const std::string& programPath);

// Kills the process at once; false when it cannot be signalled.
bool Terminate(int processId);

// Resident memory in bytes (the most an unsigned holds when larger); 0 when unknown.
unsigned GetMemoryUsage(int processId);
unsigned GetOwnMemoryUsage();

} // namespace Tiller::Utility::Process
