#include "services/DateTime.h"

#include "CivilDate.h"
#include "services/SystemMessages.h"

#include <util/DigitPairs.h>
#include <util/SystemErrorText.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace Tiller::Utility {
namespace {

constexpr uint32_t SecondsPerDay = 86400;
constexpr const char* Separators = ".: ,;/-_\\";

// Restores the event log's time-change suppression when a clock change ends, also by exception.
class SuppressionGuard
{
public:
    SuppressionGuard(ClockChangeLogAbs* log, int value) : m_Log(log)
    {
        if (m_Log != nullptr) {
            m_Previous = m_Log->TimeChangeSuppression();
            m_Log->SetTimeChangeSuppression(value);
        }
    }
    ~SuppressionGuard()
    {
        if (m_Log != nullptr) {
            m_Log->SetTimeChangeSuppression(m_Previous);
        }
    }
    SuppressionGuard(const SuppressionGuard&) = delete;
    SuppressionGuard& operator=(const SuppressionGuard&) = delete;

private:
    ClockChangeLogAbs* m_Log;
    int m_Previous = 0;
};

int ParseField(const std::string& text, std::size_t position, std::size_t width)
{
    return std::atoi(text.substr(position, width).c_str());
}

} // namespace

struct DateTime::ComponentTables
{
    using Setter = void (*)(DateTime&, int);
    using Getter = uint16_t (*)(const DateTime&);

    std::array<Setter, ComponentCount> setters{};
    std::array<Getter, ComponentCount> getters{};
    std::array<uint16_t, ComponentCount> minimum{};
    std::array<uint16_t, ComponentCount> maximum{};
};

DateTime::DateTime()
{
    ReadLocalTime();
    SetTwelveHourFlag(false);
}

DateTime::DateTime(uint32_t timestamp)
{
    m_Year = static_cast<uint16_t>(timestamp / 32140800 + 1997);
    uint32_t rest = timestamp % 32140800;
    m_Month = static_cast<uint8_t>(rest / 2678400 + 1);
    rest %= 2678400;
    m_Day = static_cast<uint8_t>(rest / SecondsPerDay + 1);
    rest %= SecondsPerDay;
    m_Hour = static_cast<uint8_t>(rest / 3600);
    m_Minute = static_cast<uint8_t>(rest % 3600 / 60);
    m_Second = static_cast<uint8_t>(rest % 60);
    UpdateWeekday();
}

DateTime::DateTime(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month,
                   uint16_t year)
    : m_Second(second), m_Minute(minute), m_Hour(hour), m_Day(day), m_Month(month), m_Year(year)
{
    UpdateWeekday();
}

DateTime::DateTime(const DateTime& other)
{
    *this = other;
}

DateTime& DateTime::operator=(const DateTime& other)
{
    if (this != &other) {
        m_Flags = other.m_Flags & WeekdayMask;
        m_Millisecond = other.m_Millisecond;
        m_Second = other.m_Second;
        m_Minute = other.m_Minute;
        m_Hour = other.m_Hour;
        m_Day = other.m_Day;
        m_Month = other.m_Month;
        m_Year = other.m_Year;
    }
    return *this;
}

DateTime::~DateTime() = default;

void DateTime::ReadLocalTime()
{
    LocalDateTime now;
    now.Read();
    SetFromLocal(now);
}

void DateTime::SetFromLocal(const LocalDateTime& time)
{
    m_Millisecond = time.millisecond;
    m_Second = static_cast<uint8_t>(time.second);
    m_Minute = static_cast<uint8_t>(time.minute);
    m_Hour = static_cast<uint8_t>(time.hour);
    m_Day = static_cast<uint8_t>(time.day);
    m_Month = static_cast<uint8_t>(time.month);
    m_Year = time.year;
    m_Flags = static_cast<uint8_t>((m_Flags & ~WeekdayMask) | (time.dayOfWeek & WeekdayMask));
}

LocalDateTime DateTime::ToLocalDateTime() const
{
    LocalDateTime time;
    time.millisecond = m_Millisecond;
    time.second = m_Second;
    time.minute = m_Minute;
    time.hour = m_Hour;
    time.day = m_Day;
    time.dayOfWeek = static_cast<uint16_t>(GetDayOfWeek());
    time.month = m_Month;
    time.year = m_Year;
    return time;
}

