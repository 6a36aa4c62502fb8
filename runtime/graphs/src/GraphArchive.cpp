/*
 * Writes a graph block's samples to a tab-separated text archive and loads such a file back into a
 * ring. Times are milliseconds since 1601; the rows carry them in UTC, while generated file names
 * use local time. Writer and reader agree on the order of lines: nine header lines, one line of
 * column titles, then one row per sample, so a change to one side needs the same change to the
 * other. Loading checks the header and matches titles to tags before it touches the ring, and
 * publishes the ring last.
 */
#include <graphs/GraphArchive.h>

#include <graphs/GraphBuffers.h>
#include <services/SystemMessages.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <istream>
#include <unistd.h>

namespace Graphs {

namespace {

// The two constants multiply to 11,644,473,600,000 ms, the same distance from 1601 to 1970 that
// TdbFile has as EarliestSampleTime.
constexpr std::int64_t MsPerDay = 86'400'000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t DaysTo1970 = 134'774;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, so that the leap day comes last and month lengths follow one
    // formula. For 1601-01-01, y becomes 1600, era 4, yoe 0 and doy 306, and the result is 4 *
    // 146097 + 306 - 719468 = -134774.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, CivilTime& out)
{
    // The same steps backwards: -134774 gives era 4, doe 306, yoe 0 and mp 10, hence day 1, month
    // 1 and, with the year moved on for January, 1601. The era division is biased for negative
    // values because integer division rounds toward zero.
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = yoe + era * 400 + (out.month <= 2);
}

std::string Two(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

std::string Four(std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(value));
    return text;
}

// The caller must make sure that the text reaches to at + count; nothing here checks its length.
// On failure the value holds the digits read so far.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The part after the last tab, read as a decimal integer up to the first non-digit.
std::uint32_t HeaderNumber(const std::string& line)
{
    // Only the last tab counts, so the number of tabs that align the header does not matter.
    std::size_t tab = line.rfind('\t');
    std::string part = tab == std::string::npos ? line : line.substr(tab + 1);
    std::uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so that a long run of digits saturates at 0xFFFFFFFF and cannot
        // overflow the 64-bit value.
        if (value > 0xFFFFFFFFull) {
            return 0xFFFFFFFF;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::string HeaderText(const std::string& line)
{
    std::size_t tab = line.rfind('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

// Owns an open file and closes it on every early return. Release hands the file over, so that the
// caller can close it and look at the result without a second close in the destructor.
class FileCloser
{
public:
    explicit FileCloser(std::FILE* file) : m_File(file) {}
    ~FileCloser()
    {
        if (m_File != nullptr) {
            std::fclose(m_File);
        }
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    std::FILE* Get() const { return m_File; }
    std::FILE* Release()
    {
        std::FILE* file = m_File;
        m_File = nullptr;
        return file;
    }

private:
    std::FILE* m_File;
};

} // namespace

CivilTime CivilFromMs(std::uint64_t ms)
{
    CivilTime out;
    auto days = static_cast<std::int64_t>(ms / MsPerDay);
    // The milliseconds within the second are dropped, so formatting a time and parsing it back
    // gives the full second below it.
    auto rest = static_cast<std::int64_t>(ms % MsPerDay) / 1000;
    CivilFromDays(days - DaysTo1970, out);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

std::optional<std::uint64_t> MsFromCivil(const CivilTime& time)
{
    // The lower year limit keeps the day count from 1601 at zero or above, so that the cast to
    // unsigned holds.
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
        time.minute > 59 || time.second > 59 || time.year < 1601 || time.year > 30000) {
        return std::nullopt;
    }
    std::int64_t days = DaysFromCivil(time.year, time.month, time.day) + DaysTo1970;
    return static_cast<std::uint64_t>(days * MsPerDay +
                                      (time.hour * 3600 + time.minute * 60 + time.second) * 1000);
}

CivilTime LocalCivilFromMs(std::uint64_t ms)
{
    constexpr std::int64_t UnixOffsetMs = DaysTo1970 * MsPerDay;
    // Cut to whole seconds before the 1970 offset goes off, so that the last division is exact and
    // times before 1970 do not round toward zero: 500 ms before 1970 gives -1, not 0.
    auto seconds = static_cast<std::time_t>(
        (static_cast<std::int64_t>(ms / 1000) * 1000 - UnixOffsetMs) / 1000);
    std::tm local{};
    // A time too large to convert, or one that localtime_r refuses, is shown in UTC instead.
    if (ms > 0x7FFFFFFFFFFFull * 1000 || localtime_r(&seconds, &local) == nullptr) {
        return CivilFromMs(ms);
    }
    CivilTime out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    return out;
}

std::string FormatArchiveTime(std::uint64_t ms)
{
    CivilTime t = CivilFromMs(ms);
    if (t.year > 9999) {
        return "??.??.???? ??:??.??";
    }
    return Two(t.day) + "." + Two(t.month) + "." + Four(t.year) + " " + Two(t.hour) + ":" +
           Two(t.minute) + "." + Two(t.second);
}

std::optional<std::uint64_t> ParseArchiveTime(const std::string& text, bool twoDigitYear)
{
    // DD.MM.YYYY hh:mm.ss or DD.MM.YY hh:mm.ss
    std::size_t yearDigits = twoDigitYear ? 2 : 4;
    // The exact length (19 or 17 characters) is checked first; every index below relies on it.
    if (text.size() != 15 + yearDigits) {
        return std::nullopt;
    }
    // Where the hour starts: 11 with a four-digit year, 9 with a two-digit one.
    std::size_t h = 7 + yearDigits;
    CivilTime t;
    int year = 0;
    if (!Digits(text, 0, 2, t.day) || text[2] != '.' || !Digits(text, 3, 2, t.month) ||
        text[5] != '.' || !Digits(text, 6, yearDigits, year) || text[h - 1] != ' ' ||
        !Digits(text, h, 2, t.hour) || text[h + 2] != ':' || !Digits(text, h + 3, 2, t.minute) ||
        text[h + 5] != '.' || !Digits(text, h + 6, 2, t.second)) {
        return std::nullopt;
    }
    t.year = twoDigitYear ? 2000 + year : year;
    return MsFromCivil(t);
}

std::string WithThreeDigitExponent(std::string text)
{
    std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= text.size()) {
        return text;
    }
    // Skips the sign if there is one, then pads with zeros: 1e+06 becomes 1e+006 and 1.5e-05
    // becomes 1.5e-005. Text without an exponent, such as inf or nan, stays as it is.
    std::size_t digits = e + 2;
    if (text[e + 1] != '+' && text[e + 1] != '-') {
        digits = e + 1;
    }
    std::size_t count = text.size() - digits;
    if (count < 3) {
        text.insert(digits, 3 - count, '0');
    }
    return text;
}

std::string FormatGeneralNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return WithThreeDigitExponent(text);
}

// The count and the two times go into the header as given and are not compared with what the feed
// delivers. LoadArchive reads no more rows than that count, so it must cover them all.
bool WriteArchive(const std::string& path, const ArchiveHeader& header, std::uint64_t sampleCount,
                  std::uint64_t firstTime, std::uint64_t lastTime, const SampleFeed& feed)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    // Written beside the target, because a rename replaces a file in one step only within the same
    // file system. Until then an older archive stays whole.
    std::string temporary = path + ".new";
    FileCloser file(std::fopen(temporary.c_str(), "wb"));
    if (file.Get() == nullptr) {
        return false;
    }
    std::string text;
    text += "Filename:\t\t\t" + header.fileName + "\r\n";
    text += "Directory:\t\t\t" + header.directory + "\r\n";
    text += "No. of graphblock:\t" + std::to_string(header.blockId) + "\r\n";
    text += "Tag count:\t\t\t" + std::to_string(header.tagNames.size()) + "\r\n";
    text += "Time is based on:\tCoordinated Universal Time (UTC)\r\n";
    text += "Starttime:\t\t\t" + FormatArchiveTime(firstTime) + "\r\n";
    text += "Stoptime:\t\t\t" + FormatArchiveTime(lastTime) + "\r\n";
    text += "No. of samples:\t\t" + std::to_string(sampleCount) + "\r\n";
    // This must stay the ninth line: ReadArchiveHeader tells the layout by it.
    text += "#CA9\r\n";
    text += "DD.MM.YYYY hh:mm:ss\t";
    // Each title and value ends with a tab, also the last; SplitColumns drops the empty field
    // after it.
    for (const std::string& name : header.tagNames) {
        text += name + "\t";
    }
    text += "\r\n";
    bool good = std::fwrite(text.data(), 1, text.size(), file.Get()) == text.size();
    ArchiveSample sample;
    // One sample object serves all rows and is not cleared in between, so the feed has to replace
    // its values. A false from the feed ends the rows.
    while (good && feed(sample)) {
        text = FormatArchiveTime(sample.time) + "\t";
        for (float value : sample.values) {
            text += FormatGeneralNumber(value) + "\t";
        }
        text += "\r\n";
        good = std::fwrite(text.data(), 1, text.size(), file.Get()) == text.size();
    }
    // The contents must be on the storage before the rename, or a power cut could leave the new
    // name on an incomplete file.
    good = good && std::fflush(file.Get()) == 0 && ::fsync(::fileno(file.Get())) == 0;
    // The close stands first in the condition so that it happens even after a failed write. It can
    // itself report a write error, which counts as a failure.
    good = std::fclose(file.Release()) == 0 && good;
    if (!good || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself last through a power cut. The archive is
    // already in place, so a failure here does not change the result.
    std::string directory = std::filesystem::path(path).parent_path().string();
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool ReadArchiveLine(std::istream& in, std::string& line)
{
    line.clear();
    // The true argument keeps leading white space, which would otherwise swallow tabs and empty
    // lines.
    std::istream::sentry sentry(in, true);
    if (!sentry) {
        return false;
    }
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        int c = std::char_traits<char>::eof();
        try {
            c = buffer->sbumpc();
        } catch (const std::ios_base::failure&) {
            // The file buffer throws when the read itself fails (a folder, say).
            in.setstate(std::ios::badbit);
            return false;
        }
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line feed is still delivered, with only the end flag set; the
            // next call then fails at the sentry. An empty line is a success with empty text,
            // unlike the end of the file.
            if (line.empty()) {
                in.setstate(std::ios::eofbit | std::ios::failbit);
                return false;
            }
            in.setstate(std::ios::eofbit);
            break;
        }
        if (c == '\n') {
            break;
        }
        // Bounds the memory that a file without line feeds can take. A carriage return counts
        // toward the limit, as it is removed only afterwards.
        if (line.size() >= MaxArchiveLine) {
            in.setstate(std::ios::failbit);
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

bool ReadArchiveHeader(std::istream& in, ArchiveInfo& info)
{
    std::string lines[9];
    for (std::string& line : lines) {
        if (!ReadArchiveLine(in, line)) {
            return false;
        }
    }
    // The layout shows only in the ninth line, so all nine are read before any field is taken.
    // Afterwards the stream stands at the line of column titles, where LoadArchive goes on.
    info.currentLayout = lines[8] == "#CA9";
    if (info.currentLayout) {
        info.blockId = HeaderNumber(lines[2]);
        info.tagCount = HeaderNumber(lines[3]);
        info.startTimeText = HeaderText(lines[5]);
    } else {
        info.blockId = HeaderNumber(lines[1]);
        info.tagCount = HeaderNumber(lines[2]);
        info.startTimeText = HeaderText(lines[4]);
    }
    info.sampleCount = HeaderNumber(lines[7]);
    return true;
}

std::vector<std::string> SplitColumns(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t tab = line.find('\t', start);
        std::size_t end = tab == std::string::npos ? line.size() : tab;
        // Empty fields are left out, so a run of tabs separates like a single one and an empty
        // line gives no fields.
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        if (tab == std::string::npos) {
            break;
        }
        start = tab + 1;
    }
    return fields;
}

std::string ShortTagName(const std::string& name)
{
    // Cuts at the first dot only: Plant.Pump.Speed becomes Pump.Speed.
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

ArchiveLoad LoadArchive(const std::string& path, std::uint16_t blockId,
                        const std::vector<std::string>& tagNames, GraphRing& ring)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return ArchiveLoad::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ArchiveLoad::Unreadable;
    }
    ArchiveInfo info;
    if (!ReadArchiveHeader(in, info)) {
        return ArchiveLoad::Unreadable;
    }
    if (info.blockId != blockId) {
        SystemMessage::PostError("Cannot load file. GraphBlock ID does not match");
        return ArchiveLoad::Refused;
    }
    bool older = !info.currentLayout;
    // An unreadable start time falls back to the beginning of 1997. Dereferencing that constant
    // date is fine, as it passes the checks of MsFromCivil.
    std::uint64_t start = ParseArchiveTime(info.startTimeText, older)
                              .value_or(*MsFromCivil(CivilTime{1997, 1, 1, 0, 0, 0}));
    std::string titleLine;
    if (!ReadArchiveLine(in, titleLine)) {
        return ArchiveLoad::Unreadable;
    }
    std::vector<std::string> titles = SplitColumns(titleLine);
    if (titles.empty()) {
        return ArchiveLoad::Unreadable;
    }
    std::vector<std::string> names = tagNames;
    // Files of the older layout are matched by short names. Two tags such as A.Level and B.Level
    // then look alike, and a column could not be assigned to one of them.
    if (older) {
        for (std::string& name : names) {
            name = ShortTagName(name);
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            for (std::size_t j = i + 1; j < names.size(); ++j) {
                if (names[i] == names[j]) {
                    SystemMessage::PostError("Cannot load archive file due to tag name clashes");
                    return ArchiveLoad::Unreadable;
                }
            }
        }
    }
    // columns[c] = the ring tag of value column c, or none.
    std::vector<int> columns;
    bool anyMatch = false;
    // Title 0 belongs to the time, so title c lands in columns[c - 1]. Unmatched titles are kept
    // as -1 to hold the later columns in step with their fields.
    for (std::size_t c = 1; c < titles.size() && c <= info.tagCount; ++c) {
        int match = -1;
        for (std::size_t t = 0; t < names.size() && t < ring.TagCount(); ++t) {
            if (names[t] == titles[c]) {
                match = static_cast<int>(t);
                break;
            }
        }
        anyMatch = anyMatch || match >= 0;
        columns.push_back(match);
    }
    if (!anyMatch) {
        SystemMessage::PostError("Cannot load file: No tags found to import");
        return ArchiveLoad::Refused;
    }
    std::uint32_t capacity = ring.Capacity();
    if (capacity == 0) {
        return ArchiveLoad::Refused;
    }
    // The first change to the ring; every return that reports a failure lies above it.
    ring.ClearSegmentStarts();
    std::uint64_t lines = 0;
    std::uint32_t k = 0;
    std::uint64_t time = start;
    std::string line;
    // Rows end at the header's count, at a failed read or at an empty line, whichever comes first.
    // What was read until then is still published.
    while (lines < info.sampleCount && ReadArchiveLine(in, line) && !line.empty()) {
        std::vector<std::string> fields = SplitColumns(line);
        if (!fields.empty()) {
            // A row whose time cannot be parsed takes the time of the row before it, or the start
            // time if it is the first.
            if (auto parsed = ParseArchiveTime(fields[0], older)) {
                time = *parsed;
            }
        }
        // A daylight-saving shift puts samples before the start: whole hours later, in one step.
        if (time < start) {
            // Rounds the gap up to whole hours: 30 minutes short adds one hour, exactly one hour
            // adds one, 61 minutes adds two. The result is never before the start.
            time += (start - time + 3'599'999) / 3'600'000 * 3'600'000;
        }
        ring.Times().Set(k, time);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Field 0 is the time, hence the offset of one. An unmatched column or a row that is
            // too short writes nothing. For text that is no number strtod gives 0.
            if (columns[c] >= 0 && c + 1 < fields.size()) {
                double value = std::strtod(fields[c + 1].c_str(), nullptr);
                ring.Tag(static_cast<std::size_t>(columns[c])).SetAt(k, value);
            }
        }
        ++lines;
        // Rows beyond the capacity overwrite the oldest ones, while the line count runs on. With
        // 1000 slots and 2500 rows, slots 0 to 499 hold the last 500 rows, and slot 500 holds the
        // oldest one left.
        k = (k + 1) % capacity;
    }
    ring.PublishLoaded(lines);
    return ArchiveLoad::Loaded;
}

std::string ExpandNameTemplate(const std::string& nameTemplate, std::uint64_t firstTime,
                               std::uint64_t lastTime)
{
    auto date = [](const CivilTime& t) {
        return Two(t.day) + "-" + Two(t.month) + "-" + Four(t.year);
    };
    auto clock = [](const CivilTime& t) {
        return Two(t.hour) + "-" + Two(t.minute) + "-" + Two(t.second);
    };
    // Local time here, unlike the UTC times in the archive, so a name can show another hour or day
    // than its rows.
    CivilTime first = LocalCivilFromMs(firstTime);
    CivilTime last = LocalCivilFromMs(lastTime);
    std::string out;
    std::size_t at = 0;
    while (at < nameTemplate.size()) {
        std::size_t open = nameTemplate.find('@', at);
        if (open == std::string::npos) {
            out += nameTemplate.substr(at);
            break;
        }
        out += nameTemplate.substr(at, open - at);
        std::size_t close = nameTemplate.find('@', open + 1);
        // An at sign without a partner is ordinary text, and the rest is copied with it.
        if (close == std::string::npos) {
            out += nameTemplate.substr(open);
            break;
        }
        std::string name = nameTemplate.substr(open + 1, close - open - 1);
        std::string replaced;
        if (name == "start_date") {
            replaced = date(first);
        } else if (name == "stop_date") {
            replaced = date(last);
        } else if (name == "start_time") {
            replaced = clock(first);
        } else if (name == "stop_time") {
            replaced = clock(last);
        } else if (name == "start_datetime") {
            replaced = date(first) + "_" + clock(first);
        } else if (name == "stop_datetime") {
            replaced = date(last) + "_" + clock(last);
        } else {
            // Kept as it is; its second at sign may open the next placeholder.
            out += nameTemplate.substr(open, close - open);
            // In a@b@start_date@ the part @b is copied, and the search goes on at the second at
            // sign, which opens start_date.
            at = close;
            continue;
        }
        out += replaced;
        at = close + 1;
    }
    return out;
}

std::string MakeArchiveFileName(const std::string& nameTemplate, std::uint64_t firstTime,
                                std::uint64_t lastTime, std::uint32_t fileCount,
                                std::uint16_t& archiveNumber)
{
    std::string name = ExpandNameTemplate(nameTemplate, firstTime, lastTime);
    if (fileCount > 1) {
        // Runs from 1 to the file count and starts over: with three files, 0, 1, 2, 3 become 1, 2,
        // 3, 1. The caller has to keep the number between calls, or the same suffix comes again.
        archiveNumber = static_cast<std::uint16_t>(archiveNumber % fileCount + 1);
        name += "_" + std::to_string(archiveNumber);
    } else {
        archiveNumber = 0;
    }
    return name + ".GDB";
}

bool IsPlainFileName(const std::string& name)
{
    // Both kinds of slash are refused, and two dots in a row anywhere, so a..b fails too. A zero
    // character would end the name early once it is passed on as a C string.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace Graphs
