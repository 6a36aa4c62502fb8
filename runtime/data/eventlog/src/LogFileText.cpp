/*
 * Builds the header of a log file, creates the file as UTF-16 and repairs the end of an existing
 * one. Files start with a byte order mark and end each line with "\r\n"; the repair relies on
 * both, using the mark to tell the character width and the last line end to find where whole lines
 * stop.
 */
#include "eventlog/LogFileText.h"

#include <services/AtomicFile.h>
#include <services/FileOperations.h>
#include <util/Text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace EventLog {
namespace {

constexpr const char* ProgramVersion = "10.4.0 (29090) ";

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor()
    {
        if (m_Fd >= 0) {
            close(m_Fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

bool ReadAt(int fd, unsigned char* buffer, std::size_t n, off_t at)
{
    std::size_t got = 0;
    // One pread may deliver fewer bytes than asked for, so the loop goes on; reaching the end of
    // the file before n bytes is a failure.
    while (got < n) {
        const ssize_t r = pread(fd, buffer + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Offset just past the last line end at or after the mark, or the mark's length when none.
bool FindLastLineEnd(int fd, off_t size, off_t mark, std::size_t unit, off_t& end)
{
    const std::size_t lineEnd = 2 * unit;
    constexpr off_t Chunk = 65536;
    off_t to = size;
    // Scans backwards in chunks, so a long file with an intact end costs one read.
    while (to - mark >= static_cast<off_t>(lineEnd)) {
        const off_t from = std::max(mark, to - Chunk);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(to - from));
        if (!ReadAt(fd, bytes.data(), bytes.size(), from)) {
            return false;
        }
        for (off_t at = to - static_cast<off_t>(lineEnd); at >= from; --at) {
            // In UTF-16 a line end must start on a whole character. The characters 0D41 and 0A00
            // are stored as 41 0D 00 0A, and with a following zero byte they would match at an odd
            // offset.
            if (unit == 2 && (at - mark) % 2 != 0) {
                continue;
            }
            const unsigned char* p = bytes.data() + (at - from);
            const bool crlf = unit == 2 ? (p[0] == '\r' && p[1] == 0 && p[2] == '\n' && p[3] == 0)
                                        : (p[0] == '\r' && p[1] == '\n');
            if (crlf) {
                end = at + static_cast<off_t>(lineEnd);
                return true;
            }
        }
        if (from == mark) {
            break;
        }
        // A line end may straddle the chunk border.
        to = from + static_cast<off_t>(lineEnd) - 1;
    }
    end = mark;
    return true;
}

} // namespace

std::string FileHeaderText(const std::string& fileName, const std::string& project)
{
    // These are four lines, and CountEntryLines subtracts four from the lines of a file to get its
    // entries: change both together.
    return "Log File :\t" + fileName + "\r\n" + "Project :\t" + project + "\r\n" +
           "Program Version :\t" + ProgramVersion + "\r\n" +
           "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text\r\n";
}

bool CreateLogFile(const std::string& fileName, const std::string& header)
{
    // An existing file is refused, not replaced, so its entries survive.
    if (Tiller::Utility::FileSystem::FileExists(fileName)) {
        return false;
    }
    std::u16string units;
    if (!Tiller::Utility::Text::Utf8ToUtf16Le(header, units)) {
        return false;
    }
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : units) {
        // Low byte first, as the mark FF FE announces: "A" becomes 41 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return Tiller::Utility::FileSystem::WriteFileAtomically(fileName, bytes);
}

bool CutTornTail(const std::string& fileName)
{
    // O_NOFOLLOW makes the open fail if the name itself is a symbolic link; the check after it
    // admits regular files only.
    Descriptor file(open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat info
    {
    };
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const off_t size = info.st_size;
    unsigned char head[3] = {};
    const std::size_t headLength = static_cast<std::size_t>(std::min<off_t>(size, 3));
    if (headLength > 0 && !ReadAt(file.Get(), head, headLength, 0)) {
        return false;
    }
    off_t mark = 0;
    std::size_t unit = 1;
    if (headLength >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        mark = 2;
        unit = 2;
    } else if (headLength == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        mark = 3;
    } else {
        // Not a file this logger wrote: left as it is.
        return true;
    }
    // Nothing follows the mark, so there is no line to cut.
    if (size <= mark) {
        return true;
    }
    off_t end = mark;
    if (!FindLastLineEnd(file.Get(), size, mark, unit, end)) {
        return false;
    }
    if (end == size) {
        return true;
    }
    // Example in UTF-16: mark (2 bytes), "A\r\n" (6) and a torn "B" (2) make size 10 and end 8, so
    // the file is cut to 8 bytes. With no line end at all only the mark remains.
    return ftruncate(file.Get(), end) == 0 && fdatasync(file.Get()) == 0;
}

} // namespace EventLog
