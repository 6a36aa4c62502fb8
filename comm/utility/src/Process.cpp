#include "util/Process.h"

#include <platform/Process.h>

#include <algorithm>
#include <limits>

namespace Tiller::Utility::Process {
namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesMatch(const std::string& executableName, const std::string& name, bool caseSensitive)
{
    // A process whose program we cannot see has no name to match.
    if (executableName.empty() || executableName.size() != name.size()) {
        return false;
    }
    if (caseSensitive) {
        return executableName == name;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (LowerAscii(executableName[i]) != LowerAscii(name[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Create(const std::string& applicationPath, const std::vector<std::string>& arguments,
            const std::optional<std::vector<std::string>>& environment,
            const std::string& workingDirectory, ProcessInformation& information)
{
    Platform::ProcessId pid = 0;
    if (Platform::SpawnProcess(applicationPath, arguments, environment, workingDirectory, pid) !=
        0) {
        return false;
    }
    information.processId = pid;
    return true;
}

bool Wait(int processId, uint32_t timeoutMs, int* exitCode)
{
    std::optional<uint32_t> timeout;
    if (timeoutMs != Infinite) {
        timeout = timeoutMs;
    }
    Platform::ExitStatus status;
    if (Platform::WaitForProcess(processId, timeout, &status) != Platform::WaitResult::Exited) {
        return false;
    }
    if (exitCode != nullptr) {
        *exitCode = status.signal != 0 ? 128 + status.signal : status.code;
    }
    return true;
}

bool TerminateByName(const std::string& name, unsigned message, bool terminate, bool caseSensitive)
{
    if (!terminate && message != CloseMessage) {
        return false;
    }
    std::vector<Platform::ProcessEntry> processes;
    if (!Platform::ListProcesses(processes)) {
        throw SnapshotFailed();
    }
    // The caller of "-quit" has the runtime's own name and no window yet: it must survive.
    const Platform::ProcessId self = Platform::CurrentProcessId();
    const uint32_t user = Platform::CurrentUserId();
    for (const Platform::ProcessEntry& process : processes) {
        if (process.pid == self || process.realUserId != user ||
            !NamesMatch(process.executableName, name, caseSensitive)) {
            continue;
        }
        if (terminate) {
            Terminate(process.pid);
        } else {
            Platform::SignalProcess(process.pid, Platform::StopSignal::Terminate);
        }
    }
    return true;
}

bool SendMessageToProcesses(const std::string& name, unsigned message, bool caseSensitive)
{
    return TerminateByName(name, message, false, caseSensitive);
}

unsigned CloseInstancesOf(const std::string& program)
{
    if (program.empty()) {
        return 0;
    }
    std::vector<Platform::ProcessEntry> processes;
    if (!Platform::ListProcesses(processes)) {
        throw SnapshotFailed();
    }
    const Platform::ProcessId self = Platform::CurrentProcessId();
    const uint32_t user = Platform::CurrentUserId();
    unsigned asked = 0;
    for (const Platform::ProcessEntry& process : processes) {
        if (process.pid == self || process.realUserId != user ||
            process.executablePath != program) {
            continue;
        }
        if (Platform::SignalProcess(process.pid, Platform::StopSignal::Terminate)) {
            ++asked;
        }
    }
    return asked;
}

bool Terminate(int processId)
{
    return Platform::SignalProcess(processId, Platform::StopSignal::Kill);
}

unsigned GetMemoryUsage(int processId)
{
    std::optional<uint64_t> bytes = Platform::ResidentMemoryBytes(processId);
    if (!bytes) {
        return 0;
    }
    return static_cast<unsigned>(std::min<uint64_t>(*bytes, std::numeric_limits<unsigned>::max()));
}

unsigned GetOwnMemoryUsage()
{
    return GetMemoryUsage(Platform::CurrentProcessId());
}

} // namespace Tiller::Utility::Process
