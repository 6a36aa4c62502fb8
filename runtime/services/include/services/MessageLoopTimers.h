// The timers of the GUI thread's message loop, as the service layer uses them to wake that loop
// and to run functions later. The message-loop layer installs the real loop.
#pragma once

#include <cstdint>
#include <functional>

namespace Tiller::Utility {

// An opaque window of the message loop; nullptr for a timer of the thread itself.
using WindowHandle = void*;

class MessageLoopTimersAbs
{
public:
    using TimerProc = std::function<void(WindowHandle window, uint32_t id)>;

    virtual ~MessageLoopTimersAbs() = default;

    // Arms a timer that the loop dispatches to proc on its own thread, every ms milliseconds
    // until it is killed (0 ms: at the loop's next turn, never inside this call). With a window
    // the id is the caller's and replaces that window's timer of the same id; without one the
    // loop picks a new id. Returns the id, 0 on failure. Callable from any thread.
    virtual uint32_t SetTimer(WindowHandle window, uint32_t id, uint32_t ms, TimerProc proc) = 0;
    virtual bool KillTimer(WindowHandle window, uint32_t id) = 0;
};

// The installed loop, or nullptr before the message-loop layer (or a test) installed one. The
// caller keeps the object alive while it is installed.
MessageLoopTimersAbs* MessageLoopTimers();
void SetMessageLoopTimers(MessageLoopTimersAbs* timers);

} // namespace Tiller::Utility
