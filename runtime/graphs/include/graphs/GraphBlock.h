// A graph block: a numbered set of tags that its worker samples at a fixed period into a ring,
// optionally into a continuous-saving file, started and stopped by special functions and by
// trigger conditions over tags.
#pragma once

#include <graphs/ConstDynamic.h>
#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>
#include <graphs/TdbFile.h>

#include <tags/OwnedPtr.h>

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
class ValueFormatter;
} // namespace Tag

namespace Tiller::Utility {
class TaskQueueAbs;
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
    // Seconds since 1970 of the newest sample archived from a block's file (0: none).
    virtual void SetGraphExported(std::uint16_t /*index*/, std::uint32_t /*seconds*/) {}
    virtual std::uint32_t GetGraphExported(std::uint16_t /*index*/) { return 0; }
    // The live storage is made at the first sample instead of at construction.
    virtual bool GetCreateGraphBufferOnDemand(std::uint16_t /*index*/) { return false; }
    // Where changes of observed tags are delivered on the GUI thread; null for the process's.
    virtual Tiller::Utility::TaskQueueAbs* GetTaskQueue() { return nullptr; }
    // The confirmation special function of a pending archive action (the file name was given).
    virtual void ExecuteConfirmGraphAction(std::uint16_t /*blockId*/, std::uint16_t /*action*/) {}
    // A name from the operator or a tag that must stay under root (or the mapped root of the
    // drive it names); none when it would leave it.
    virtual std::optional<std::string> ConfinePath(const std::string& name,
                                                   const std::string& root) = 0;
    virtual void PostFileReadError(const std::string& name) = 0;
    virtual void PostGraphBlockRunning() = 0;
    // The sampling failed: the "Fatal Error" box, then the GUI is shut down.
    virtual void ReportFatalError(const std::string& text) = 0;
    // A continuous-saving file may not lie on the medium the system boots from.
    virtual bool IsOnBootMedium(const std::string& /*directory*/) { return false; }
};

// A trend graph as a block sees it: told of new data, invalidated, shown again at a start,
// and asked for the names of the curves it shows (an archive is viewed by these names).
class GraphViewerAbs
{
public:
    virtual ~GraphViewerAbs() = default;
    virtual void OnNewData() = 0;
    virtual void Invalidate() = 0;
    virtual void SetCurvesVisible(bool visible) = 0;
    virtual void AddCurveNames(std::vector<std::string>& names) = 0;
};

// The archive special functions, by id.
namespace ArchiveAction {
constexpr std::uint16_t None = 0xFFFF;
constexpr std::uint16_t LoadFile = 3084;
constexpr std::uint16_t SaveFileAs = 3085;
constexpr std::uint16_t DeleteFile = 3091;
constexpr std::uint16_t SaveFile = 3093;
constexpr std::uint16_t LoadFileVar = 3094;
constexpr std::uint16_t SaveFileAsVar = 3095;
constexpr std::uint16_t ViewFile = 3096;
constexpr std::uint16_t ViewFileVar = 3097;
constexpr std::uint16_t SaveFullPath = 3101;
constexpr std::uint16_t LoadFullPath = 3102;
constexpr std::uint16_t ViewFullPath = 3103;
constexpr std::uint16_t Confirm = 65280;
} // namespace ArchiveAction

class GraphBlock final : public GraphDataProvider
{
public:
    enum Job : std::uint32_t
    {
        EndThread = 1,
        TimeOut = 2,
        Started = 3,
        Stopped = 4,
        ArchiveAction = 5,
        // (6 and 7 clear the rings.) The archive of a run that a restart interrupted.
        ExportInterrupted = 8,
        // A sound file for the records recovered from a damaged one: written by the worker, so
        // that the first screen does not wait for a file of the ring's whole size.
        WriteRecovered = 9,
    };

