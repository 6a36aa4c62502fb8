/*
 * Exports the alarm history to a text file, one line per record. SaveHistoryInFile confines the
 * name, checks folder and free space, builds the whole content in memory with FormatLine and then
 * replaces the target through a temporary file. It returns nothing, so path and write failures are
 * posted as system messages.
 */
#include <alarms/AlarmTextService.h>
#include <alarms/FileSaver.h>

#include <services/DiskSpace.h>
#include <services/PathMapper.h>
#include <services/SystemMessages.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Alarm {

namespace {

constexpr std::uint32_t BytesPerRecord = 800;
constexpr std::size_t FormattedLimit = 39;

std::string FolderOf(const std::string& path)
{
    // The slash stays on, so a file name can be appended directly: "/a/b.csv" gives "/a/".
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is repeated and a short one goes on from where it stopped; a result
        // of 0 counts as failure, as repeating it could loop forever.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ExportPathConfiner MakeExportPathConfiner(std::string exportDirectory)
{
    // The name comes from a PLC tag or the operator: it must stay under the export directory,
    // or under the mapped root of the drive or share it names.
    return [directory =
                std::move(exportDirectory)](const std::string& name) -> std::optional<std::string> {
        return Tiller::Utility::PathMapper::Instance()->ConfinedPath(name, directory);
    };
}

FileSaver::FileSaver(std::shared_ptr<AlarmTextService> texts, ExportPathConfiner confine)
    : m_Texts(std::move(texts)), m_Confine(std::move(confine))
{}

std::string FileSaver::FormatLine(const Alarm& record, char separator) const
{
    const std::uint32_t time = record.GetTime();
    // The time counts seconds in a calendar of twelve 31-day months from 1997 on: 2682061 is 31
    // days and 3661 seconds, which gives 01.02.1997 and 01:01:01.
    const std::uint32_t seconds = time % 86400;
    const std::uint32_t days = time / 86400;
    char head[64];
    std::snprintf(head, sizeof head, "%c%c%09u%c%02u.%02u.%04u%c%02u:%02u:%02u%c",
                  record.GetStateChar(), separator, record.GetNumber(), separator, days % 31 + 1,
                  days / 31 % 12 + 1, days / 31 / 12 + 1997, separator, seconds / 3600,
                  seconds / 60 % 60, seconds % 60, separator);
    std::string line(head);
    if (line.size() > FormattedLimit) {
        line.resize(FormattedLimit);
    }
    if (record.IsSystemAlarm()) {
        line += SystemMessage::GetText(record.GetId());
    } else if (m_Texts) {
        line += m_Texts->GetText(record);
    }
    return line;
}

void FileSaver::SaveHistoryInFile(const AlarmContainer& container, const std::string& name,
                                  bool systemRecords, char separator, std::uint32_t dayFilter)
{
    // Without a confiner no name is accepted, and a path ending in a slash names no file.
    const std::optional<std::string> confined = m_Confine ? m_Confine(name) : std::nullopt;
    if (!confined || confined->empty() || confined->back() == '/') {
        SystemMessage::PostInvalidPath(name);
        return;
    }
    const std::string& path = *confined;
    const std::string folder = FolderOf(path);
    if (!IsFolder(folder)) {
        SystemMessage::PostFileReadError(path);
        return;
    }
    if (!Tiller::Utility::FileSystem::CheckFreeSpace(
            folder, static_cast<std::uint64_t>(container.GetCount()) * BytesPerRecord)) {
        return;
    }
    std::string content = "\xEF\xBB\xBF";
    for (const Alarm& record : container) {
        if (!record.IsPersistent() || record.IsSystemAlarm() != systemRecords) {
            continue;
        }
        // Any moment of the wanted day will do as filter, as both sides are cut to whole days:
        // 90000 selects 86400 to 172799. Zero takes all days.
        if (dayFilter != 0 && record.GetTime() / 86400 != dayFilter / 86400) {
            continue;
        }
        content += FormatLine(record, separator);
        content += "\r\n";
    }
    // A temporary file of our own (never a link that someone put there), renamed over the
    // target only when complete: a failed export leaves the old file or none.
    std::string temporary = folder + ".alarm-export.XXXXXX";
    // The call writes the real name into the string, which rename and unlink use below. The file
    // lies in the target's folder, so the rename does not have to cross file systems.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        SystemMessage::PostFileWriteError(path);
        return;
    }
    // The data is flushed before the rename, so that after a power loss the target's name does not
    // stand for unwritten content.
    const bool ok = fchmod(fd, 0640) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!ok || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        SystemMessage::PostFileWriteError(path);
        return;
    }
    // Flushing the folder makes the rename itself durable.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
}

} // namespace Alarm
