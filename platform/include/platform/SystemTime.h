// Local civil time through the time-zone database, and setting the system clock.
#pragma once

#include <cstdint>

namespace Platform {

struct CivilTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    // 0 = Sunday.
    int dayOfWeek = 4;
};

// The civil time of a wall-clock instant (nanoseconds since 1970-01-01 UTC) in the process's
// time zone (TZ, else /etc/localtime), or in UTC. Callers that change TZ call tzset first.
CivilTime LocalTimeOf(int64_t realtimeNs);
CivilTime UtcTimeOf(int64_t realtimeNs);
// The local time of the process clock (Platform::Clock().RealtimeNs()).
CivilTime LocalNow();

// The instant of a local civil time; the zone decides whether summer time applies. False when
// a field is out of range (no carry: hour 24 is refused) or the year is before 1970.
bool LocalToRealtimeNs(const CivilTime& local, int64_t& realtimeNs);

// The one way the runtime sets the system clock. The default calls clock_settime(CLOCK_REALTIME),
// which the system refuses without CAP_SYS_TIME.
class SystemClockSetterAbs
{
public:
    virtual ~SystemClockSetterAbs() = default;
    // False with an errno value in error when the clock was not set.
    virtual bool SetRealtimeNs(int64_t realtimeNs, int& error) = 0;
};

SystemClockSetterAbs& SystemClockSetter();
// Installs a setter for the whole process (nullptr returns to the system's). The caller keeps it
// alive while it is installed.
void SetSystemClockSetter(SystemClockSetterAbs* setter);

// Sets the clock to a local civil time; false with an errno value in error (EINVAL for a time
// that cannot be represented).
bool SetLocalTime(const CivilTime& local, int& error);

} // namespace Platform
