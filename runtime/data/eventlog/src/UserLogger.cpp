/*
 * Collects log records from callers in a queue and writes them to the log files on a thread of its
 * own. Log fills the queue under m_QueueLock; a write message wakes Run, and WritePending takes
 * the whole queue as one batch, opens the current file, appends the lines and closes it.
 * m_WriteRequested stays set from the request to the end of the cycle, so that requests in between
 * are merged and WaitForWriter can wait for it. Once Close has set m_Closed, no more records are
 * accepted.
 */
#include "eventlog/UserLogger.h"

#include "eventlog/LogFileText.h"

#include <app/Runtime.h>
#include <services/DateTime.h>
#include <services/FileOperations.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <chrono>

namespace EventLog {

UserLoggerSettings UserLoggerSettings::From(const Runtime& runtime)
{
    UserLoggerSettings settings;
    settings.newFilePerDay = runtime.GetUserLoggerDayRecord() != 0;
    settings.linesPerFile = runtime.GetUserLoggerRecordsPerFile();
    // A set without files cannot hold the file being written.
    settings.fileCount = std::max<int>(1, runtime.GetUserLoggerFileCount());
    // Widened before multiplying: 5000 MB are 5242880000 bytes, more than 32 bits hold.
    settings.minFreeBytes = static_cast<uint64_t>(runtime.GetUserLoggerFileSizeMB()) * 1048576u;
    settings.simulation = runtime.IsSimulation();
    settings.dataPath = runtime.GetDataDirectory();
    settings.projectDirectory = runtime.GetProjectDirectory();
    settings.projectName = runtime.GetProjectName();
    return settings;
}

UserLogger::UserLogger(UserLoggerSettings settings) : m_Settings(std::move(settings))
{
    Start();
}

// The thread is stopped before the file is closed, because it writes through m_File. Unlike Close,
// this requests no last write.
UserLogger::~UserLogger()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_Closed = true;
        m_Running = false;
    }
    if (ThreadBase::IsRunning()) {
        ThreadBase::Stop();
    }
    m_File.CloseHandle();
}

uint32_t UserLogger::Now()
{
    return Tiller::Utility::DateTime().ToTimestamp();
}

uint32_t UserLogger::TodayMidnight()
{
    Tiller::Utility::DateTime today;
    today.SetHour(0);
    today.SetMinute(0);
    today.SetSecond(0);
    return today.ToTimestamp();
}

void UserLogger::Log(const std::string& user, int category, const std::string& text)
{
    // Cheap early exit without the lock; the test is repeated under the lock, since Stop or Close
    // may come in between.
    if (!m_Running.load()) {
        return;
    }
    // One reading of the clock for the record's time and its day.
    Tiller::Utility::DateTime now;
    LogRecord record;
    record.time = now.ToTimestamp();
    now.SetHour(0);
    now.SetMinute(0);
    now.SetSecond(0);
    const uint32_t today = now.ToTimestamp();
    CopyTruncated(record.user, user, LogRecord::UserLimit);
    CopyTruncated(record.text, text, LogRecord::TextLimit);
    record.category = static_cast<uint8_t>(category);
    std::size_t queued = 0;
    bool request = false;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (m_Closed || !m_Running.load()) {
            return;
        }
        // The marker goes in directly before the first record of the new day and makes
        // WritePending change files there. A last day of 0 means no earlier day is known.
        if (m_Settings.newFilePerDay && m_LastDay != 0 && today != 0 && today != m_LastDay) {
            LogRecord marker;
            marker.category = CategoryDayMarker;
            m_Queue.push_back(marker);
        }
        m_Queue.push_back(record);
        // Markers are not counted: m_Queued holds the number of real records.
        ++m_Queued;
        ++m_Accepted;
        m_LastDay = today;
        // The exchange lets only the first caller past the threshold push a message; later ones
        // find the flag set.
        if (m_Queued >= WriteBatch && !m_WriteRequested.exchange(true)) {
            request = true;
            queued = m_Queue.size();
        }
    }
    if (request) {
        HALYARD_LOG(kc::Logger::Log::Debug, "HalyardLogServer")
            << "User Logger Record size: " << queued << '\n';
        m_Messages.Push(MessageWrite);
    }
}

