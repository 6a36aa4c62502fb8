// The log file set of the user logger: directory, names, the table of files, opening and rotation.
#include "eventlog/LogFileText.h"
#include "eventlog/UserLogger.h"

#include <services/DateTime.h>
#include <services/DirectoryListing.h>
#include <services/DiskSpace.h>
#include <services/FileOperations.h>
#include <services/PathMapper.h>
#include <services/Paths.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>

#include <cstdio>
#include <filesystem>

namespace EventLog {

namespace FileSystem = Tiller::Utility::FileSystem;
namespace Text = Tiller::Utility::Text;

namespace {

// Far more than one day can start; the bound only keeps a broken file system from looping.
constexpr int NumberBound = 1000000;

// The file number of "<PREFIX>_YYYY-MM-DD_<n>.CSV": every digit between the last "_" and the
// extension, so that a day past 999 files (four digits and more) is read back whole.
int FileNumberOf(const std::string& name)
{
    const std::size_t extension = name.size() >= 4 ? name.size() - 4 : 0;
    const std::size_t underscore = name.rfind('_', extension);
    if (underscore == std::string::npos || underscore + 1 >= extension) {
        return 0;
    }
    int number = 0;
    for (std::size_t i = underscore + 1; i < extension; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9' || number >= NumberBound) {
            return 0;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// The \\host\share part of a UNC path.
std::string ShareOf(const std::string& path)
{
    std::size_t at = 2;
    for (int part = 0; part < 2 && at != std::string::npos; ++part) {
        at = path.find_first_of("\\/", at + (part == 0 ? 0 : 1));
    }
    return at == std::string::npos ? path : path.substr(0, at);
}

} // namespace

bool UserLogger::Init(const std::string& logDirectory, const UL::PrefixCreator& prefixCreator)
{
    SetLogDirectory(logDirectory);
    SetPrefix(prefixCreator);
    return AllocLogFiles();
}

void UserLogger::SetLogDirectory(const std::string& path)
{
    std::string directory;
    m_ShareRoot.clear();
    if (FileSystem::HasDriveLetter(path)) {
        directory = path;
    } else if (FileSystem::IsUncPath(path)) {
        directory = m_Settings.simulation ? m_Settings.dataPath + path : path;
        if (!m_Settings.simulation) {
            m_ShareRoot = ShareOf(path);
        }
    } else {
        directory = m_Settings.dataPath + path;
    }
    directory = Text::WithTrailingSlash(directory);
    // Drive letters and shares become the directories they are mapped to; a share without a
    // mapping leaves no directory, which is reported as a bad path.
    if (!directory.empty()) {
        const auto mapper = Tiller::Utility::PathMapper::Instance();
        directory = Text::WithTrailingSlash(mapper->ToNative(directory));
        if (!m_ShareRoot.empty()) {
            m_ShareRoot = mapper->ToNative(m_ShareRoot);
        }
    }
    m_LogDirectory = directory;
}

void UserLogger::SetPrefix(const UL::PrefixCreator& creator)
{
    m_Prefix = creator ? creator(m_LogDirectory) : std::string();
    m_BaseName = m_LogDirectory + Text::ToUpper(m_Prefix) + "_";
}

void UserLogger::ReportPathError()
{
    SystemMessage::PostInvalidPath("Logger: " + m_LogDirectory);
    m_PathErrorReported = true;
}

std::string UserLogger::BuildFileName(uint32_t date, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return m_BaseName + Tiller::Utility::DateTime(date).Format("YYYY-MM-DD", true) + "_" + digits +
           ".CSV";
}

bool UserLogger::NameExists(uint32_t date, int number)
{
    return FileSystem::FileExists(BuildFileName(date, number));
}

bool UserLogger::AllocLogFiles()
{
    if (m_Allocated) {
        return true;
    }
    if (m_LogDirectory.empty()) {
        ReportPathError();
        Stop();
        return false;
    }
    // A share counts as reachable only while its mapped directory exists: its log directory is
    // never made on the local disk in place of an absent mount.
    if ((!m_ShareRoot.empty() && !FileSystem::IsDirectory(m_ShareRoot)) ||
        !FileSystem::CreatePathUnder(m_LogDirectory, "", m_Settings.projectDirectory)) {
        SystemMessage::PostFileWriteError(m_LogDirectory);
        Stop();
        return false;
    }
    if (!m_Table) {
        m_Table = std::make_unique<LogFileTable>(m_Settings.fileCount);
    }
    const std::string filePart = Text::ToUpper(m_Prefix) + "_";
    Tiller::Utility::DirectoryListing listing;
    if (!listing.Open(m_LogDirectory, {filePart + "*.CSV"}, false)) {
        return false;
    }
    for (const Tiller::Utility::DirectoryListing::Entry& entry : listing.GetEntries()) {
        const std::string& name = entry.name;
        uint32_t date = 0;
        if (name.size() >= filePart.size() + 10) {
            Tiller::Utility::DateTime parsed;
            date = parsed.ParseText(name.substr(filePart.size(), 10), "YYYY-MM-DD");
        }
        const int number = FileNumberOf(name);
        m_Table->InsertSorted(date, number);
    }
    if (!listing.GetEntries().empty()) {
        const uint32_t day = DayOfCurrentFile();
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_LastDay = day;
    }
    if (const auto current = m_Table->GetCurrent()) {
        const std::string name = BuildFileName(current->date, current->number);
        std::lock_guard<std::mutex> lock(m_NameLock);
        m_CurrentFileName = name;
    }
    m_Allocated = true;
    return true;
}

uint32_t UserLogger::DayOfCurrentFile()
{
    const uint32_t today = TodayMidnight();
    if (m_Table->FindDay(today)) {
        return today;
    }
    return m_Table->At(0).date;
}

void UserLogger::NextFileNumber(std::optional<uint32_t> previousDay, uint32_t today, int& number)
{
    if (previousDay && *previousDay == today) {
        ++number;
    } else {
        int free = 0;
        for (int n = 0; n <= 998; ++n) {
            if (!NameExists(today, n)) {
                free = n;
                break;
            }
        }
        number = free;
    }
    // A file of that name that the table does not track (more files than the set holds, or put
    // there by someone else) is never replaced.
    while (number < NumberBound && NameExists(today, number)) {
        ++number;
    }
}

int UserLogger::OpenLogFile(std::string& name, int& fileNumber, bool advance)
{
    const uint32_t today = TodayMidnight();
    bool newFile = true;
    uint32_t date = today;
    if (advance) {
        if (m_Table->IsFull()) {
            const LogFileTable::Entry oldest = m_Table->RemoveFirst();
            FileSystem::RemoveFile(BuildFileName(oldest.date, oldest.number));
        }
        const auto current = m_Table->GetCurrent();
        NextFileNumber(current ? std::optional<uint32_t>(current->date) : std::nullopt, today,
                       fileNumber);
        m_Table->InsertSorted(today, fileNumber);
    } else {
        if (const auto current = m_Table->GetCurrent()) {
            date = current->date;
            fileNumber = current->number;
            newFile = false;
        }
        if (newFile) {
            while (fileNumber < NumberBound && NameExists(today, fileNumber)) {
                ++fileNumber;
            }
            m_Table->InsertSorted(today, fileNumber);
            date = today;
        }
    }
    name = BuildFileName(date, fileNumber);
    {
        std::lock_guard<std::mutex> lock(m_NameLock);
        m_CurrentFileName = name;
    }
    if (!FileSystem::IsDirectory(FileSystem::ParentPath(name))) {
        return 0;
    }
    if (!FileSystem::CheckFreeSpace(m_LogDirectory, m_Settings.minFreeBytes)) {
        return -1;
    }
    if (newFile) {
        if (!CreateLogFile(
                name, FileHeaderText(name, m_Settings.projectDirectory + m_Settings.projectName))) {
            return 0;
        }
        m_HeaderPresent = true;
        m_LinesInFile = 0;
    } else {
        // Only a plain file is read and continued: a device or a directory in its place is not.
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error)) {
            return 0;
        }
        m_HeaderPresent = false;
        m_LinesInFile = CountEntryLines(false, name);
    }
    // A file made here holds its header: entries follow it.
    const uint32_t mode = Tiller::Utility::TextFile::ModeWrite |
                          (newFile ? Tiller::Utility::TextFile::ModeAppend : 0u);
    if (!m_File.Open(name, mode)) {
        return 0;
    }
    m_OpenFileName = name;
    return 1;
}

uint32_t UserLogger::CountEntryLines(bool newFile, const std::string& name)
{
    if (newFile) {
        return 0;
    }
    if (name == m_CountedFile &&
        static_cast<uint64_t>(FileSystem::FileSize(name)) == m_CountedSize) {
        return m_CountedLines;
    }
    m_CountedFile.clear();
    CutTornTail(name);
    Tiller::Utility::TextFile file;
    if (!file.Open(name, Tiller::Utility::TextFile::ModeRead)) {
        return 0;
    }
    uint32_t lines = 0;
    for (std::string line; file.ReadLine(line);) {
        ++lines;
    }
    return lines >= 4 ? lines - 4 : 0;
}

} // namespace EventLog
