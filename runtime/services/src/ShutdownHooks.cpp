/*
 * Keeps one process-wide queue of callbacks and runs them oldest first, removing each before its
 * call so it may add more.
 */
#include "services/ShutdownHooks.h"

namespace Tiller::Utility {

ShutdownHooks& ShutdownHooks::Instance()
{
    static ShutdownHooks hooks;
    return hooks;
}

void ShutdownHooks::Add(Hook hook)
{
    m_Hooks.push_back(std::move(hook));
}

void ShutdownHooks::RunAll()
{
    while (!m_Hooks.empty()) {
        Hook hook = std::move(m_Hooks.front());
        m_Hooks.pop_front();
        if (hook) {
            hook();
        }
    }
}

} // namespace Tiller::Utility
