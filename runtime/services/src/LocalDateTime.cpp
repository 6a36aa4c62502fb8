#include "services/LocalDateTime.h"

#include "CivilDate.h"

#include <platform/Clock.h>
#include <platform/SystemTime.h>

#include <cerrno>

namespace Tiller::Utility {
namespace {

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr int64_t EpochOffsetMs = 11'644'473'600'000;

LocalDateTime FromCivil(const Platform::CivilTime& time)
{
    LocalDateTime result;
    result.millisecond = static_cast<uint16_t>(time.millisecond);
    result.second = static_cast<uint16_t>(time.second);
    result.minute = static_cast<uint16_t>(time.minute);
    result.hour = static_cast<uint16_t>(time.hour);
    result.day = static_cast<uint16_t>(time.day);
    result.dayOfWeek = static_cast<uint16_t>(time.dayOfWeek);
    result.month = static_cast<uint16_t>(time.month);
    result.year = static_cast<uint16_t>(time.year);
    return result;
}

} // namespace

void LocalDateTime::Read()
{
    *this = FromCivil(Platform::LocalNow());
}

bool LocalDateTime::Apply() const
{
    Platform::CivilTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.millisecond = millisecond;
    int error = 0;
    if (!Platform::SetLocalTime(time, error)) {
        errno = error;
        return false;
    }
    return true;
}

namespace Clock {

int64_t GetSystemTimeMs()
{
    int64_t ns = Platform::Clock().RealtimeNs();
    int64_t ms = ns / 1'000'000;
    if (ns % 1'000'000 < 0) {
        --ms;
    }
    return ms + EpochOffsetMs;
}

void UtcToLocal(const LocalDateTime& utc, LocalDateTime& local)
{
    if (utc.month < 1 || utc.month > 12) {
        local = utc;
        return;
    }
    const int64_t days = CivilDate::DaysFromCivil(utc.year, utc.month, utc.day);
    const int64_t seconds = days * 86400 + utc.hour * 3600 + utc.minute * 60 + utc.second;
    local = FromCivil(Platform::LocalTimeOf(seconds * 1'000'000'000 +
                                            static_cast<int64_t>(utc.millisecond) * 1'000'000));
}

} // namespace Clock

} // namespace Tiller::Utility