void UserLogger::RequestWrite(bool sync)
{
    if (sync) {
        // Set before the request, because WritePending takes this flag as its first step.
        m_SyncRequested = true;
    }
    // A cycle under way may have taken its batch already: it runs once more when it ends.
    if (m_WriteRequested.exchange(true)) {
        m_WriteAgain = true;
    } else {
        m_Messages.Push(MessageWrite);
    }
}

void UserLogger::SetRunning(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // A closed logger cannot be switched on again.
        m_Running = on && !m_Closed;
    }
    m_LastWrite = Now();
}

bool UserLogger::IsFlushDue() const
{
    return Now() > m_LastWrite.load() + FlushSeconds;
}

bool UserLogger::HasQueuedRecords() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_Queued != 0;
}

// Discards the queued records and refuses new ones but leaves the thread running, so SetRunning
// can resume logging. Ending the thread is the job of ThreadBase::Stop, hence the qualified calls
// elsewhere.
void UserLogger::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_Queue.clear();
        m_Queued = 0;
        m_Running = false;
    }
    m_LastWrite = Now();
}

void UserLogger::ClearQueue()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_Queue.clear();
    m_Queued = 0;
}

// Intake ends first, then the last write is requested, and only then is the thread stopped, so
// that records already queued can still be written.
void UserLogger::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_Closed = true;
        m_Running = false;
    }
    // Unconditionally: a request that is pending may already have taken its batch.
    m_SyncRequested = true;
    m_WriteRequested = true;
    m_Messages.Push(MessageWrite);
    if (ThreadBase::IsRunning()) {
        ThreadBase::Stop();
    }
}

// Returns false on timeout. A repeated cycle counts as part of the wait, since FinishCycle leaves
// m_WriteRequested set for it.
bool UserLogger::WaitForWriter(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_WaitLock);
    return m_WriteDone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return !m_WriteRequested.load(); });
}

uint64_t UserLogger::GetAcceptedCount() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_Accepted;
}

std::string UserLogger::GetCurrentLogFileName() const
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    return m_CurrentFileName;
}

void UserLogger::SetStoppedHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    m_StoppedHandler = std::move(handler);
}

void UserLogger::Run()
{
    for (;;) {
        const Tiller::Utility::BlockingQueue::Item message = m_Messages.Pop();
        if (message == MessageStop) {
            return;
        }
        if (message == MessageWrite) {
            WritePending();
        }
    }
}

void UserLogger::RequestStop()
{
    m_Messages.Push(MessageStop);
}

void UserLogger::FinishCycle()
{
    if (m_WriteAgain.exchange(false)) {
        m_Messages.Push(MessageWrite);
        return;
    }
    {
        // Cleared under the lock that waiters hold while testing the flag; otherwise one could
        // miss the notification between its test and its sleep.
        std::lock_guard<std::mutex> lock(m_WaitLock);
        m_WriteRequested = false;
    }
    m_WriteDone.notify_all();
}

// Goes through the batch in reverse, pushing to the front: batch A, B and newer record C give the
// queue A, B, C.
void UserLogger::PutBack(std::deque<LogRecord>& batch)
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        if (!it->IsDayMarker()) {
            ++m_Queued;
        }
        m_Queue.push_front(*it);
    }
    batch.clear();
}

