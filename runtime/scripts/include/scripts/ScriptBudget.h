// The bound of one top-level script run, shared by every script it calls: an instruction count
// and a run time on the monotonic clock, so that no project code can hold the GUI thread.
#pragma once

#include <cstdint>
#include <functional>

namespace Scripting {

struct ScriptLimits
{
    std::uint64_t maxInstructions = 10'000'000;
    std::uint32_t maxRunTimeMs = 60'000;
};

class ScriptBudget
{
public:
    // The limits of the next top-level run (Halyard.ini's Scripts section).
    static void SetLimits(const ScriptLimits& limits);
    static ScriptLimits GetLimits();

    // Opens a budget when no run is active; an inner scope shares the outer one.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_Outer = false;
    };

    // Counts one instruction of the active run; false once the run is past its budget or the
    // program is closing, and from then on for the rest of the run.
    static bool Charge();
    static bool Exhausted();

    // The program is closing: every run ends at its next instruction, and no script runs on.
    // Safe from any thread (the close signals' watcher calls it while a script holds the GUI
    // thread).
    static void RequestStop();
    static bool StopRequested();
    // For tests that run several programs' worth of scripts in one process.
    static void ClearStopRequest();

    // Asked by a running script, on its own thread, at most every CloseProbeIntervalMs: true when
    // the program has been asked to close in a way that only that thread can see (the window's
    // close box, whose event waits in the window system's queue until the thread reads it). A
    // true answer ends the run as RequestStop does. Empty: nothing is asked.
    using CloseProbe = std::function<bool()>;
    static void SetCloseProbe(CloseProbe probe);
    static constexpr std::uint32_t CloseProbeIntervalMs = 50;
};

} // namespace Scripting
