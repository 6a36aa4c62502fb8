// The local time as the clock calls take it, and the millisecond time since 1601 with its zone.
#pragma once

#include <cstdint>

namespace Tiller::Utility {

// The fields of the system time, in reverse order.
struct LocalDateTime
{
    uint16_t millisecond = 0;
    uint16_t second = 0;
    uint16_t minute = 0;
    uint16_t hour = 0;
    uint16_t day = 0;
    // 0 = Sunday.
    uint16_t dayOfWeek = 0;
    uint16_t month = 0;
    uint16_t year = 0;

    // The local time of the process clock.
    void Read();
    // Sets the system clock to these fields (the weekday is not used). False, with errno set,
    // when a field is out of range or the system refuses (no CAP_SYS_TIME).
    bool Apply() const;
};

namespace Clock {
// Milliseconds since 1 January 1601 UTC of the process clock.
int64_t GetSystemTimeMs();
// The local time of a UTC time, by the zone's rules for that instant.
void UtcToLocal(const LocalDateTime& utc, LocalDateTime& local);
} // namespace Clock

} // namespace Tiller::Utility
