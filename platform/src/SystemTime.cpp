/*
 * Converts between nanoseconds since the epoch and calendar time, local or UTC, and sets the
 * system clock from a local time. A reading is split into seconds and milliseconds, and the C
 * library works out the calendar fields. The way back checks the fields first and goes through
 * mktime; setting the clock then passes the result to the installed setter, or to the built-in one
 * when none is installed.
 */
#include "platform/SystemTime.h"

#include "platform/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace Platform {
namespace {

constexpr int64_t NsPerSecond = 1'000'000'000;

// Rounds down to the earlier second, because integer division rounds toward zero: -1 ns first
// gives 0 seconds and remainder -1, then becomes second -1 and millisecond 999. What is finer than
// a millisecond is dropped.
void SplitNs(int64_t realtimeNs, time_t& seconds, int& millisecond)
{
    int64_t wholeSeconds = realtimeNs / NsPerSecond;
    int64_t remainder = realtimeNs % NsPerSecond;
    if (remainder < 0) {
        remainder += NsPerSecond;
        --wholeSeconds;
    }
    seconds = static_cast<time_t>(wholeSeconds);
    millisecond = static_cast<int>(remainder / 1'000'000);
}

CivilTime FromTm(const tm& parts, int millisecond)
{
    CivilTime time;
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.millisecond = millisecond;
    time.dayOfWeek = parts.tm_wday;
    return time;
}

// The month indexes the table, so it must be 1 to 12; IsValid tests that before it calls here.
int DaysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// mktime would carry an hour of 24 into the next day; a clock setting must not.
bool IsValid(const CivilTime& time)
{
    return time.year >= 1970 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
           time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 && time.hour <= 23 &&
           time.minute >= 0 && time.minute <= 59 && time.second >= 0 && time.second <= 59 &&
           time.millisecond >= 0 && time.millisecond <= 999;
}

class SystemClockSetterImpl final : public SystemClockSetterAbs
{
public:
    bool SetRealtimeNs(int64_t realtimeNs, int& error) override
    {
        timespec ts{};
        int millisecond = 0;
        SplitNs(realtimeNs, ts.tv_sec, millisecond);
        // Counted from the rounded-down second, so it keeps the full precision and stays within 0
        // to 999999999 as clock_settime demands: -1 ns gives -1 + 1000000000 = 999999999.
        ts.tv_nsec = static_cast<long>(realtimeNs - static_cast<int64_t>(ts.tv_sec) * NsPerSecond);
        if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
            error = errno;
            return false;
        }
        error = 0;
        return true;
    }
};

SystemClockSetterImpl g_SystemSetter;
// Null stands for the built-in setter.
std::atomic<SystemClockSetterAbs*> g_InstalledSetter{nullptr};

} // namespace

CivilTime LocalTimeOf(int64_t realtimeNs)
{
    time_t seconds = 0;
    int millisecond = 0;
    SplitNs(realtimeNs, seconds, millisecond);
    tm parts{};
    localtime_r(&seconds, &parts);
    return FromTm(parts, millisecond);
}

CivilTime UtcTimeOf(int64_t realtimeNs)
{
    time_t seconds = 0;
    int millisecond = 0;
    SplitNs(realtimeNs, seconds, millisecond);
    tm parts{};
    gmtime_r(&seconds, &parts);
    return FromTm(parts, millisecond);
}

CivilTime LocalNow()
{
    return LocalTimeOf(Clock().RealtimeNs());
}

bool LocalToRealtimeNs(const CivilTime& local, int64_t& realtimeNs)
{
    if (!IsValid(local)) {
        return false;
    }
    tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    // Lets mktime decide from the zone's rules whether daylight saving time applies.
    parts.tm_isdst = -1;
    // A result of -1 is also a real time, one second before the epoch: 00:59:59 on 1 January 1970
    // in a zone one hour ahead of UTC. Only errno tells it from a failure, so it is cleared first.
    errno = 0;
    const time_t seconds = mktime(&parts);
    if (seconds == static_cast<time_t>(-1) && errno != 0) {
        return false;
    }
    realtimeNs = static_cast<int64_t>(seconds) * NsPerSecond +
                 static_cast<int64_t>(local.millisecond) * 1'000'000;
    return true;
}

SystemClockSetterAbs& SystemClockSetter()
{
    SystemClockSetterAbs* installed = g_InstalledSetter.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_SystemSetter;
}

// Null brings the built-in setter back. The setter is not owned here and must outlive every use of
// it.
void SetSystemClockSetter(SystemClockSetterAbs* setter)
{
    g_InstalledSetter.store(setter, std::memory_order_release);
}

bool SetLocalTime(const CivilTime& local, int& error)
{
    int64_t realtimeNs = 0;
    if (!LocalToRealtimeNs(local, realtimeNs)) {
        // The setter is not called for such a time, so the clock stays as it was.
        error = EINVAL;
        return false;
    }
    return SystemClockSetter().SetRealtimeNs(realtimeNs, error);
}

} // namespace Platform
