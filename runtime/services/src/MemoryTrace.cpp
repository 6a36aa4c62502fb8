#include "services/MemoryTrace.h"

#include "services/LogSetup.h"
#include "services/MemoryStatus.h"

#include <util/ThreadBase.h>

#include <logger/Filter.h>
#include <logger/Logger.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace MemoryTrace {

namespace {

struct Snapshot
{
    uint64_t physical;
    uint64_t virt;
};

// Graph block workers trace as well as the start-up thread, hence the lock.
struct State
{
    std::mutex mutex;
    bool started = false;
    uint64_t totalPhysical = 0;
    uint64_t totalVirtual = 0;
    uint32_t startTick = 0;
    bool intervalOpen = false;
    uint32_t intervalStartTick = 0;
    std::vector<uint32_t> intervals;
    std::vector<Snapshot> snapshots;
};

State& TheState()
{
    static State state;
    return state;
}

uint32_t Now()
{
    return Tiller::Utility::Clock::GetTickCount();
}

bool TraceLineWanted()
{
    return IsLoggingEnabled() &&
           kc::Logger::LineLogger::ReportingLevel() >= kc::Logger::Log::Info &&
           kc::Logger::Filter::HasWhiteListFilter("Trace");
}

void WriteTraceLine(const std::string& text)
{
    kc::Logger::LineLogger().Get(kc::Logger::Log::Info, "Trace") << text << '\n';
}

int Percent(uint64_t part, uint64_t whole)
{
    if (whole == 0) {
        return 0;
    }
    return static_cast<int>(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
}

} // namespace

void Start()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (state.started) {
        return;
    }
    state.started = true;
    Memory::GetTotalPhysVirt(state.totalPhysical, state.totalVirtual);
    state.startTick = Now();
}

bool IsStarted()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.started;
}

void StartInterval()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (state.intervalOpen) {
        state.intervals.push_back(state.intervalStartTick);
    }
    state.intervalOpen = true;
    state.intervalStartTick = Now();
}

void PushMemoryStatus()
{
    Snapshot snapshot{};
    Memory::GetAvailablePhysVirt(snapshot.physical, snapshot.virt);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.snapshots.push_back(snapshot);
}

void Log(const std::string& text)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!state.started) {
        return;
    }
    const uint32_t now = Now();
    const bool write = TraceLineWanted();
    std::string line = "[" + std::to_string(static_cast<uint32_t>(now - state.startTick)) + "] ";
    if (state.intervalOpen) {
        line += "[" + std::to_string(static_cast<uint32_t>(now - state.intervalStartTick)) + "] ";
        if (state.intervals.empty()) {
            state.intervalOpen = false;
            state.intervalStartTick = 0;
        } else {
            state.intervalStartTick = state.intervals.back();
            state.intervals.pop_back();
        }
    }
    if (write) {
        WriteTraceLine(line + text);
    }
}

void LogTotals()
{
    uint64_t physical = 0;
    uint64_t virt = 0;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        physical = state.totalPhysical;
        virt = state.totalVirtual;
    }
    Log("Total Memory (phys/virt): " + std::to_string(physical) + " / " + std::to_string(virt));
}

std::string AvailableMemoryText()
{
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetAvailablePhysVirt(physical, virt);
    uint64_t totalPhysical = 0;
    uint64_t totalVirtual = 0;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        totalPhysical = state.totalPhysical;
        totalVirtual = state.totalVirtual;
    }
    return "Available Memory (phys/virt): " + std::to_string(physical) + " / " +
           std::to_string(virt) + " - (" + std::to_string(Percent(physical, totalPhysical)) +
           "% / " + std::to_string(Percent(virt, totalVirtual)) + "%)";
}

void LogAvailable(const std::string& label)
{
    Log("<" + label + "> " + AvailableMemoryText());
}

void LogUsageSincePush(const std::string& label)
{
    std::optional<Snapshot> before;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        if (!state.snapshots.empty()) {
            before = state.snapshots.back();
            state.snapshots.pop_back();
        }
    }
    if (!before) {
        Log("No memory size trace started");
        return;
    }
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetAvailablePhysVirt(physical, virt);
    // Unsigned 64-bit differences: memory freed since the push wraps, as readers of these
    // traces know it.
    Log("<" + label + "> Memory usage (phys/virt): " + std::to_string(before->physical - physical) +
        " / " + std::to_string(before->virt - virt));
}

namespace detail {

void Reset()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.started = false;
    state.totalPhysical = 0;
    state.totalVirtual = 0;
    state.startTick = 0;
    state.intervalOpen = false;
    state.intervalStartTick = 0;
    state.intervals.clear();
    state.snapshots.clear();
}

} // namespace detail

} // namespace MemoryTrace
