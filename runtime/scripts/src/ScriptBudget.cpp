/*
 * Bounds script runs by an instruction count and a deadline that nested runs share. The outermost
 * Scope starts the budget with a copy of the limits, and Charge counts one instruction and latches
 * exhaustion. Exhausted then shows a caller that a nested run used the budget up. A stop request,
 * made directly or by the close probe, refuses further instructions until it is cleared.
 */
#include <scripts/ScriptBudget.h>

#include <platform/Clock.h>

#include <atomic>
#include <utility>

namespace Scripting {

namespace {

std::atomic<bool> g_StopRequested{false};

// Scripts run on the GUI thread only; the state is process-wide like the nesting depth.
struct ActiveRun
{
    ScriptLimits limits;
    bool active = false;
    bool exhausted = false;
    std::uint64_t count = 0;
    std::int64_t deadlineNs = 0;
    std::int64_t nextProbeNs = 0;
};

constexpr std::int64_t ProbeIntervalNs =
    std::int64_t{ScriptBudget::CloseProbeIntervalMs} * 1'000'000;

ScriptBudget::CloseProbe& Probe()
{
    static ScriptBudget::CloseProbe probe;
    return probe;
}

ActiveRun& Run()
{
    static ActiveRun run;
    return run;
}

ScriptLimits& Limits()
{
    static ScriptLimits limits;
    return limits;
}

} // namespace

void ScriptBudget::SetLimits(const ScriptLimits& limits)
{
    Limits() = limits;
}

ScriptLimits ScriptBudget::GetLimits()
{
    return Limits();
}

ScriptBudget::Scope::Scope()
{
    ActiveRun& run = Run();
    // A nested Scope keeps the running count and deadline, so a script gains no budget by calling
    // another.
    if (run.active) {
        return;
    }
    m_Outer = true;
    run.active = true;
    run.exhausted = false;
    run.count = 0;
    run.limits = Limits();
    const std::int64_t now = Platform::Clock().MonotonicNs();
    run.deadlineNs = now + static_cast<std::int64_t>(run.limits.maxRunTimeMs) * 1'000'000;
    run.nextProbeNs = now + ProbeIntervalNs;
}

ScriptBudget::Scope::~Scope()
{
    if (m_Outer) {
        Run().active = false;
    }
}

bool ScriptBudget::Charge()
{
    ActiveRun& run = Run();
    if (!run.active) {
        // Without a Scope nothing is counted; only a stop request refuses.
        return !g_StopRequested.load(std::memory_order_relaxed);
    }
    if (run.exhausted) {
        return false;
    }
    if (g_StopRequested.load(std::memory_order_relaxed)) {
        run.exhausted = true;
        return false;
    }
    ++run.count;
    // With a limit of 1000, instruction 1000 still runs and 1001 is refused.
    if (run.count > run.limits.maxInstructions) {
        run.exhausted = true;
        return false;
    }
    // Read at every instruction: a single synchronous PLC write can take seconds.
    const std::int64_t now = Platform::Clock().MonotonicNs();
    if (now >= run.deadlineNs) {
        run.exhausted = true;
    } else if (now >= run.nextProbeNs) {
        // Moved on before the probe is called, which limits the calls to one per interval.
        run.nextProbeNs = now + ProbeIntervalNs;
        if (Probe() && Probe()()) {
            g_StopRequested = true;
            run.exhausted = true;
        }
    }
    return !run.exhausted;
}

bool ScriptBudget::Exhausted()
{
    return Run().active && Run().exhausted;
}

void ScriptBudget::RequestStop()
{
    g_StopRequested = true;
}

bool ScriptBudget::StopRequested()
{
    return g_StopRequested;
}

void ScriptBudget::ClearStopRequest()
{
    g_StopRequested = false;
}

void ScriptBudget::SetCloseProbe(CloseProbe probe)
{
    Probe() = std::move(probe);
}

} // namespace Scripting
