#include "modbus/LocalTimeText.h"

#include <platform/Clock.h>

#include <ctime>

namespace kc::Driver::Modbus {

LocalTimeParts ReadLocalTime()
{
    const int64_t ns = Platform::Clock().RealtimeNs();
    const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalTimeParts parts;
    parts.Milliseconds = static_cast<uint16_t>((ns / 1'000'000) % 1000);
    parts.Second = static_cast<uint16_t>(local.tm_sec);
    parts.Minute = static_cast<uint16_t>(local.tm_min);
    parts.Hour = static_cast<uint16_t>(local.tm_hour);
    parts.Day = static_cast<uint16_t>(local.tm_mday);
    parts.DayOfWeek = static_cast<uint16_t>(local.tm_wday);
    parts.Month = static_cast<uint16_t>(local.tm_mon + 1);
    parts.Year = static_cast<uint16_t>(local.tm_year + 1900);
    return parts;
}

std::string FormatLocalTime(const LocalTimeParts& parts)
{
    return std::to_string(parts.Year) + "-" + std::to_string(parts.Month) + "-" +
           std::to_string(parts.Day) + " " + std::to_string(parts.Hour) + ":" +
           std::to_string(parts.Minute) + ":" + std::to_string(parts.Second);
}

std::string LocalTimeText()
{
    return FormatLocalTime(ReadLocalTime());
}

} // namespace kc::Driver::Modbus