    // Throws Exception ("Tag not found", "Unsupported graph block tag value type", "Invalid
    // time tag", "Invalid string tag ID", "Graph block capacity too large") when the block
    // cannot be made.
    GraphBlock(GraphBlockHost& host, const GraphBlockDefinition& definition, std::uint16_t index,
               bool remote);
    ~GraphBlock() override;
    GraphBlock(const GraphBlock&) = delete;
    GraphBlock& operator=(const GraphBlock&) = delete;

    std::uint16_t GetId() const { return m_Definition.id; }
    std::uint16_t GetIndex() const override { return m_Index; }
    std::uint32_t GetCapacity() const override { return m_Live->Capacity(); }
    std::size_t GetCurveCount() const override { return m_Values.size(); }
    // The sampling period in milliseconds, at least 1000.
    std::int64_t GetSamplePeriod() const override;
    GraphDataSource& GetTimeSource(bool view) override;
    GraphDataSource* FindTagSource(std::uint32_t tagId, bool view) override;
    GraphRing& Live() { return *m_Live; }
    // The ring that archives are viewed in.
    GraphRing& View() { return *m_View; }
    bool IsRunning() const;
    std::uint8_t RunningState() const;
    // 1 while the block runs, 0 while it is stopped; screens bind to it.
    Tag::Value& RunningStateTag() { return *m_RunningStateTag; }
    std::uint16_t StopRemaining() const;
    bool IsRemote() const { return m_Remote; }
    bool IsDataRelativeArchive() const { return (m_Definition.optionsB & 0x02) == 0; }
    // The current text of the archive directory setting (a constant or a string tag).
    std::string ArchiveDirectoryText() const { return m_DirectoryText.GetText(); }

    // GUI thread.
    void StartStop(bool start);
    // 0xFFFF toggles, any other non-zero value starts, 0 stops.
    void StartStopByValue(std::uint16_t value);
    void OnValueChanged(std::uint32_t tagId);
    // The file-name string tag changed: its action is confirmed and requested.
    void OnFileNameChanged();

    // The file name the pending archive action uses; made on first use.
    bool AttachFileNameTag();
    Tag::ValueFormatter* GetFileNameTag();
    void ResetFileNameTag();
    void SetPendingArchiveAction(std::uint16_t action);
    std::uint16_t PendingArchiveAction() const { return m_PendingAction.load(); }
    bool IsArchiveActionRequested() const { return m_PendingSave.load(); }
    // Posts the action to the worker when archiving is on.
    void RequestArchiveAction();
    // The "*.GDB" files of the archive directory, sorted; empty without a file-name tag.
    std::vector<std::string> GetArchiveFileSelection();
    // The confirmation screen of an action, 0xFFFF for none.
    std::uint16_t ConfirmationScreen(std::uint16_t action) const;

    // Trend graphs: the live list is told of new samples, the view list shows archives.
    void AttachGraph(GraphViewerAbs& graph, bool view) override;
    void DetachGraph(GraphViewerAbs& graph, bool view) override;
    // The graphs told of new live samples.
    std::size_t LiveViewerCount();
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
    // Saving waits for room: the file could not be made or written. The worker tries again
    // every FileRetryMs on the monotonic clock.
    bool IsContinuousSavingHeld() const { return m_FileLost; }
    static constexpr std::int64_t FileRetryMs = 60000;
    // Writes the file's samples as an archive with a generated name; false without samples.
    bool ExportFile();
    // The same for the samples of `source` taken after the newest one exported before, when
    // `newOnly`; false when there are none.
    bool ExportFile(TdbFile& source, bool newOnly);
    // Worker jobs: the live or the view ring is emptied in queue order.
    void ClearBuffer() override;
    void ClearViewBuffer();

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
    class Observer;