void DateTime::UpdateWeekday()
{
    const int weekday = CivilDate::Weekday(m_Year, m_Month, m_Day);
    m_Flags = static_cast<uint8_t>((m_Flags & ~WeekdayMask) | weekday);
}

void DateTime::SetTwelveHourFlag(bool on)
{
    m_Flags = static_cast<uint8_t>(on ? (m_Flags | TwelveHourFlag) : (m_Flags & ~TwelveHourFlag));
}

void DateTime::ShiftHours(int hours)
{
    const bool validDate = m_Month >= 1 && m_Month <= 12 && m_Day >= 1 &&
                           m_Day <= CivilDate::DaysInMonth(m_Year, m_Month);
    if (!validDate) {
        m_Hour = static_cast<uint8_t>(m_Hour + hours);
        return;
    }
    int total = m_Hour + hours;
    int dayShift = 0;
    while (total < 0) {
        total += 24;
        --dayShift;
    }
    dayShift += total / 24;
    m_Hour = static_cast<uint8_t>(total % 24);
    if (dayShift != 0) {
        int64_t year = 0;
        int month = 0;
        int day = 0;
        CivilDate::CivilFromDays(CivilDate::DaysFromCivil(m_Year, m_Month, m_Day) + dayShift, year,
                                 month, day);
        m_Year = static_cast<uint16_t>(year);
        m_Month = static_cast<uint8_t>(month);
        m_Day = static_cast<uint8_t>(day);
    }
    UpdateWeekday();
}

uint32_t DateTime::ToTimestamp() const
{
    const uint32_t year = m_Year < 1997 ? 1997u : m_Year;
    const uint32_t month = m_Month == 0 ? 1u : m_Month;
    const uint32_t day = m_Day == 0 ? 1u : m_Day;
    return (((((year - 1997) * 12 + month - 1) * 31 + day - 1) * 24 + m_Hour) * 60 + m_Minute) *
               60 +
           m_Second;
}

unsigned DateTime::GetDayNumber() const
{
    unsigned days = 0;
    for (int year = 1997; year < m_Year; ++year) {
        days += CivilDate::IsLeapYear(year) ? 366 : 365;
    }
    const int month = m_Month < 1 ? 1 : (m_Month > 12 ? 12 : m_Month);
    days += static_cast<unsigned>(CivilDate::DaysBeforeMonth(m_Year, month));
    return days + m_Day;
}

std::string DateTime::Format(const std::string& pattern, bool force24) const
{
    std::string output(pattern.size(), '\0');
    std::size_t position = 0;
    const bool invalid = m_Year < 1997 || m_Month == 0 || m_Month > 12 || m_Day == 0 ||
                         m_Day > 31 || m_Minute > 59 || m_Second > 59;
    const bool us = IsTwelveHourClock() && !force24;
    bool timeField = false;

    auto write = [&](uint16_t value, std::size_t width) {
        output.replace(position, width, width, invalid ? '?' : '0');
        if (!invalid) {
            DigitPairs::WriteUInt16(value, output, position, width, true);
        }
        position += width;
    };

    std::size_t start = 0;
    while (start < pattern.size()) {
        const std::size_t separator = pattern.find_first_of(Separators, start);
        const std::size_t end = separator == std::string::npos ? pattern.size() : separator;
        const std::string_view token(pattern.data() + start, end - start);
        if (token == "ss") {
            write(m_Second, 2);
            timeField = true;
        } else if (token == "mm") {
            write(m_Minute, 2);
            timeField = true;
        } else if (token == "hh") {
            uint16_t hour = m_Hour;
            if (us && hour == 0) {
                hour = 12;
            } else if (us && hour >= 13 && hour <= 23) {
                hour = static_cast<uint16_t>(hour - 12);
            }
            write(hour, 2);
            timeField = true;
        } else if (token == "DD") {
            write(us ? m_Month : m_Day, 2);
        } else if (token == "MM") {
            write(us ? m_Day : m_Month, 2);
        } else if (token == "YY") {
            write(static_cast<uint16_t>(m_Year % 100), 2);
        } else if (token == "YYYY") {
            write(m_Year, 4);
        }
        if (separator == std::string::npos) {
            break;
        }
        output[position++] = pattern[separator];
        start = separator + 1;
    }
    if (timeField && us) {
        output += m_Hour > 11 ? " pm" : " am";
    }
    return output;
}