// Each way out passes through FinishCycle; without it m_WriteRequested would stay set and block
// further write messages.
void UserLogger::WritePending()
{
    const bool syncWanted = m_SyncRequested.exchange(false);
    if (!HasQueuedRecords()) {
        m_LastWrite = Now();
        FinishCycle();
        return;
    }
    // Done before the batch is taken: if only the directory listing fails, the records stay queued
    // for a later cycle.
    if (!AllocLogFiles()) {
        FinishCycle();
        return;
    }
    std::deque<LogRecord> batch;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // Swapping keeps the lock short, so callers of Log do not wait for file access.
        batch.swap(m_Queue);
        m_Queued = 0;
    }
    int fileNumber = 0;
    std::string name;
    const int opened = OpenLogFile(name, fileNumber, false);
    int result = opened;
    if (opened == 1) {
        uint64_t size = 0;
        // Seek takes a 32-bit position, so a larger file cannot be continued.
        if (!m_File.GetContentSize(size) || size > UINT32_MAX ||
            !m_File.Seek(static_cast<uint32_t>(size))) {
            // Nothing was written: the records wait for the next cycle.
            m_File.CloseHandle();
            PutBack(batch);
            result = 0;
        } else {
            for (const LogRecord& record : batch) {
                const bool full = m_LinesInFile >= m_Settings.linesPerFile;
                // With 1000 lines per file, the 1001st record closes the file and goes into the
                // next one. A day marker forces the same change but writes no line itself.
                if (full || record.IsDayMarker()) {
                    if (record.IsDayMarker()) {
                        fileNumber = 0;
                    }
                    if (!CloseFile(true)) {
                        result = 0;
                    }
                    const int next = OpenLogFile(name, fileNumber, true);
                    if (next != 1) {
                        result = next;
                        break;
                    }
                    if (record.IsDayMarker()) {
                        continue;
                    }
                }
                if (m_LinesInFile == 0 && !m_HeaderPresent) {
                    if (!WriteFileHeader(name)) {
                        result = 0;
                    }
                    m_HeaderPresent = true;
                }
                if (!WriteRecordLine(record)) {
                    result = 0;
                    break;
                }
                ++m_LinesInFile;
            }
            const uint32_t interval = m_SyncInterval.load();
            // With a last sync at 1000 and an interval of 60, closing at 1059 only flushes and
            // closing at 1060 syncs; an interval of 0 syncs every time.
            if (!CloseFile(syncWanted || interval == 0 || Now() >= m_LastSync + interval)) {
                result = 0;
            }
        }
    }
    if (opened != 1) {
        Stop();
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> lock(m_NameLock);
            // Copied under the lock but called outside it, so that the handler may itself call
            // GetCurrentLogFileName, which takes the same lock.
            handler = m_StoppedHandler;
        }
        if (handler) {
            handler();
        }
    }
    // Too little disk space gives -1 and posts no write error here.
    if (result == 0) {
        SystemMessage::PostFileWriteError(name);
    }
    m_LastWrite = Now();
    FinishCycle();
}

bool UserLogger::CloseFile(bool sync)
{
    bool written = true;
    if (sync) {
        written = m_File.Sync();
        m_LastSync = Now();
    } else {
        m_File.Flush();
    }
    // Output still pending after the flush or sync counts as a failed write.
    written = written && !m_File.HasPendingOutput();
    m_File.CloseHandle();
    // The next cycle continues this file: its lines need no recount while nobody changed it. After
    // a failed write they are counted again, and a torn last line is cut.
    m_CountedFile = written ? m_OpenFileName : std::string();
    // Measured after closing; CountEntryLines reuses the line count only while both name and size
    // match.
    m_CountedSize = static_cast<uint64_t>(Tiller::Utility::FileSystem::FileSize(m_OpenFileName));
    m_CountedLines = m_LinesInFile;
    return written;
}

bool UserLogger::WriteFileHeader(const std::string& name)
{
    const std::string header =
        FileHeaderText(name, m_Settings.projectDirectory + m_Settings.projectName);
    std::size_t start = 0;
    while (start < header.size()) {
        // Relies on every header line ending in "\r\n", as FileHeaderText builds them.
        const std::size_t end = header.find("\r\n", start) + 2;
        if (!m_File.WriteString(header.substr(start, end - start))) {
            return false;
        }
        start = end;
    }
    return true;
}

// The closing "\r\n" marks the line as complete: CutTornTail removes whatever follows the last
// one.
bool UserLogger::WriteRecordLine(const LogRecord& record)
{
    const std::string line = Tiller::Utility::DateTime(record.time).Format("YYYY-MM-DD hh:mm:ss") +
                             "\t" + record.user + "\t" + CategoryText(record.category) + "\t" +
                             record.text + "\r\n";
    return m_File.WriteString(line);
}

} // namespace EventLog
