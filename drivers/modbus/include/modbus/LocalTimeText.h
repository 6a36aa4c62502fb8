// The local date and time as the driver's log header writes it.
#pragma once

#include <cstdint>
#include <string>

namespace kc::Driver::Modbus {

struct LocalTimeParts
{
    uint16_t Milliseconds = 0;
    uint16_t Second = 0;
    uint16_t Minute = 0;
    uint16_t Hour = 0;
    uint16_t Day = 0;
    uint16_t DayOfWeek = 0;
    uint16_t Month = 0;
    uint16_t Year = 0;
};

// The process clock's wall time in the local time zone.
LocalTimeParts ReadLocalTime();
// year-month-day hour:minute:second without leading zeros: 2024-3-5 7:4:9.
std::string FormatLocalTime(const LocalTimeParts& parts);
std::string LocalTimeText();

} // namespace kc::Driver::Modbus
