// The tab-separated text archives of graph blocks: writing, reading both layouts, the number
// and time texts, and the generated archive names.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Graphs {

class GraphRing;

// Calendar fields of a time; the year may exceed four digits.
struct CivilTime
{
    std::int64_t year = 1601;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Milliseconds since 1601-01-01 00:00 UTC, both ways, in UTC.
CivilTime CivilFromMs(std::uint64_t ms);
std::optional<std::uint64_t> MsFromCivil(const CivilTime& time);
// The same in the local time of the process's zone.
CivilTime LocalCivilFromMs(std::uint64_t ms);

// "DD.MM.YYYY hh:mm.ss" in UTC; question marks for a year beyond four digits.
std::string FormatArchiveTime(std::uint64_t ms);
// "DD.MM.YYYY hh:mm.ss" (current layout) or "DD.MM.YY hh:mm.ss" (older layout), taken as UTC;
// none when the text does not fit the pattern.
std::optional<std::uint64_t> ParseArchiveTime(const std::string& text, bool twoDigitYear);
// Six significant digits in the general notation, with an exponent of at least three digits
// (1.23457e+006); the archives and the axis labels share it.
std::string FormatGeneralNumber(double value);
std::string WithThreeDigitExponent(std::string text);

struct ArchiveHeader
{
    std::string fileName; // as the save received it
    std::string directory;
    std::uint16_t blockId = 0;
    std::vector<std::string> tagNames; // in the block's tag order
};

struct ArchiveSample
{
    std::uint64_t time = 0;
    std::vector<float> values;
};

// Gives the samples oldest first; false when there are no more.
using SampleFeed = std::function<bool(ArchiveSample&)>;

// Writes the archive under a temporary name, syncs it and renames it over the path, so a
// failed write leaves the old archive whole. The header's sample count and stop time come
// from the first and last sample given.
bool WriteArchive(const std::string& path, const ArchiveHeader& header, std::uint64_t sampleCount,
                  std::uint64_t firstTime, std::uint64_t lastTime, const SampleFeed& feed);

struct ArchiveInfo
{
    bool currentLayout = true; // ninth line "#CA9"
    std::uint32_t blockId = 0;
    std::uint32_t tagCount = 0;
    std::uint32_t sampleCount = 0;
    std::string startTimeText;
};

// Lines longer than this are damaged input: the reader stops at them.
constexpr std::size_t MaxArchiveLine = 1 << 20;

// One line with either line end; false at the end of the input or at an overlong line.
bool ReadArchiveLine(std::istream& in, std::string& line);
// The nine header lines; false when the input ends before them.
bool ReadArchiveHeader(std::istream& in, ArchiveInfo& info);
// The fields of a line split at tabs; empty fields are skipped.
std::vector<std::string> SplitColumns(const std::string& line);
// The older layout's short name: everything up to and including the first "." removed.
std::string ShortTagName(const std::string& name);

enum class ArchiveLoad
{
    Loaded = 1,
    Refused = 0,
    Unreadable = -1,
};

// Loads an archive of this block into the ring; tagNames in the ring's tag order. Posts the
// refusal messages.
ArchiveLoad LoadArchive(const std::string& path, std::uint16_t blockId,
                        const std::vector<std::string>& tagNames, GraphRing& ring);

// A template's placeholders ("@start_date@" and the others) replaced by local times.
std::string ExpandNameTemplate(const std::string& nameTemplate, std::uint64_t firstTime,
                               std::uint64_t lastTime);

// The generated name: the expanded template, with more than one archive file "_" and the next
// archive number (1, 2, ..., n, 1, ...; advanced in archiveNumber), then ".GDB".
std::string MakeArchiveFileName(const std::string& nameTemplate, std::uint64_t firstTime,
                                std::uint64_t lastTime, std::uint32_t fileCount,
                                std::uint16_t& archiveNumber);

// A file name that is a plain base name: no "/", "\", "..", NUL, not empty.
bool IsPlainFileName(const std::string& name);

} // namespace Graphs
