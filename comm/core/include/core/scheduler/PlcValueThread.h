// Marks the threads whose stores into data objects carry values read from a PLC: every
// communication's scheduler thread, and a thread that copies a master's values to a slave while
// it does so. A change made on such a thread is never forwarded as an implicit write, so a value
// read from one PLC does not travel into another one by itself.
#pragma once

#include <core/export.h>

namespace kc::Scheduler {

// True on a marked thread. Kept in KC.Core, so that every driver plug-in sees the same mark.
KC_CORE_EXPORT bool IsPlcValueThread();

// Marks the calling thread for the whole rest of its life (a scheduler thread).
KC_CORE_EXPORT void MarkPlcValueThread();

// Marks the calling thread while it lives, restoring the previous state after.
class KC_CORE_EXPORT PlcValueScope
{
public:
    PlcValueScope();
    ~PlcValueScope();
    PlcValueScope(const PlcValueScope&) = delete;
    PlcValueScope& operator=(const PlcValueScope&) = delete;

private:
    bool m_Previous;
};

} // namespace kc::Scheduler
