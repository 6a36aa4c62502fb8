// Gregorian calendar arithmetic on day counts, shared by the date/time sources.
#pragma once

#include <cstdint>

namespace Tiller::Utility::CivilDate {

inline bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of the months before the month (1 to 12), February 29 counted from March on.
inline int DaysBeforeMonth(int year, int month)
{
    static constexpr int Before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return Before[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

inline int DaysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

// Days from 1970-01-01 (proleptic Gregorian; the well-known era algorithm).
inline int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline void CivilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// 0 = Sunday.
inline int Weekday(int64_t year, int month, int day)
{
    int64_t weekday = (DaysFromCivil(year, month, day) + 4) % 7; // 1970-01-01 was a Thursday
    if (weekday < 0) {
        weekday += 7;
    }
    return static_cast<int>(weekday);
}

} // namespace Tiller::Utility::CivilDate
