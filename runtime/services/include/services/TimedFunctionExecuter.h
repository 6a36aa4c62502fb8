// Runs a function once after some milliseconds, from the main thread's message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace Tiller::Utility {

// Start, Cancel and the timers all run on the main thread: no lock.
class TimedFunctionExecuter
{
public:
    using Function = std::function<void()>;

    // Created on first use; it adds a shutdown hook that forgets every stored function, so a
    // timer that fires after the shutdown runs nothing.
    static TimedFunctionExecuter& Instance();

    // The function runs once, from the loop, after ms (0: at the loop's next turn). Returns the
    // timer id, 0 when no timer could be armed (nothing is stored then).
    uint32_t Start(uint32_t ms, Function function);
    // The timer's procedure: kills the timer, runs the stored function, forgets the id.
    void Execute(void* window, uint32_t id);
    void Cancel(uint32_t id);

private:
    TimedFunctionExecuter();

    std::map<uint32_t, Function> m_Functions;
};

} // namespace Tiller::Utility
