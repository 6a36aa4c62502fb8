#include <plc/PlcDateTime.h>

#include <services/DateTime.h>
#include <services/PlcDateTimeFields.h>
#include <services/SystemMessages.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace PlcDateTime {

namespace {

using Tiller::Utility::DateTime;

struct Fields
{
    unsigned second = 0;
    unsigned minute = 0;
    unsigned hour = 0;
    unsigned day = 1;
    unsigned month = 1;
    unsigned year = 2000;
};

Fields LocalNow()
{
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    DateTime::GetLocalParts(second, minute, hour, day, month, year);
    return {second, minute, hour, day, month, year};
}

bool IsLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool IsValidTime(const Fields& f)
{
    return f.second < 60 && f.minute < 60 && f.hour < 24;
}

// 30 February and 31 April are as impossible as month 13: none reaches the clock.
bool IsValidDate(const Fields& f)
{
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= DaysInMonth(f.year, f.month);
}

std::string TimeText(const Fields& f)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", f.hour % 100, f.minute % 100,
                  f.second % 100);
    return text;
}

std::string DateTimeText(const Fields& f)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u ", f.year % 10000, f.month % 100, f.day % 100);
    return text + TimeText(f);
}

bool RefuseInvalid(const std::string& text)
{
    SystemMessage::PostError("PLC date/time is invalid: " + text);
    return false;
}

bool ReportSetting(bool set)
{
    if (!set) {
        const int error = errno;
        std::string text = "Setting the clock failed";
        if (error != 0) {
            text += ": ";
            text += std::strerror(error);
        }
        SystemMessage::PostError(text);
    }
    return set;
}

bool SetTimeOfDay(const Fields& f)
{
    if (!IsValidTime(f)) {
        return RefuseInvalid(TimeText(f));
    }
    errno = 0;
    return ReportSetting(DateTime::SetSystemTimeOfDay(static_cast<std::uint8_t>(f.second),
                                                      static_cast<std::uint8_t>(f.minute),
                                                      static_cast<std::uint8_t>(f.hour)));
}

bool SetDateTime(const Fields& f)
{
    if (!IsValidTime(f) || !IsValidDate(f)) {
        return RefuseInvalid(DateTimeText(f));
    }
    errno = 0;
    return ReportSetting(DateTime::SetSystemDateTime(
        static_cast<std::uint8_t>(f.second), static_cast<std::uint8_t>(f.minute),
        static_cast<std::uint8_t>(f.hour), static_cast<std::uint8_t>(f.day),
        static_cast<std::uint8_t>(f.month), static_cast<std::uint16_t>(f.year)));
}

std::uint16_t EncodeTime(const Fields& f)
{
    return static_cast<std::uint16_t>(f.hour * 2048 + f.minute * 32 + f.second / 2);
}

void DecodeTime(std::uint16_t word, Fields& f)
{
    f.second = (word & 31u) * 2;
    f.minute = (word / 32u) & 63u;
    f.hour = word / 2048u;
}

std::uint16_t EncodeDate(const Fields& f)
{
    return static_cast<std::uint16_t>(((f.year - 2000) & 127u) * 512 + f.month * 32 + f.day);
}

void DecodeDate(std::uint16_t word, Fields& f)
{
    f.day = word & 31u;
    f.month = (word / 32u) & 15u;
    f.year = word / 512u + 2000;
}

template <typename T> std::unique_ptr<DataModel::Data<T>> NewData(const DataModel::Data<T>* from)
{
    return std::make_unique<DataModel::Data<T>>(from != nullptr ? from->GetValue() : T{});
}

} // namespace

bool GetClockAsTimeWord(Word& word)
{
    word.SetValue(EncodeTime(LocalNow()));
    return true;
}

bool SetClockFromTimeWord(const Word& word)
{
    Fields f;
    DecodeTime(word.GetValue(), f);
    return SetTimeOfDay(f);
}

bool GetClockAsTimeAndDateWords(Word& time, Word& date)
{
    const Fields f = LocalNow();
    time.SetValue(EncodeTime(f));
    date.SetValue(EncodeDate(f));
    return true;
}

bool SetClockFromTimeAndDateWords(const Word& time, const Word& date)
{
    Fields f;
    DecodeTime(time.GetValue(), f);
    DecodeDate(date.GetValue(), f);
    return SetDateTime(f);
}

