// Queues the event log's records on the callers' threads and writes them on its own thread into
// the rotating set of log files.
#pragma once

#include <eventlog/FilenamePrefixCreator.h>
#include <eventlog/LogFileTable.h>
#include <eventlog/LogRecord.h>

#include <services/TextFile.h>
#include <util/BlockingQueue.h>
#include <util/ThreadBase.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class Runtime;

namespace EventLog {

// The project settings the logger works with, read once on the GUI thread.
struct UserLoggerSettings
{
    bool newFilePerDay = false;
    uint32_t linesPerFile = 0;
    int fileCount = 1;
    uint64_t minFreeBytes = 0;
    bool simulation = false;
    std::string dataPath;
    std::string projectDirectory;
    std::string projectName;

    static UserLoggerSettings From(const Runtime& runtime);
};

// Log runs on any thread and only appends under the queue lock; everything that touches a file
// runs on the writer thread. Records are accepted only while running; Close refuses them for
// good, and the write it requests still carries every record accepted before.
class UserLogger final : public Tiller::Utility::ThreadBase
{
public:
    using FileTable = LogFileTable;

    static constexpr uint32_t WriteBatch = 50;
    static constexpr uint32_t FlushSeconds = 60;

    // Starts the writer thread; nothing is accepted until SetRunning.
    explicit UserLogger(UserLoggerSettings settings);
    ~UserLogger() override;

    // GUI thread, once: directory, prefix and base name, then the first allocation.
    bool Init(const std::string& logDirectory, const UL::PrefixCreator& prefixCreator);
    void SetLogDirectory(const std::string& path);
    void SetPrefix(const UL::PrefixCreator& creator);

    void Log(const std::string& user, int category, const std::string& text);
    // Queues a write; while one is pending, that cycle runs once more. With sync the cycle ends
    // with the data on the medium.
    void RequestWrite(bool sync = false);
    // Stamps the last write.
    void SetRunning(bool on);
    bool IsRunning() const { return m_Running.load(); }
    bool IsWriteRequested() const { return m_WriteRequested.load(); }
    bool IsFlushDue() const;
    bool HasQueuedRecords() const;
    // Empties the queue, stops accepting and stamps the last write.
    void Stop();
    void ClearQueue();
    // Stops accepting for good and queues a synced write of what was accepted; the stop message
    // follows it, then the thread is joined.
    void Close();
    // Waits until no write is pending, at most timeoutMs.
    bool WaitForWriter(uint32_t timeoutMs);

    std::string GetCurrentLogFileName() const;
    // Records accepted into the queue since construction (day markers not counted).
    uint64_t GetAcceptedCount() const;
    bool HasReportedPathError() const { return m_PathErrorReported.load(); }
    void ReportPathError();
    const std::string& GetLogDirectory() const { return m_LogDirectory; }
    const std::string& GetBaseName() const { return m_BaseName; }

    // Called on the writer thread after a failed open has stopped logging (the special function
    // StartStopLog with value 0 follows the stopped logger).
    void SetStoppedHandler(std::function<void()> handler);
    // Seconds between syncs of the file being written; 0 syncs every cycle.
    void SetSyncInterval(uint32_t seconds) { m_SyncInterval.store(seconds); }

    static uint32_t TodayMidnight();
    static uint32_t Now();

    // Entry lines of the file last written; read it only while no write runs.
    uint32_t GetLinesInCurrentFile() const { return m_LinesInFile; }

protected:
    void Run() override;
    void RequestStop() override;

private:
    enum Message : Tiller::Utility::BlockingQueue::Item
    {
        MessageWrite = 2,
        MessageStop = 3,
    };

    // The file set, on the writer thread.
    bool AllocLogFiles();
    // 1 opened, 0 not reachable or not opened, -1 not enough free space.
    int OpenLogFile(std::string& name, int& fileNumber, bool advance);
    void NextFileNumber(std::optional<uint32_t> previousDay, uint32_t today, int& number);
    std::string BuildFileName(uint32_t date, int number);
    uint32_t CountEntryLines(bool newFile, const std::string& name);
    uint32_t DayOfCurrentFile();

    void WritePending();
    bool WriteFileHeader(const std::string& name);
    bool WriteRecordLine(const LogRecord& record);
    // False when buffered output could not be written (a full disk).
    bool CloseFile(bool sync);
    void FinishCycle();
    void PutBack(std::deque<LogRecord>& batch);
    bool NameExists(uint32_t date, int number);

    UserLoggerSettings m_Settings;
    std::string m_Prefix;
    std::string m_BaseName;
    std::string m_LogDirectory;
    // The mapped directory of the share a UNC log directory lies on; empty for other paths.
    std::string m_ShareRoot;

    mutable std::mutex m_QueueLock;
    std::deque<LogRecord> m_Queue;
    uint32_t m_Queued = 0;
    uint32_t m_LastDay = 0;
    uint64_t m_Accepted = 0;
    bool m_Closed = false;

    std::atomic<bool> m_WriteRequested{false};
    std::atomic<bool> m_WriteAgain{false};
    std::atomic<bool> m_SyncRequested{false};
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_PathErrorReported{false};
    std::atomic<uint32_t> m_LastWrite{0};
    std::atomic<uint32_t> m_SyncInterval{FlushSeconds};
    std::mutex m_WaitLock;
    std::condition_variable m_WriteDone;

    mutable std::mutex m_NameLock;
    std::string m_CurrentFileName;
    std::function<void()> m_StoppedHandler;

    // Writer thread only.
    std::unique_ptr<LogFileTable> m_Table;
    bool m_Allocated = false;
    uint32_t m_LinesInFile = 0;
    bool m_HeaderPresent = false;
    uint32_t m_LastSync = 0;
    std::string m_OpenFileName;
    std::string m_CountedFile;
    uint64_t m_CountedSize = 0;
    uint32_t m_CountedLines = 0;
    Tiller::Utility::TextFile m_File;
    Tiller::Utility::BlockingQueue m_Messages;
};

} // namespace EventLog