    void OnDataChanged(const void* data);
    bool TakeSample();
    void ClearBufferNow();
    void ClearViewBufferNow();
    void Observe(Tag::Value& value);
    void StopObserving(Tag::Value& value);
    void SetRunningState(bool running);
    void NotifyLive();
    // The continuous-saving file could not be made or written: said once, with its name.
    void FileLost(const char* why);
    // Writes the lost file whole again once the retry time has come; says so when it worked.
    void RetryLostFile();
    std::uint32_t PopJob(std::optional<std::uint32_t> waitMs);

    // Archive actions (worker).
    void RunArchiveAction();
    void FinishArchiveAction();
    std::vector<std::string> TagNames() const;
    // The path of a pending action's file; none (with its message) when the name is refused.
    std::optional<std::string> ActionPath(const std::string& name, bool addExtension, bool fullPath,
                                          const char* notAbsolute);
    void LoadOrView(const std::string& path, const std::string& name, bool view);
    bool SaveArchive(const std::string& path, const std::string& fileName);
    void DeleteArchive(const std::string& name);

    GraphBlockHost& m_Host;
    GraphBlockDefinition m_Definition;
    std::uint16_t m_Index;
    bool m_Remote;
    Tag::Value* m_PeriodTag = nullptr;
    std::vector<Tag::Value*> m_Values;
    std::unique_ptr<GraphRing> m_Live;
    std::unique_ptr<GraphRing> m_View;
    std::unique_ptr<GraphTimeSource> m_LiveTimes;
    std::unique_ptr<GraphTimeSource> m_ViewTimes;
    std::vector<std::unique_ptr<GraphTagSource>> m_LiveSources;
    std::vector<std::unique_ptr<GraphTagSource>> m_ViewSources;
    ConstDynamicText m_DirectoryText;
    ConstDynamicText m_TemplateText;
    ConstDynamicText m_ThirdText;
    Tag::OwnedPtr<Tag::Value> m_RunningStateTag;
    std::unique_ptr<Observer> m_Observer;
    std::vector<Tag::Value*> m_Observed;
    std::unique_ptr<Tag::ValueFormatter> m_FileNameTag;
    Tag::Value* m_FileNameValue = nullptr;
    std::atomic<std::uint16_t> m_PendingAction{0};
    std::atomic<bool> m_PendingSave{false};
    std::mutex m_LiveViewersMutex;
    std::vector<GraphViewerAbs*> m_LiveViewers;
    std::mutex m_ViewViewersMutex;
    std::vector<GraphViewerAbs*> m_ViewViewers;
    std::unique_ptr<TriggerCondition> m_StartTrigger;
    std::unique_ptr<TriggerCondition> m_StopTrigger;
    std::unique_ptr<TdbFile> m_File;
    // The file could not be made or written (a full disk, no rights): the worker tries again
    // to write it whole every FileRetryMs, on the monotonic clock.
    std::atomic<bool> m_FileLost{false};
    std::int64_t m_NextFileRetryMs = 0;
    // The file of an interrupted run that is not resumed, kept under another name until the
    // worker has exported it.
    std::unique_ptr<TdbFile> m_Interrupted;
    // The resumed file of an interrupted run is archived by the worker before its first sample.
    bool m_ExportFileAtStart = false;
    // Seconds since 1970 of the newest sample archived from the file (0: none); the worker
    // alone changes it once the block is made.
    std::uint32_t m_ExportedUntil = 0;
    std::string m_Directory;
    bool m_Archiving = false;
    std::uint16_t m_ArchiveNumber = 0;

    mutable std::recursive_mutex m_Lock;
    bool m_Running = false;
    std::uint16_t m_StopRemaining = 0;
    bool m_BootMediumRefused = false;
    std::atomic<bool> m_FirstSample{true};
    bool m_AfterStart = false;
    std::uint32_t m_Rem = 0;
    std::uint32_t m_Last = 0;

    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    std::mutex m_JobsMutex;
    std::condition_variable m_JobsChanged;
    std::deque<std::uint32_t> m_Jobs;
    std::thread m_Thread;
};

} // namespace Graphs