bool GetClockAsFourWords(Word& w0, Word& w1, Word& w2, Word& w3)
{
    const Fields f = LocalNow();
    w0.SetValue(static_cast<std::uint16_t>(f.second + f.minute * 256));
    w1.SetValue(static_cast<std::uint16_t>(f.hour));
    w2.SetValue(static_cast<std::uint16_t>(f.day + f.month * 256));
    w3.SetValue(static_cast<std::uint16_t>(f.year));
    return true;
}

bool SetClockFromFourWords(const Word& w0, const Word& w1, const Word& w2, const Word& w3)
{
    const std::uint16_t v0 = w0.GetValue();
    const std::uint16_t v2 = w2.GetValue();
    Fields f;
    f.second = v0 & 0xFFu;
    f.minute = v0 >> 8;
    f.hour = w1.GetValue() & 0xFFu;
    f.day = v2 & 0xFFu;
    f.month = v2 >> 8;
    f.year = w3.GetValue();
    return SetDateTime(f);
}

bool GetClockAsSeconds(SecondsData& seconds)
{
    const Fields f = LocalNow();
    Tiller::Utility::PlcDateTimeFields fields;
    fields.second = static_cast<std::uint8_t>(f.second);
    fields.minute = static_cast<std::uint8_t>(f.minute);
    fields.hour = static_cast<std::uint8_t>(f.hour);
    fields.day = static_cast<std::uint8_t>(f.day);
    fields.month = static_cast<std::uint8_t>(f.month);
    fields.year = static_cast<std::uint16_t>(f.year);
    seconds.SetValue(fields.SecondsSince(1970));
    return true;
}

bool SetClockFromSeconds(const SecondsData& seconds)
{
    // 1 January 1970 was a Thursday.
    Tiller::Utility::PlcDateTimeFields fields;
    fields.FromSecondsSince(1970, 4, seconds.GetValue());
    return SetDateTime(
        {fields.second, fields.minute, fields.hour, fields.day, fields.month, fields.year});
}

TimeWord::TimeWord() : TimeWord(nullptr) {}

TimeWord::TimeWord(const TimeWord* from) : m_Word(NewData(from ? from->m_Word.get() : nullptr))
{
    m_List = {m_Word.get()};
}

bool TimeWord::GetClock()
{
    return GetClockAsTimeWord(*m_Word);
}

bool TimeWord::SetClock()
{
    return SetClockFromTimeWord(*m_Word);
}

std::unique_ptr<Value> TimeWord::Clone() const
{
    return std::unique_ptr<Value>(new TimeWord(this));
}

TimeAndDateWords::TimeAndDateWords() : TimeAndDateWords(nullptr) {}

TimeAndDateWords::TimeAndDateWords(const TimeAndDateWords* from)
{
    for (unsigned i = 0; i < 2; ++i) {
        m_Words[i] = NewData(from ? from->m_Words[i].get() : nullptr);
        m_List.push_back(m_Words[i].get());
    }
}

bool TimeAndDateWords::GetClock()
{
    return GetClockAsTimeAndDateWords(*m_Words[0], *m_Words[1]);
}

bool TimeAndDateWords::SetClock()
{
    return SetClockFromTimeAndDateWords(*m_Words[0], *m_Words[1]);
}

std::unique_ptr<Value> TimeAndDateWords::Clone() const
{
    return std::unique_ptr<Value>(new TimeAndDateWords(this));
}

FourWords::FourWords() : FourWords(nullptr) {}

FourWords::FourWords(const FourWords* from)
{
    for (unsigned i = 0; i < 4; ++i) {
        m_Words[i] = NewData(from ? from->m_Words[i].get() : nullptr);
        m_List.push_back(m_Words[i].get());
    }
}

bool FourWords::GetClock()
{
    return GetClockAsFourWords(*m_Words[0], *m_Words[1], *m_Words[2], *m_Words[3]);
}

bool FourWords::SetClock()
{
    return SetClockFromFourWords(*m_Words[0], *m_Words[1], *m_Words[2], *m_Words[3]);
}

std::unique_ptr<Value> FourWords::Clone() const
{
    return std::unique_ptr<Value>(new FourWords(this));
}

Seconds::Seconds() : Seconds(nullptr) {}

Seconds::Seconds(const Seconds* from) : m_Data(NewData(from ? from->m_Data.get() : nullptr))
{
    m_List = {m_Data.get()};
}

bool Seconds::GetClock()
{
    return GetClockAsSeconds(*m_Data);
}

bool Seconds::SetClock()
{
    return SetClockFromSeconds(*m_Data);
}

std::unique_ptr<Value> Seconds::Clone() const
{
    return std::unique_ptr<Value>(new Seconds(this));
}

} // namespace PlcDateTime
