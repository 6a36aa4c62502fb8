// The runtime's date/time value: seven clock components, the 32-bit timestamp, day numbers, the
// pattern texts, and as the live clock the component access that sets the system clock.
#pragma once

#include <services/DateTimeServices.h>
#include <services/LocalDateTime.h>
#include <services/PlcDateTimeFields.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Tiller::Utility {

class DateTimeObserver;

// A plain value unless InitComponentTables made it the live clock: only the live clock has
// component tables, observers and the 12-hour flag. Copies are always plain values.
class DateTime
{
public:
    // The tag model's internal values Tag::InternalId::SummerTime and UsTimeFormat; the tag
    // model checks at build time that they stay the same.
    static constexpr uint32_t SummerTimeValueId = 0x1000011;
    static constexpr uint32_t TwelveHourValueId = 0x1000010;
    static constexpr int ComponentCount = 255;

    enum Component
    {
        Millisecond = 0,
        Second = 1,
        Minute = 2,
        Hour = 3,
        Day = 4,
        Month = 5,
        Year = 6,
        SummerTime = 7,
        TwelveHourClock = 8,
    };

    // The local time now.
    DateTime();
    // The inverse of ToTimestamp: every month has 31 days and every year 372.
    explicit DateTime(uint32_t timestamp);
    DateTime(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month,
             uint16_t year);
    DateTime(const DateTime& other);
    DateTime& operator=(const DateTime& other);
    ~DateTime();

    void ReadLocalTime();

    // ((((Y-1997)*12 + M-1)*31 + D-1)*24 + h)*60 + m)*60 + s, wrapping; years before 1997
    // count as 1997, month and day 0 as 1.
    uint32_t ToTimestamp() const;
    // 1 January 1997 is day 1; one more each calendar day.
    unsigned GetDayNumber() const;

    // Fields "ss", "mm", "hh", "DD", "MM", "YY", "YYYY" between the separators ".: ,;/-_\";
    // other tokens write nothing (their places stay NUL). An invalid date gives "??" fields. The
    // live clock in 12-hour mode swaps day and month, writes the 12-hour hour and " am"/" pm",
    // unless force24.
    std::string Format(const std::string& pattern, bool force24 = false) const;
    // Reads the fields at the places of their codes; absent codes give the earliest value. 0, and
    // the value unchanged, when text or pattern is empty or their lengths differ.
    uint32_t ParseText(const std::string& text, const std::string& pattern);
    // As ParseText, but fields whose code is absent keep their value.
    uint32_t ParseDateText(const std::string& text, const std::string& pattern);

    // Date and time by the Windows format pictures ("dd.MM.yyyy", "HH:mm:ss", "tt", 'quoted'),
    // joined by the separator when both are non-empty. A part longer than 99 characters is empty.
    std::string FormatWithWindowsFormats(const std::string& dateFormat,
                                         const std::string& timeFormat,
                                         const std::string& separator) const;
    // As above for the given time, or the current local time when time is null.
    static std::string FormatWindows(const LocalDateTime* time, const std::string& dateFormat,
                                     const std::string& timeFormat, const std::string& separator);
    static std::string FormatNow(const std::string& dateFormat, const std::string& timeFormat,
                                 const std::string& separator);

    // Live clock: reads the local time and tells the controls.
    void Refresh();
    void NotifyObservers();
    void AddObserver(DateTimeControlAbs* control);
    void RemoveObserver(DateTimeControlAbs* control);
    void GetComponent(DateTimeControlAbs& control, int id) const;
    void GetComponentRange(DateTimeControlAbs& control, int id) const;
    // Applies the component's setter, writes the result to the system clock (the event log
    // records it; a refusal posts "Setting time failed: ...") and tells the controls. An id
    // without a setter changes nothing.
    void SetComponent(int id, int value);
    void SetSystemTime();
    void InitComponentTables();
    void DestroyHelpers();

    static void SetSummerTimeValue(int value);
    static void SetTwelveHourValue(int value);

    // Milliseconds since 1601 UTC; with toLocal converted to the local time.
    static void FromFileTimeMs(int64_t milliseconds, bool toLocal, DateTime& value);
    static int64_t ToFileTimeMs(const DateTime& value);

    // Set the system clock from PLC values; false when a field is out of range or the system
    // refuses.
    static bool SetSystemDateTime(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day,
                                  uint8_t month, uint16_t year);
    static bool SetSystemDateTimeFromPlc(const PlcDateTimeFields& fields);
    // Keeps the date; refused in the last four seconds before and the first five after midnight,
    // so that a date change cannot be lost.
    static bool SetSystemTimeOfDay(uint8_t second, uint8_t minute, uint8_t hour);

    static void GetLocalParts(uint8_t& second, uint8_t& minute, uint8_t& hour, uint8_t& day,
                              uint8_t& month, uint16_t& year);
    static void GetLocalTimeOfDay(uint8_t& second, uint8_t& minute, uint8_t& hour);
    // The weekday is left as it was.
    static void GetLocalPlcParts(PlcDateTimeFields& fields);

    uint16_t GetMillisecond() const { return m_Millisecond; }
    uint8_t GetSecond() const { return m_Second; }
    uint8_t GetMinute() const { return m_Minute; }
    uint8_t GetHour() const { return m_Hour; }
    uint8_t GetDay() const { return m_Day; }
    uint8_t GetMonth() const { return m_Month; }
    uint16_t GetYear() const { return m_Year; }
    // 0 = Sunday.
    int GetDayOfWeek() const { return m_Flags & WeekdayMask; }
    bool IsTwelveHourClock() const { return (m_Flags & TwelveHourFlag) != 0; }
    void SetSecond(int value) { m_Second = static_cast<uint8_t>(value); }
    void SetMinute(int value) { m_Minute = static_cast<uint8_t>(value); }
    void SetHour(int value) { m_Hour = static_cast<uint8_t>(value); }
    LocalDateTime ToLocalDateTime() const;

private:
    static constexpr uint8_t WeekdayMask = 0x07;
    static constexpr uint8_t TwelveHourFlag = 0x08;

    struct ComponentTables;

    void SetFromLocal(const LocalDateTime& time);
    void UpdateWeekday();
    void SetTwelveHourFlag(bool on);
    void ShiftHours(int hours);
    uint32_t Parse(const std::string& text, const std::string& pattern, bool keepAbsent);

    std::unique_ptr<ComponentTables> m_Tables;
    uint8_t m_Flags = 0;
    uint16_t m_Millisecond = 0;
    uint8_t m_Second = 0;
    uint8_t m_Minute = 0;
    uint8_t m_Hour = 0;
    uint8_t m_Day = 0;
    uint8_t m_Month = 0;
    uint16_t m_Year = 0;
    std::set<DateTimeControlAbs*> m_Observers;
    std::unique_ptr<DateTimeObserver> m_SummerTimeObserver;
    std::unique_ptr<DateTimeObserver> m_TwelveHourObserver;
};

// Follows one system value and hands its changes to a component of the live clock.
class DateTimeObserver
{
public:
    DateTimeObserver(uint32_t valueId, int component, DateTime& clock);
    ~DateTimeObserver();
    DateTimeObserver(const DateTimeObserver&) = delete;
    DateTimeObserver& operator=(const DateTimeObserver&) = delete;

private:
    uint32_t m_ValueId;
    int m_Component;
    DateTime& m_Clock;
    uintptr_t m_Token = 0;
};

} // namespace Tiller::Utility
