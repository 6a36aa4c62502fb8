// The special-function registry as the event log reaches it.
#pragma once

#include <cstdint>

namespace EventLog {

// Execute may be called on any thread; the registry runs the function on the GUI thread.
class LogSpecialFunctionsAbs
{
public:
    static constexpr uint16_t StartStopLog = 4096;
    // The caller code of the event log.
    static constexpr int CallerEventLog = 8;

    virtual ~LogSpecialFunctionsAbs() = default;
    // Two empty parameters; false when the function is unknown.
    virtual bool Execute(uint16_t id, int caller, int32_t value) = 0;
};

} // namespace EventLog
