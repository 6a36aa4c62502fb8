// A graph block: a numbered set of tags that its worker samples at a fixed period into a ring,
// optionally into a continuous-saving file, started and stopped by special functions and by
// trigger conditions over tags.
#pragma once

#include <graphs/GraphBuffers.h>
#include <graphs/TdbFile.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tag {
class Value;
}

namespace Graphs {

struct TriggerRecord
{
    std::uint32_t tagId = 0xFFFFFFFF;
    std::uint32_t value = 0;
    std::uint8_t op = 0;
};

struct GraphTagEntry
{
    std::uint32_t tagId = 0;
    std::uint32_t labelTextId = 0xFFFFFFFF;
};

// The 68-byte definition record of the project file and the tag entries after it.
struct GraphBlockDefinition
{
    static constexpr std::size_t Size = 68;

    std::uint16_t id = 0xFFFF;
    std::uint8_t optionsA = 0;
    std::uint32_t samples = 0;
    std::uint32_t period = 0;
    TriggerRecord start;
    TriggerRecord stop;
    std::uint16_t stopDelay = 0;
    std::uint16_t confirmSaveAs = 0xFFFF, confirmLoad = 0xFFFF, confirmDelete = 0xFFFF,
                  confirmSave = 0xFFFF;
    std::uint8_t optionsB = 0;
    std::uint16_t archiveFiles = 0;
    std::uint32_t directoryText = 0, templateText = 0, thirdText = 0;
    std::vector<GraphTagEntry> tags;

    bool ClearOnStart() const { return (optionsA & 0x01) != 0; }
    bool PeriodFromTag() const { return (optionsA & 0x02) != 0; }
    bool Archiving() const { return (optionsB & 0x01) != 0; }
    bool ContinuousSaving() const { return (optionsB & 0x20) != 0; }
    bool ResumeFromFile() const { return (optionsB & 0x40) != 0; }

    // The record's fields; the tag count is at byte 2 (the entries are read after it).
    static GraphBlockDefinition Parse(const std::uint8_t* record, std::uint8_t& tagCount);
};

// A comparison of a tag's current value with a constant, in the tag's own width.
class TriggerCondition
{
public:
    // None for a missing tag, an unsupported type (64-bit, double, string) or operator 5..7.
    static std::unique_ptr<TriggerCondition> Make(Tag::Value* tag, const TriggerRecord& record);

    bool Evaluate() const;
    Tag::Value& GetTag() const { return *m_Tag; }

private:
    TriggerCondition(Tag::Value* tag, int type, std::uint8_t op, std::uint32_t value)
        : m_Tag(tag), m_Type(type), m_Op(op), m_Value(value)
    {}

    Tag::Value* m_Tag;
    int m_Type;
    std::uint8_t m_Op;
    std::uint32_t m_Value;
};

// What a block needs of the runtime; the GUI thread's services behind it.
class GraphBlockHost
{
public:
    virtual ~GraphBlockHost() = default;
    virtual Tag::Value* FindTag(std::uint32_t id) = 0;
    virtual bool GetGraphRunning(std::uint16_t index) = 0;
    virtual void SetGraphsRunning(std::uint16_t index, bool running) = 0;
    virtual void AddUsage(Tag::Value& tag) = 0;
    virtual void RemoveUsage(Tag::Value& tag) = 0;
    virtual void CommitUsage() = 0;
    virtual void PostError(const std::string& text) = 0;
    virtual void PostInvalidPath(const std::string& text) = 0;
    // A job for the GUI thread (the worker's delayed stop); run at once by simple hosts.
    virtual void PostToGui(std::function<void()> job) = 0;
    // Live graphs are told of new data.
    virtual void NotifyGraphs(std::uint16_t /*blockId*/) {}
    // A project text (a curve's name, the archive name template).
    virtual std::string GetText(std::uint32_t /*id*/) { return {}; }
    virtual void SetGraphsArchiveNo(std::uint16_t /*index*/, std::uint16_t /*number*/) {}
    virtual std::uint16_t GetGraphArchiveNo(std::uint16_t /*index*/) { return 0; }
};

class GraphBlock
{
public:
    enum Job : std::uint32_t
    {
        EndThread = 1,
        TimeOut = 2,
        Started = 3,
        Stopped = 4,
        ArchiveAction = 5,
    };

