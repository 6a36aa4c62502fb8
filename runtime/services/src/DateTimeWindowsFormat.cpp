#include "services/DateTime.h"

#include <util/Text.h>

namespace Tiller::Utility {
namespace {

// The user's locale is taken as English: the runtime has no other locale data for these names.
constexpr const char* DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
constexpr const char* MonthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
// Output buffers of the format calls hold 100 UTF-16 units with the terminating NUL.
constexpr std::size_t MaximumLength = 99;

std::string Padded(unsigned value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

std::string NameOf(const char* const* names, int count, int index, bool abbreviated)
{
    if (index < 0 || index >= count) {
        return {};
    }
    const std::string name = names[index];
    return abbreviated ? name.substr(0, 3) : name;
}

std::string DatePicture(char letter, std::size_t run, const LocalDateTime& time)
{
    switch (letter) {
    case 'd':
        if (run <= 2) {
            return Padded(time.day, run);
        }
        return NameOf(DayNames, 7, time.dayOfWeek, run == 3);
    case 'M':
        if (run <= 2) {
            return Padded(time.month, run);
        }
        return NameOf(MonthNames, 12, time.month - 1, run == 3);
    case 'y':
        if (run <= 2) {
            return Padded(time.year % 100u, run);
        }
        return Padded(time.year, 4);
    case 'g':
        return "A.D.";
    default:
        return std::string(run, letter);
    }
}

std::string TimePicture(char letter, std::size_t run, const LocalDateTime& time)
{
    const std::size_t width = run >= 2 ? 2 : 1;
    switch (letter) {
    case 'h': {
        const unsigned hour = time.hour % 12u;
        return Padded(hour == 0 ? 12 : hour, width);
    }
    case 'H':
        return Padded(time.hour, width);
    case 'm':
        return Padded(time.minute, width);
    case 's':
        return Padded(time.second, width);
    case 't':
        return std::string(time.hour < 12 ? "AM" : "PM").substr(0, width);
    default:
        return std::string(run, letter);
    }
}

// Letters of the picture stand for fields; text in single quotes is literal ('' is a quote).
std::string ApplyPicture(const std::string& picture, const LocalDateTime& time, bool date)
{
    const std::string letters = date ? "dMyg" : "hHmst";
    std::string output;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                output += '\'';
                i += 2;
                continue;
            }
            const std::size_t close = picture.find('\'', i + 1);
            const std::size_t end = close == std::string::npos ? picture.size() : close;
            output.append(picture, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (letters.find(c) == std::string::npos) {
            output += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        output += date ? DatePicture(c, run, time) : TimePicture(c, run, time);
        i += run;
    }
    const std::size_t length =
        static_cast<std::size_t>(Text::Utf8CharCount(output.data(), output.size()));
    return length > MaximumLength ? std::string() : output;
}

} // namespace

std::string DateTime::FormatWindows(const LocalDateTime* time, const std::string& dateFormat,
                                    const std::string& timeFormat, const std::string& separator)
{
    LocalDateTime now;
    if (time == nullptr) {
        now.Read();
        time = &now;
    }
    const std::string datePart = ApplyPicture(dateFormat, *time, true);
    const std::string timePart = ApplyPicture(timeFormat, *time, false);
    if (datePart.empty() || timePart.empty()) {
        return datePart + timePart;
    }
    return datePart + separator + timePart;
}

std::string DateTime::FormatWithWindowsFormats(const std::string& dateFormat,
                                               const std::string& timeFormat,
                                               const std::string& separator) const
{
    const LocalDateTime time = ToLocalDateTime();
    return FormatWindows(&time, dateFormat, timeFormat, separator);
}

std::string DateTime::FormatNow(const std::string& dateFormat, const std::string& timeFormat,
                                const std::string& separator)
{
    return FormatWindows(nullptr, dateFormat, timeFormat, separator);
}

} // namespace Tiller::Utility
