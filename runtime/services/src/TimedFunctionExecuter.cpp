/*
 * Runs a function once after a delay on a message-loop timer. Start sets the timer and files the
 * function under its id, Execute takes it out and calls it, and Cancel drops it unrun. The map of
 * pending functions is shared by all three without a lock.
 */
#include "services/TimedFunctionExecuter.h"

#include "services/MessageLoopTimers.h"
#include "services/ShutdownHooks.h"

namespace Tiller::Utility {

TimedFunctionExecuter& TimedFunctionExecuter::Instance()
{
    static TimedFunctionExecuter executer;
    return executer;
}

TimedFunctionExecuter::TimedFunctionExecuter()
{
    // Releases pending functions, and what they captured, when the shutdown hooks run.
    ShutdownHooks::Instance().Add([this] { m_Functions.clear(); });
}

// Returns 0 when no timer could be set; the function is then discarded.
uint32_t TimedFunctionExecuter::Start(uint32_t ms, Function function)
{
    MessageLoopTimersAbs* timers = MessageLoopTimers();
    if (timers == nullptr) {
        return 0;
    }
    const uint32_t id =
        timers->SetTimer(nullptr, 0, ms, [this](WindowHandle window, uint32_t timerId) {
            Execute(window, timerId);
        });
    if (id != 0) {
        m_Functions[id] = std::move(function);
    }
    return id;
}

void TimedFunctionExecuter::Execute(void* window, uint32_t id)
{
    // Killing the timer first makes it fire once instead of repeatedly.
    if (MessageLoopTimersAbs* timers = MessageLoopTimers()) {
        timers->KillTimer(window, id);
    }
    // Forgotten before it runs, so that a timer the function starts may reuse the id.
    Function function;
    if (const auto found = m_Functions.find(id); found != m_Functions.end()) {
        function = std::move(found->second);
        m_Functions.erase(found);
    }
    if (function) {
        function();
    }
}

void TimedFunctionExecuter::Cancel(uint32_t id)
{
    if (MessageLoopTimersAbs* timers = MessageLoopTimers()) {
        timers->KillTimer(nullptr, id);
    }
    m_Functions.erase(id);
}

} // namespace Tiller::Utility
