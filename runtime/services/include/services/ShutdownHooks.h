// Functions run once when the tag module tears the communications down.
#pragma once

#include <deque>
#include <functional>

namespace Tiller::Utility {

// Added during start-up and run once during shutdown, on the main thread: no lock.
class ShutdownHooks
{
public:
    using Hook = std::function<void()>;

    static ShutdownHooks& Instance();

    void Add(Hook hook);
    // Runs and removes the hooks from the front; hooks added meanwhile run in the same pass.
    void RunAll();

private:
    std::deque<Hook> m_Hooks;
};

} // namespace Tiller::Utility
