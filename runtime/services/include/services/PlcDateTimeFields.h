// The packed date/time record of the PLC's date/time values, in seconds since a base year.
#pragma once

#include <cstdint>

namespace Tiller::Utility {

struct PlcDateTimeFields
{
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    // 0 = the weekday of 1 January of the base year.
    uint8_t dayOfWeek = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    void Clear();
    // Calendar seconds from 1 January of the base year (Gregorian months, 86400 s a day).
    uint32_t SecondsSince(uint16_t baseYear) const;
    // The inverse; weekdayOfBase is the weekday of 1 January of the base year.
    void FromSecondsSince(uint16_t baseYear, uint8_t weekdayOfBase, uint32_t seconds);
};

} // namespace Tiller::Utility