uint32_t DateTime::Parse(const std::string& text, const std::string& pattern, bool keepAbsent)
{
    if (text.empty() || pattern.empty() || text.size() != pattern.size()) {
        return 0;
    }
    auto read = [&](const char* code, std::size_t width, int absent, int current) {
        const std::size_t position = pattern.find(code);
        if (position == std::string::npos) {
            return keepAbsent ? current : absent;
        }
        return ParseField(text, position, width);
    };

    int year = 0;
    if (const std::size_t position = pattern.find("YYYY"); position != std::string::npos) {
        year = ParseField(text, position, 4);
    } else if (const std::size_t shortPosition = pattern.find("YY");
               shortPosition != std::string::npos) {
        const int n = ParseField(text, shortPosition, 2);
        year = 1900 + n < 1997 ? 2000 + n : 1900 + n;
    } else {
        year = keepAbsent ? m_Year : 1997;
    }
    m_Year = static_cast<uint16_t>(year);
    m_Month = static_cast<uint8_t>(read("MM", 2, 1, m_Month));
    m_Day = static_cast<uint8_t>(read("DD", 2, 1, m_Day));
    m_Hour = static_cast<uint8_t>(read("hh", 2, 0, m_Hour));
    m_Minute = static_cast<uint8_t>(read("mm", 2, 0, m_Minute));
    m_Second = static_cast<uint8_t>(read("ss", 2, 0, m_Second));
    if (!keepAbsent) {
        m_Millisecond = 0;
    }
    UpdateWeekday();
    return ToTimestamp();
}

uint32_t DateTime::ParseText(const std::string& text, const std::string& pattern)
{
    return Parse(text, pattern, false);
}

uint32_t DateTime::ParseDateText(const std::string& text, const std::string& pattern)
{
    return Parse(text, pattern, true);
}

void DateTime::Refresh()
{
    ReadLocalTime();
    NotifyObservers();
}

void DateTime::NotifyObservers()
{
    const std::set<DateTimeControlAbs*> observers = m_Observers;
    for (DateTimeControlAbs* control : observers) {
        if (m_Observers.count(control) != 0) {
            control->OnDateTimeChanged();
        }
    }
}

void DateTime::AddObserver(DateTimeControlAbs* control)
{
    if (control != nullptr) {
        m_Observers.insert(control);
    }
}

void DateTime::RemoveObserver(DateTimeControlAbs* control)
{
    m_Observers.erase(control);
}

void DateTime::GetComponent(DateTimeControlAbs& control, int id) const
{
    if (!m_Tables || id < 0 || id >= ComponentCount) {
        return;
    }
    if (const ComponentTables::Getter getter = m_Tables->getters[static_cast<std::size_t>(id)]) {
        control.SetValue(getter(*this));
    }
}

void DateTime::GetComponentRange(DateTimeControlAbs& control, int id) const
{
    if (!m_Tables || id < 0 || id >= ComponentCount) {
        return;
    }
    control.SetMinimum(m_Tables->minimum[static_cast<std::size_t>(id)]);
    control.SetMaximum(m_Tables->maximum[static_cast<std::size_t>(id)]);
}

void DateTime::SetComponent(int id, int value)
{
    if (!m_Tables || id < 0 || id >= ComponentCount) {
        return;
    }
    const ComponentTables::Setter setter = m_Tables->setters[static_cast<std::size_t>(id)];
    if (setter == nullptr) {
        return;
    }
    setter(*this, value);
    if (id == TwelveHourClock) {
        const SuppressionGuard suppress(ClockChangeLog(), 2);
        SetSystemTime();
    } else {
        SetSystemTime();
    }
    NotifyObservers();
}

void DateTime::SetSystemTime()
{
    const DateTime before;
    if (ToLocalDateTime().Apply()) {
        if (ClockChangeLogAbs* log = ClockChangeLog()) {
            log->LogChangeSystemTime(before, *this);
        }
        return;
    }
    const int error = errno;
    std::string text;
    GetSystemErrorText(error, text);
    SystemMessage::PostError("Setting time failed: " + text, SystemMessage::Action::Continue);
}

