// Time sources of the process: wrapping millisecond tick, high-resolution counter, wall clock.
#pragma once

#include <cstdint>

namespace Platform {

// Every reader of time goes through the process clock, so that tests can replace it.
class ClockAbs
{
public:
    virtual ~ClockAbs() = default;

    // Milliseconds since an arbitrary start (boot), wrapping after 2^32 ms.
    virtual uint32_t TickMs() = 0;
    // High-resolution monotonic counter in nanoseconds.
    virtual int64_t MonotonicNs() = 0;
    // Wall-clock time in nanoseconds since 1970-01-01 UTC.
    virtual int64_t RealtimeNs() = 0;
    // Blocks the calling thread; a fake clock advances itself instead.
    virtual void SleepMs(uint32_t ms) = 0;
};

// The clock in use: the system clock unless a test installed another one.
ClockAbs& Clock();

// Installs a clock for the whole process (nullptr returns to the system clock). The caller keeps
// the object alive while it is installed.
void SetClock(ClockAbs* clock);

// The real clock, for fakes that want to delegate part of their work.
ClockAbs& SystemClock();

} // namespace Platform
