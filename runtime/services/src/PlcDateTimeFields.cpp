#include "services/PlcDateTimeFields.h"

#include "CivilDate.h"

namespace Tiller::Utility {
namespace {

constexpr uint32_t SecondsPerDay = 86400;

uint32_t YearLength(int year)
{
    return CivilDate::IsLeapYear(year) ? 366 * SecondsPerDay : 365 * SecondsPerDay;
}

} // namespace

void PlcDateTimeFields::Clear()
{
    *this = PlcDateTimeFields{};
}

uint32_t PlcDateTimeFields::SecondsSince(uint16_t baseYear) const
{
    uint32_t seconds = 0;
    for (int y = baseYear; y < year; ++y) {
        seconds += YearLength(y);
    }
    const int clampedMonth = month < 1 ? 1 : (month > 12 ? 12 : month);
    seconds +=
        static_cast<uint32_t>(CivilDate::DaysBeforeMonth(year, clampedMonth)) * SecondsPerDay;
    const uint32_t dayIndex = day == 0 ? 0u : day - 1u;
    return seconds + dayIndex * SecondsPerDay + hour * 3600u + minute * 60u + second;
}

void PlcDateTimeFields::FromSecondsSince(uint16_t baseYear, uint8_t weekdayOfBase, uint32_t seconds)
{
    int y = baseYear;
    unsigned shift = weekdayOfBase;
    while (seconds >= YearLength(y)) {
        seconds -= YearLength(y);
        shift += CivilDate::IsLeapYear(y) ? 2 : 1;
        ++y;
    }
    int m = 12;
    while (m > 1 &&
           static_cast<uint32_t>(CivilDate::DaysBeforeMonth(y, m)) * SecondsPerDay > seconds) {
        --m;
    }
    const auto daysBefore = static_cast<uint32_t>(CivilDate::DaysBeforeMonth(y, m));
    seconds -= daysBefore * SecondsPerDay;
    year = static_cast<uint16_t>(y);
    month = static_cast<uint8_t>(m);
    day = static_cast<uint8_t>(seconds / SecondsPerDay + 1);
    hour = static_cast<uint8_t>(seconds % SecondsPerDay / 3600);
    minute = static_cast<uint8_t>(seconds % 3600 / 60);
    second = static_cast<uint8_t>(seconds % 60);
    dayOfWeek = static_cast<uint8_t>((shift + daysBefore + day - 1) % 7);
}

} // namespace Tiller::Utility