void DateTime::InitComponentTables()
{
    struct Row
    {
        int id;
        uint16_t minimum;
        uint16_t maximum;
        ComponentTables::Setter setter;
        ComponentTables::Getter getter;
    };
    static const Row Rows[] = {
        {Millisecond, 0, 999,
         [](DateTime& t, int v) { t.m_Millisecond = static_cast<uint16_t>(v); },
         [](const DateTime& t) { return t.m_Millisecond; }},
        {Second, 0, 59, [](DateTime& t, int v) { t.m_Second = static_cast<uint8_t>(v); },
         [](const DateTime& t) { return static_cast<uint16_t>(t.m_Second); }},
        {Minute, 0, 59, [](DateTime& t, int v) { t.m_Minute = static_cast<uint8_t>(v); },
         [](const DateTime& t) { return static_cast<uint16_t>(t.m_Minute); }},
        {Hour, 0, 23, [](DateTime& t, int v) { t.m_Hour = static_cast<uint8_t>(v); },
         [](const DateTime& t) { return static_cast<uint16_t>(t.m_Hour); }},
        {Day, 1, 31, [](DateTime& t, int v) { t.m_Day = static_cast<uint8_t>(v); },
         [](const DateTime& t) { return static_cast<uint16_t>(t.m_Day); }},
        {Month, 1, 12, [](DateTime& t, int v) { t.m_Month = static_cast<uint8_t>(v); },
         [](const DateTime& t) { return static_cast<uint16_t>(t.m_Month); }},
        {Year, 1997, 2100, [](DateTime& t, int v) { t.m_Year = static_cast<uint16_t>(v); },
         [](const DateTime& t) { return t.m_Year; }},
        {SummerTime, 0, 0, [](DateTime& t, int v) { t.ShiftHours((v & 1) != 0 ? 1 : -1); },
         nullptr},
        {TwelveHourClock, 0, 0, [](DateTime& t, int v) { t.SetTwelveHourFlag((v & 1) != 0); },
         nullptr},
    };

    m_Tables = std::make_unique<ComponentTables>();
    for (const Row& row : Rows) {
        const auto index = static_cast<std::size_t>(row.id);
        m_Tables->setters[index] = row.setter;
        m_Tables->getters[index] = row.getter;
        m_Tables->minimum[index] = row.minimum;
        m_Tables->maximum[index] = row.maximum;
    }
    m_SummerTimeObserver = std::make_unique<DateTimeObserver>(SummerTimeValueId, SummerTime, *this);
    m_TwelveHourObserver =
        std::make_unique<DateTimeObserver>(TwelveHourValueId, TwelveHourClock, *this);
    int twelveHour = 0;
    if (SystemValuesAbs* values = SystemValues()) {
        values->Read(TwelveHourValueId, twelveHour);
    }
    SetTwelveHourFlag((twelveHour & 1) != 0);
    Refresh();
}

void DateTime::DestroyHelpers()
{
    m_SummerTimeObserver.reset();
    m_TwelveHourObserver.reset();
}

void DateTime::SetSummerTimeValue(int value)
{
    if (SystemValuesAbs* values = SystemValues()) {
        values->Write(SummerTimeValueId, value);
    }
}

void DateTime::SetTwelveHourValue(int value)
{
    if (SystemValuesAbs* values = SystemValues()) {
        values->Write(TwelveHourValueId, value);
    }
}