    // Throws Exception ("Tag not found", "Unsupported graph block tag value type", "Invalid
    // time tag", "Graph block capacity too large") when the block cannot be made.
    GraphBlock(GraphBlockHost& host, const GraphBlockDefinition& definition, std::uint16_t index,
               bool remote);
    ~GraphBlock();
    GraphBlock(const GraphBlock&) = delete;
    GraphBlock& operator=(const GraphBlock&) = delete;

    std::uint16_t GetId() const { return m_Definition.id; }
    std::uint16_t GetIndex() const { return m_Index; }
    std::uint32_t GetCapacity() const { return m_Live->Capacity(); }
    std::size_t GetCurveCount() const { return m_Values.size(); }
    // The sampling period in milliseconds, at least 1000.
    std::int64_t GetSamplePeriod() const;
    GraphRing& Live() { return *m_Live; }
    bool IsRunning() const;
    std::uint8_t RunningState() const;
    std::uint16_t StopRemaining() const;

    // GUI thread.
    void StartStop(bool start);
    // 0xFFFF toggles, any other non-zero value starts, 0 stops.
    void StartStopByValue(std::uint16_t value);
    void OnValueChanged(std::uint32_t tagId);
    void SetBootMediumRefused() { m_BootMediumRefused = true; }
    // The continuous-saving file, when there is one.
    void AttachFile(std::unique_ptr<TdbFile> file) { m_File = std::move(file); }
    TdbFile* File() { return m_File.get(); }
    // Start-up of the archive directory and the continuous-saving file (GUI thread, before the
    // worker starts): an interrupted run's file is exported, then resumed or replaced.
    void InitFiles(const std::string& directory);
    const std::string& ArchiveDirectory() const { return m_Directory; }
    bool IsArchiving() const { return m_Archiving; }
    bool IsContinuousSaving() const { return m_File != nullptr; }
    // Writes the file's samples as an archive with a generated name; false without samples.
    bool ExportFile();
    // A worker job: the live ring is emptied in queue order.
    void ClearBuffer();

    // Worker.
    void Post(std::uint32_t job);
    // One job as the worker takes it; false for the end of the thread.
    bool HandleJob(std::uint32_t job);
    // Runs the queued jobs on the calling thread, without waiting (a worker without a thread).
    void RunQueuedJobs();
    // The time-out of the next wait in milliseconds; none while stopped.
    std::optional<std::uint32_t> NextWaitMs();
    void StartThread();
    void StopThread();

private:
    void TakeSample();
    void ClearBufferNow();
    void ObserveTriggers();
    std::uint32_t PopJob(std::optional<std::uint32_t> waitMs);

    GraphBlockHost& m_Host;
    GraphBlockDefinition m_Definition;
    std::uint16_t m_Index;
    bool m_Remote;
    Tag::Value* m_PeriodTag = nullptr;
    std::vector<Tag::Value*> m_Values;
    std::unique_ptr<GraphRing> m_Live;
    std::unique_ptr<TriggerCondition> m_StartTrigger;
    std::unique_ptr<TriggerCondition> m_StopTrigger;
    std::unique_ptr<TdbFile> m_File;
    std::string m_Directory;
    bool m_Archiving = false;
    std::uint16_t m_ArchiveNumber = 0;

    mutable std::recursive_mutex m_Lock;
    bool m_Running = false;
    std::uint8_t m_RunningState = 0;
    std::uint16_t m_StopRemaining = 0;
    bool m_BootMediumRefused = false;
    std::atomic<bool> m_FirstSample{true};
    bool m_AfterStart = false;
    std::uint32_t m_Rem = 0;
    std::uint32_t m_Last = 0;

    std::mutex m_JobsMutex;
    std::condition_variable m_JobsChanged;
    std::deque<std::uint32_t> m_Jobs;
    std::thread m_Thread;
};

} // namespace Graphs