void DateTime::FromFileTimeMs(int64_t milliseconds, bool toLocal, DateTime& value)
{
    constexpr int64_t EpochOffsetMs = 11'644'473'600'000;
    constexpr int64_t MsPerDay = 86'400'000;
    const int64_t unixMs = milliseconds - EpochOffsetMs;
    int64_t days = unixMs / MsPerDay;
    int64_t msOfDay = unixMs % MsPerDay;
    if (msOfDay < 0) {
        msOfDay += MsPerDay;
        --days;
    }
    int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilDate::CivilFromDays(days, year, month, day);
    LocalDateTime time;
    time.year = static_cast<uint16_t>(year);
    time.month = static_cast<uint16_t>(month);
    time.day = static_cast<uint16_t>(day);
    time.hour = static_cast<uint16_t>(msOfDay / 3'600'000);
    time.minute = static_cast<uint16_t>(msOfDay / 60'000 % 60);
    time.second = static_cast<uint16_t>(msOfDay / 1000 % 60);
    time.millisecond = static_cast<uint16_t>(msOfDay % 1000);
    if (toLocal) {
        LocalDateTime local;
        Clock::UtcToLocal(time, local);
        time = local;
    }
    value.SetFromLocal(time);
    value.UpdateWeekday();
}

int64_t DateTime::ToFileTimeMs(const DateTime& value)
{
    constexpr int64_t EpochOffsetMs = 11'644'473'600'000;
    if (value.m_Month < 1 || value.m_Month > 12 || value.m_Day < 1 ||
        value.m_Day > CivilDate::DaysInMonth(value.m_Year, value.m_Month)) {
        return 0;
    }
    const int64_t days = CivilDate::DaysFromCivil(value.m_Year, value.m_Month, value.m_Day);
    const int64_t seconds =
        days * SecondsPerDay + value.m_Hour * 3600 + value.m_Minute * 60 + value.m_Second;
    return seconds * 1000 + value.m_Millisecond + EpochOffsetMs;
}

bool DateTime::SetSystemDateTime(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day,
                                 uint8_t month, uint16_t year)
{
    if (second >= 60 || minute >= 60 || hour > 23 || day < 1 || day > 31 || month < 1 ||
        month > 12) {
        return false;
    }
    LocalDateTime time;
    time.millisecond = 500;
    time.second = second;
    time.minute = minute;
    time.hour = hour;
    time.day = day;
    time.month = month;
    time.year = year;
    return time.Apply();
}

bool DateTime::SetSystemDateTimeFromPlc(const PlcDateTimeFields& fields)
{
    return SetSystemDateTime(fields.second, fields.minute, fields.hour, fields.day, fields.month,
                             fields.year);
}

bool DateTime::SetSystemTimeOfDay(uint8_t second, uint8_t minute, uint8_t hour)
{
    if (second >= 60 || minute >= 60 || hour >= 24) {
        return false;
    }
    LocalDateTime time;
    time.Read();
    const int secondOfDay = time.hour * 3600 + time.minute * 60 + time.second;
    if (secondOfDay >= 86396 || secondOfDay < 5) {
        return false;
    }
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.millisecond = 0;
    return time.Apply();
}

void DateTime::GetLocalParts(uint8_t& second, uint8_t& minute, uint8_t& hour, uint8_t& day,
                             uint8_t& month, uint16_t& year)
{
    LocalDateTime time;
    time.Read();
    second = static_cast<uint8_t>(time.second);
    minute = static_cast<uint8_t>(time.minute);
    hour = static_cast<uint8_t>(time.hour);
    day = static_cast<uint8_t>(time.day);
    month = static_cast<uint8_t>(time.month);
    year = time.year;
}

void DateTime::GetLocalTimeOfDay(uint8_t& second, uint8_t& minute, uint8_t& hour)
{
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    GetLocalParts(second, minute, hour, day, month, year);
}

void DateTime::GetLocalPlcParts(PlcDateTimeFields& fields)
{
    GetLocalParts(fields.second, fields.minute, fields.hour, fields.day, fields.month, fields.year);
}

DateTimeObserver::DateTimeObserver(uint32_t valueId, int component, DateTime& clock)
    : m_ValueId(valueId), m_Component(component), m_Clock(clock)
{
    if (SystemValuesAbs* values = SystemValues()) {
        m_Token = values->AddObserver(m_ValueId, [this](bool changed) {
            int value = 0;
            SystemValuesAbs* current = SystemValues();
            if (changed && current != nullptr && current->Read(m_ValueId, value)) {
                m_Clock.SetComponent(m_Component, value);
            }
        });
    }
}

DateTimeObserver::~DateTimeObserver()
{
    SystemValuesAbs* values = SystemValues();
    if (values != nullptr && m_Token != 0) {
        values->RemoveObserver(m_ValueId, m_Token);
    }
}

} // namespace Tiller::Utility
