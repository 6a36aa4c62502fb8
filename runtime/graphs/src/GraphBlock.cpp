/*
 * Samples a set of tags at a period into an in-memory ring, and can keep that ring in a continuous
 * saving file and write it out as archive files. The GUI thread starts and stops the block, by
 * call or by trigger tags, and posts jobs; one worker thread takes them in queue order and does
 * the sampling, clearing, exporting, loading and saving, so these never overlap. Running state and
 * stop countdown are shared under m_Lock, the job queue and the two viewer lists have mutexes of
 * their own. A second ring holds archives opened for viewing, apart from the live samples. The
 * constructor settles the running state, InitFiles prepares the files, and StartThread then lets
 * the worker begin.
 */
#include <graphs/GraphBlock.h>

#include <graphs/GraphArchive.h>

#include <platform/Clock.h>
#include <services/DiskSpace.h>
#include <services/LocalDateTime.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <tags/NumericValue.h>
#include <tags/ObservedData.h>
#include <tags/UpdateObserver.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace Graphs {

namespace {

// These two numbers share the switch in HandleJob with the job values of the class, so they must
// differ from each of those.
constexpr std::uint32_t ClearJob = 6;
constexpr std::uint32_t ClearViewJob = 7;

// The tag model's data objects by content type: a block observes any tag it is given.
template <typename... Types> struct DataObservers
{
    // The fold over || stops at the first type that matches, so the observer is attached at most
    // once. False means that no listed type fits and nothing was attached.
    static bool Add(DataModel::DataAbs* data, Tag::DataObserverAbs* observer)
    {
        return (TryAdd<Types>(data, observer) || ...);
    }
    // Goes through the same type list as Add, so whatever Add could attach is found again here. A
    // data object of another type is passed over without notice.
    static void Remove(DataModel::DataAbs* data, Tag::DataObserverAbs* observer)
    {
        (TryRemove<Types>(data, observer), ...);
    }

private:
    template <typename T>
    static bool TryAdd(DataModel::DataAbs* data, Tag::DataObserverAbs* observer)
    {
        // A dynamic_cast of a null pointer gives null, so absent data counts as no match.
        auto* observed = dynamic_cast<Tag::ObservedData<T>*>(data);
        if (observed != nullptr) {
            // The observer stays owned by the block, which therefore has to detach it from each
            // tag before it is destroyed.
            observed->AddObserver(Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(observer));
        }
        return observed != nullptr;
    }
    template <typename T>
    static void TryRemove(DataModel::DataAbs* data, Tag::DataObserverAbs* observer)
    {
        if (auto* observed = dynamic_cast<Tag::ObservedData<T>*>(data)) {
            observed->RemoveObserver(observer);
        }
    }
};

using AnyData = DataObservers<bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                              std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                              double, DataModel::String, DataModel::Duration>;

// The cast to unsigned char is needed because isalpha is undefined for negative char values, which
// bytes above 0x7F can be.
bool HasDriveLetter(const std::string& name)
{
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) != 0 &&
           name[1] == ':';
}

// Compares the last four characters without regard to case, so "run1.gdb" and "run1.GDB" both
// pass. The length test comes first because size() - 4 would wrap for a shorter name and make
// substr throw.
bool HasArchiveExtension(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".GDB";
}

// Copies the bytes instead of casting the pointer, since a field in a raw record need not be
// aligned for its type. The value is taken in the byte order of the machine.
template <typename T> T Read(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// The mask leaves an operator code from 0 to 7. Codes 5 to 7 get through here and are turned down
// by TriggerCondition::Make.
TriggerRecord ReadTrigger(const std::uint8_t* at)
{
    return {Read<std::uint32_t>(at), Read<std::uint32_t>(at + 4),
            static_cast<std::uint8_t>(at[8] & 0x07)};
}

// Both operands already have the type of the tag, so no mixed signed and unsigned comparison can
// arise. A code outside 0 to 4 never holds.
template <typename T> bool Compare(T tag, T value, std::uint8_t op)
{
    switch (op) {
    case 0:
        return tag == value;
    case 1:
        return tag < value;
    case 2:
        return tag <= value;
    case 3:
        return tag > value;
    case 4:
        return tag >= value;
    default:
        return false;
    }
}

} // namespace

// Reads fixed offsets up to byte 63, so the caller must supply at least 64 bytes. The tag list is
// not filled in here: the count goes back through tagCount, and the caller has to add the entries
// before the definition is given to a block.
GraphBlockDefinition GraphBlockDefinition::Parse(const std::uint8_t* record, std::uint8_t& tagCount)
{
    GraphBlockDefinition d;
    d.id = Read<std::uint16_t>(record);
    tagCount = record[2];
    d.optionsA = record[3];
    d.samples = Read<std::uint32_t>(record + 4);
    d.period = Read<std::uint32_t>(record + 8);
    d.start = ReadTrigger(record + 12);
    d.stop = ReadTrigger(record + 24);
    d.stopDelay = Read<std::uint16_t>(record + 36);
    d.confirmSaveAs = Read<std::uint16_t>(record + 40);
    d.confirmLoad = Read<std::uint16_t>(record + 42);
    d.confirmDelete = Read<std::uint16_t>(record + 44);
    d.confirmSave = Read<std::uint16_t>(record + 46);
    d.optionsB = record[48];
    d.archiveFiles = Read<std::uint16_t>(record + 50);
    d.directoryText = Read<std::uint32_t>(record + 52);
    d.templateText = Read<std::uint32_t>(record + 56);
    d.thirdText = Read<std::uint32_t>(record + 60);
    return d;
}

// Returns null for a missing tag, an operator code above 4 or a type that Evaluate has no branch
// for. Callers test the pointer before evaluating, so such a trigger simply never holds. A type
// added here needs its branch in Evaluate too.
std::unique_ptr<TriggerCondition> TriggerCondition::Make(Tag::Value* tag,
                                                         const TriggerRecord& record)
{
    if (tag == nullptr || record.op > 4) {
        return nullptr;
    }
    int type = tag->GetDataType();
    switch (type) {
    case Tag::Value::TypeBool:
    case Tag::Value::TypeInt8:
    case Tag::Value::TypeInt16:
    case Tag::Value::TypeInt32:
    case Tag::Value::TypeUInt8:
    case Tag::Value::TypeUInt16:
    case Tag::Value::TypeUInt32:
    case Tag::Value::TypeFloat:
        return std::unique_ptr<TriggerCondition>(
            new TriggerCondition(tag, type, record.op, record.value));
    default:
        return nullptr;
    }
}

// m_Value holds 32 raw bits that are reinterpreted in the type of the tag. The bits 0xFFFFFFFF are
// -1 for an Int8 tag but 255 for a UInt8 tag, and 0x3F800000 is 1.0 for a Float tag.
bool TriggerCondition::Evaluate() const
{
    switch (m_Type) {
    case Tag::Value::TypeBool: {
        bool tag = m_Tag->AsBool();
        bool value = m_Value != 0;
        // Booleans have their own table: codes 2 and 4 look at the tag alone, while 0, 1 and 3
        // also use the value, which counts as true when any of its bits is set.
        switch (m_Op) {
        case 0:
            return tag == value;
        case 1:
            return !tag && value;
        case 2:
            return !tag;
        case 3:
            return tag && !value;
        default:
            return tag;
        }
    }
    case Tag::Value::TypeInt8:
        return Compare<std::int8_t>(m_Tag->AsInt8(), static_cast<std::int8_t>(m_Value), m_Op);
    case Tag::Value::TypeInt16:
        return Compare<std::int16_t>(m_Tag->AsInt16(), static_cast<std::int16_t>(m_Value), m_Op);
    case Tag::Value::TypeInt32:
        return Compare<std::int32_t>(m_Tag->AsInt32(), static_cast<std::int32_t>(m_Value), m_Op);
    case Tag::Value::TypeUInt8:
        return Compare<std::uint8_t>(m_Tag->AsUInt8(), static_cast<std::uint8_t>(m_Value), m_Op);
    case Tag::Value::TypeUInt16:
        return Compare<std::uint16_t>(m_Tag->AsUInt16(), static_cast<std::uint16_t>(m_Value), m_Op);
    case Tag::Value::TypeUInt32:
        return Compare<std::uint32_t>(m_Tag->AsUInt32(), m_Value, m_Op);
    case Tag::Value::TypeFloat:
        // Every comparison with a NaN is false, as IEEE says.
        return Compare<float>(m_Tag->AsFloat(), std::bit_cast<float>(m_Value), m_Op);
    default:
        return false;
    }
}

// Changes of the observed tags reach the block on the GUI thread, through the task queue.
class GraphBlock::Observer final : public Tag::UpdateObserver
{
public:
    Observer(GraphBlock& block, Tiller::Utility::TaskQueueAbs* queue)
        : UpdateObserver(queue), m_Block(block)
    {}
    void OnUpdate(DataModel::DataAbs* data) override { m_Block.OnDataChanged(data); }

private:
    // A plain reference is enough, because the block owns this observer and detaches it from the
    // observed tags in its destructor.
    GraphBlock& m_Block;
};

// The checks that throw stand before the first tag is observed or the first usage is added. A
// constructor that throws gets no destructor call, so nothing would withdraw them. The text
// lambdas keep a reference to the host, which must outlive the block.
GraphBlock::GraphBlock(GraphBlockHost& host, const GraphBlockDefinition& definition,
                       std::uint16_t index, bool remote)
    : m_Host(host), m_Definition(definition), m_Index(index), m_Remote(remote),
      m_DirectoryText([&host](std::uint32_t id) { return host.FindTag(id); },
                      [&host](std::uint32_t id) { return host.GetText(id); },
                      definition.directoryText, (definition.optionsB & 0x04) != 0),
      m_TemplateText([&host](std::uint32_t id) { return host.FindTag(id); },
                     [&host](std::uint32_t id) { return host.GetText(id); },
                     definition.templateText, (definition.optionsB & 0x08) != 0),
      m_ThirdText([&host](std::uint32_t id) { return host.FindTag(id); },
                  [&host](std::uint32_t id) { return host.GetText(id); }, definition.thirdText,
                  (definition.optionsB & 0x10) != 0),
      m_RunningStateTag(Tag::Value::Create<std::uint8_t>(0)),
      m_Observer(std::make_unique<Observer>(*this, host.GetTaskQueue()))
{
    // The rings are made with samples + 1 slots, and this one value would wrap that sum to 0.
    if (definition.samples == 0xFFFFFFFF) {
        throw Exception("Graph block capacity too large");
    }
    if (definition.PeriodFromTag()) {
        // In this mode the period field holds a tag id and not a number of seconds.
        m_PeriodTag = host.FindTag(definition.period);
        if (m_PeriodTag == nullptr || !m_PeriodTag->IsNumeric()) {
            throw Exception("Invalid time tag");
        }
    }
    // specs and m_Values grow together, so index i means the same tag in m_Values, in the columns
    // of both rings and in both source lists. TakeSample hands its values over in this order.
    std::vector<TagSpec> specs;
    for (const GraphTagEntry& entry : definition.tags) {
        Tag::Value* value = host.FindTag(entry.tagId);
        if (value == nullptr) {
            throw Exception("Tag not found");
        }
        auto kind = ElementKindOf(value->GetDataType());
        if (!kind) {
            throw Exception("Unsupported graph block tag value type");
        }
        specs.push_back({entry.tagId, entry.labelTextId, *kind});
        m_Values.push_back(value);
    }
    bool onDemand = remote || host.GetCreateGraphBufferOnDemand(index);
    m_Live = std::make_unique<GraphRing>(definition.samples + 1, specs, !onDemand, true);
    // Archives are viewed in storage made when the first graph views the block.
    m_View = std::make_unique<GraphRing>(definition.samples + 1, specs, false, false);
    m_LiveTimes = std::make_unique<GraphTimeSource>(*m_Live, true);
    m_ViewTimes = std::make_unique<GraphTimeSource>(*m_View, false);
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        m_LiveSources.push_back(std::make_unique<GraphTagSource>(*m_Live, i, m_Values[i], true));
        m_ViewSources.push_back(std::make_unique<GraphTagSource>(*m_View, i, m_Values[i], false));
    }

    // A remote block does not take up a stored running state; it begins as stopped unless its
    // start trigger holds below.
    m_Running = !remote && host.GetGraphRunning(index);
    // Tells whether Observe has added a usage, which then needs the commit below even when the
    // block is not running. System values add none.
    bool announced = false;
    for (const TriggerRecord* record : {&definition.start, &definition.stop}) {
        Tag::Value* tag = host.FindTag(record->tagId);
        // A trigger's tag is observed even when it gives no condition.
        if (tag != nullptr &&
            std::find(m_Observed.begin(), m_Observed.end(), tag) == m_Observed.end()) {
            // One tag may serve as both start and stop trigger. The search above keeps it from
            // being observed twice and from counting as two usages.
            Observe(*tag);
            announced = announced || !tag->IsSystemValue();
        }
    }
    m_StartTrigger = TriggerCondition::Make(host.FindTag(definition.start.tagId), definition.start);
    m_StopTrigger = TriggerCondition::Make(host.FindTag(definition.stop.tagId), definition.stop);
    bool startHolds = m_StartTrigger && m_StartTrigger->Evaluate();
    bool stopHolds = m_StopTrigger && m_StopTrigger->Evaluate();
    // The stop condition wins: with both conditions true a stopped block stays stopped, and one
    // stored as running is stopped just below. StartStop is not used here, so no Started or
    // Stopped job is queued and the ring is not cleared.
    if (!m_Running && startHolds && !stopHolds) {
        host.SetGraphsRunning(index, true);
        m_Running = true;
    }
    if (m_Running && stopHolds) {
        host.SetGraphsRunning(index, false);
        m_Running = false;
    }
    if (m_Running) {
        // One usage per tag is held for as long as m_Running is true. Whatever turns m_Running
        // off, or destroys a running block, has to remove them again.
        for (Tag::Value* value : m_Values) {
            host.AddUsage(*value);
        }
    }
    if (m_Running || announced) {
        host.CommitUsage();
    }
    SetRunningState(m_Running);
    m_Archiving = definition.Archiving();
    m_ArchiveNumber = host.GetGraphArchiveNo(index);
}

// Counterpart of StopObserving. Neither commits the usage change, so that the constructor can
// commit once for both triggers and the sampled tags together.
void GraphBlock::Observe(Tag::Value& value)
{
    AnyData::Add(value.GetData(), m_Observer.get());
    if (!value.IsSystemValue()) {
        m_Host.AddUsage(value);
    }
    m_Observed.push_back(&value);
}

void GraphBlock::StopObserving(Tag::Value& value)
{
    AnyData::Remove(value.GetData(), m_Observer.get());
    if (!value.IsSystemValue()) {
        m_Host.RemoveUsage(value);
    }
    // Erasing the entry is what lets the destructor loop end, since it runs until m_Observed is
    // empty.
    auto found = std::find(m_Observed.begin(), m_Observed.end(), &value);
    if (found != m_Observed.end()) {
        m_Observed.erase(found);
    }
}

// The sender is recognised by the address of its data object. The file name is tested first,
// because it is not a tag of the definition and would not be found through the triggers.
void GraphBlock::OnDataChanged(const void* data)
{
    if (m_FileNameValue != nullptr && m_FileNameValue->GetData() == data) {
        OnFileNameChanged();
        return;
    }
    // One tag may serve both triggers: OnValueChanged checks each of them.
    for (const TriggerRecord* record : {&m_Definition.start, &m_Definition.stop}) {
        Tag::Value* tag = m_Host.FindTag(record->tagId);
        if (tag != nullptr && tag->GetData() == data) {
            OnValueChanged(record->tagId);
            return;
        }
    }
}

// The tag mirrors m_Running, so each change of one needs the other. RunningState reads this copy
// and takes no lock.
void GraphBlock::SetRunningState(bool running)
{
    m_RunningStateTag->Set(static_cast<std::uint8_t>(running ? 1 : 0));
}

// Sets m_File and m_Interrupted without a lock although the worker uses them, so it has to finish
// before the worker runs. Jobs posted here wait in the queue and are handled before the first
// timed sample, because PopJob prefers a queued job to waiting.
void GraphBlock::InitFiles(const std::string& directory)
{
    if (!m_Archiving) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The directory itself decides, not the error of the call above, so one that was there already
    // is accepted.
    if (!std::filesystem::is_directory(directory, error)) {
        m_Host.PostError(
            "Could not find or create path for graph archives. Archiving was disabled.");
        m_Archiving = false;
        return;
    }
    m_Directory = directory;
    // Later code joins directory and file name by plain concatenation and relies on this slash.
    if (!m_Directory.empty() && m_Directory.back() != '/') {
        m_Directory += '/';
    }
    if (!m_Definition.ContinuousSaving() || m_Remote) {
        return;
    }
    if (m_Host.IsOnBootMedium(m_Directory)) {
        // The block may not run: its file would wear out the boot medium.
        std::lock_guard lock(m_Lock);
        // Takes back the usages that the constructor added. m_Running must turn false with them,
        // or the destructor would remove them a second time.
        if (m_Running) {
            for (Tag::Value* value : m_Values) {
                m_Host.RemoveUsage(*value);
            }
            m_Host.CommitUsage();
        }
        m_Running = false;
        SetRunningState(false);
        m_BootMediumRefused = true;
        return;
    }
    std::vector<std::uint32_t> ids;
    for (const GraphTagEntry& entry : m_Definition.tags) {
        ids.push_back(entry.tagId);
    }
    const std::string path = m_Directory + TdbFile::FileName(GetId());
    const std::string kept = path + ".interrupted";
    m_File = std::make_unique<TdbFile>(path, GetId(), ids, m_Live->Capacity());
    m_File->DiscardUnfinishedCreate();
    // A start killed before its worker had archived the run it interrupted left that run's
    // file under the kept name: archive it now, before anything else.
    if (std::filesystem::exists(kept, error)) {
        auto stale = std::make_unique<TdbFile>(kept, GetId(), ids, m_Live->Capacity());
        TdbCheck staleCheck = stale->Verify();
        // A kept file with another verdict is not archived, and m_Interrupted stays empty. The
        // rename further down may then take over the kept name, as std::filesystem::rename
        // replaces an existing file.
        if (staleCheck == TdbCheck::Fits || staleCheck == TdbCheck::OtherCapacity) {
            m_ExportedUntil = m_Host.GetGraphExported(m_Index);
            m_Interrupted = std::move(stale);
            Post(ExportInterrupted);
        }
    }
    std::string id = std::to_string(GetId());
    TdbCheck check = m_File->Verify();
    if (check == TdbCheck::Unavailable) {
        // Left as it is: another process may hold it.
        m_Host.PostError("Cannot modify old continuous saving file. Maybe the file is used by a "
                         "different process. Continuous saving was disabled for GraphBlock " +
                         id);
        m_File.reset();
        return;
    }
    if (check == TdbCheck::Fits || check == TdbCheck::OtherCapacity) {
        // Samples are resumed only when the file has the capacity of the ring and the definition
        // asks for it. A file of another capacity can still be archived, but a new one takes its
        // place.
        const bool resume = check == TdbCheck::Fits && m_Definition.ResumeFromFile();
        if (m_Running) {
            // The archive of the interrupted run is written by the worker before its first
            // sample: a long file would hold up the start. A file that is not resumed gives its
            // name to the new one and waits under another.
            m_ExportedUntil = m_Host.GetGraphExported(m_Index);
            if (resume) {
                m_ExportFileAtStart = true;
                // With an older interrupted file the job is already queued, and that single job
                // exports both files, so a second one is not needed.
                if (!m_Interrupted) {
                    Post(ExportInterrupted);
                }
            } else if (!m_Interrupted && (std::filesystem::rename(path, kept, error), !error)) {
                // The comma in the condition runs the rename first and then tests its error.
                // m_File still has the old path, which is now free for the file that Create makes
                // below.
                m_Interrupted = std::make_unique<TdbFile>(kept, GetId(), ids, m_Live->Capacity());
                Post(ExportInterrupted);
            } else {
                // Reached when the kept name is taken or the rename failed. The export has to
                // happen at once, because Create below puts a new file in the place of this one.
                ExportFile(*m_File, true);
            }
        }
        if (resume) {
            m_File->LoadIntoRing(*m_Live);
            return;
        }
    }
    // A file cut short (a full disk, a power loss) was set aside: the block goes on from the
    // whole records it still holds, in a sound file of its own.
    if (check == TdbCheck::Corrupt && m_Definition.ResumeFromFile()) {
        // Zero recovered records leave the ring with nothing to go on from, so control falls
        // through to Create and the block begins a new file.
        const std::uint32_t kept = m_File->RecoverInto(*m_Live);
        if (kept > 0) {
            HALYARD_LOG(kc::Logger::Log::Warning, "Graph")
                << "GraphBlock " << id << " resumes from " << kept << " whole records of "
                << m_File->DamagedPath() << std::endl;
            Post(WriteRecovered);
            return;
        }
    }
    if (!m_File->Create()) {
        // Kept: the worker makes the file once there is room, and saving resumes then.
        FileLost("cannot be made");
    }
}

namespace {

// A monotonic clock, so setting the system time neither delays nor hastens the next retry.
std::int64_t MonotonicMs()
{
    return Platform::Clock().MonotonicNs() / 1'000'000;
}

} // namespace

// Only suspends saving: m_File is kept, and while m_FileLost is set TakeSample calls RetryLostFile
// instead of appending. The operator is told once per loss, not once per sample.
void GraphBlock::FileLost(const char* why)
{
    m_FileLost = true;
    m_NextFileRetryMs = MonotonicMs() + FileRetryMs;
    HALYARD_LOG(kc::Logger::Log::Error, "Graph")
        << "GraphBlock " << GetId() << " holds its continuous saving: " << m_File->Path() << " "
        << why << std::endl;
    m_Host.PostError("The continuous saving file " + m_File->Path() + " of GraphBlock " +
                     std::to_string(GetId()) + " " + why +
                     " (no room or no rights): its samples are kept in memory only.");
}

void GraphBlock::RetryLostFile()
{
    const std::int64_t now = MonotonicMs();
    if (now < m_NextFileRetryMs) {
        return;
    }
    // Moved on before the attempt, so a failing one also waits the full FileRetryMs and a full
    // disk is not tried at each sample.
    m_NextFileRetryMs = now + FileRetryMs;
    // Writes the whole ring, which also brings in the samples taken while the file was lost, as
    // far as the ring still holds them. The current sample is already among them, so the caller
    // does not append it.
    if (!m_File->Rewrite(*m_Live)) {
        return;
    }
    m_FileLost = false;
    HALYARD_LOG(kc::Logger::Log::Info, "Graph")
        << "GraphBlock " << GetId() << " saves continuously again into " << m_File->Path()
        << std::endl;
    m_Host.PostError("The continuous saving file " + m_File->Path() + " of GraphBlock " +
                     std::to_string(GetId()) + " is written again.");
}

bool GraphBlock::ExportFile()
{
    return m_File && ExportFile(*m_File, false);
}

// Reads the file back and writes its records as one archive. With newOnly the records up to the
// last exported one are dropped first. False covers nothing to export as well as a refused name or
// a failed write; m_ExportedUntil moves only after a successful write, so a failed export can be
// tried again.
bool GraphBlock::ExportFile(TdbFile& source, bool newOnly)
{
    std::optional<TdbContents> contents = source.Read();
    if (!contents || contents->records.empty()) {
        return false;
    }
    constexpr std::uint64_t UnixOffsetMs = TdbFile::EarliestSampleTime;
    auto& records = contents->records;
    // m_ExportedUntil counts whole seconds from UnixOffsetMs, and 0 means that nothing was
    // exported yet. A value of 100 stands for UnixOffsetMs + 100000. If no record has exactly that
    // time, none is dropped and the whole file is exported.
    if (newOnly && m_ExportedUntil != 0) {
        // From the newest end: the clock may have gone back, so times need not grow.
        const std::uint64_t until = UnixOffsetMs + std::uint64_t{m_ExportedUntil} * 1000;
        for (std::size_t r = records.size(); r-- > 0;) {
            if (records[r].time == until) {
                // With record times of 10, 20, 30, 25 and 40 seconds and an export up to 20, the
                // match is at r = 1 and two records go. The 25 stays, although the clock had
                // stepped back before it, because position decides and not size.
                records.erase(records.begin(),
                              records.begin() + static_cast<std::ptrdiff_t>(r + 1));
                break;
            }
        }
        if (records.empty()) {
            return false;
        }
    }
    ArchiveHeader header;
    header.directory = m_Directory;
    header.blockId = GetId();
    // Columns in the file's tag order, named after the block's tag with that id.
    for (std::uint32_t id : contents->tagIds) {
        std::string name;
        for (const GraphTagEntry& entry : m_Definition.tags) {
            if (entry.tagId == id) {
                name = m_Host.GetText(entry.labelTextId);
                break;
            }
        }
        // An id that the block no longer has gives an empty title. It is still added, so that
        // titles and value columns keep the same positions.
        header.tagNames.push_back(name);
    }
    std::uint64_t first = contents->records.front().time;
    std::uint64_t last = contents->records.back().time;
    std::string nameTemplate = m_TemplateText.GetText();
    // The expanded template is checked before MakeArchiveFileName is called, so a refused name
    // does not touch the archive number.
    std::string name = ExpandNameTemplate(nameTemplate, first, last);
    if (!IsPlainFileName(name)) {
        m_Host.PostInvalidPath(name);
        return false;
    }
    name = MakeArchiveFileName(nameTemplate, first, last,
                               m_Definition.archiveFiles == 0 ? 1 : m_Definition.archiveFiles,
                               m_ArchiveNumber);
    // Stored before the archive is written, so the number stands even if the write then fails.
    m_Host.SetGraphsArchiveNo(m_Index, m_ArchiveNumber);
    header.fileName = name;
    std::size_t next = 0;
    bool written = WriteArchive(m_Directory + name, header, records.size(), first, last,
                                [&](ArchiveSample& out) {
                                    // WriteArchive pulls one record per call until false comes
                                    // back. next and records are captured by reference and live
                                    // until the call returns.
                                    if (next >= records.size()) {
                                        return false;
                                    }
                                    out.time = records[next].time;
                                    out.values = records[next].values;
                                    ++next;
                                    return true;
                                });
    if (!written) {
        m_Host.PostError("Graph: Cannot write to file: " + name);
    } else if (last >= UnixOffsetMs) {
        // Rounds down to whole seconds and saturates at 32 bits: a last time 90500 ms after
        // UnixOffsetMs is stored as 90. The test above keeps an earlier time from wrapping in the
        // subtraction.
        m_ExportedUntil = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((last - UnixOffsetMs) / 1000, 0xFFFFFFFFu));
        m_Host.SetGraphExported(m_Index, m_ExportedUntil);
    }
    return written;
}

// The worker goes first, since it uses the tags, rings and file that are released afterwards. The
// observer is then detached from its tags while it still exists.
GraphBlock::~GraphBlock()
{
    StopThread();
    while (!m_Observed.empty()) {
        StopObserving(*m_Observed.back());
    }
    // Withdrawn without a commit: the whole project is going away.
    if (m_Running) {
        for (Tag::Value* value : m_Values) {
            m_Host.RemoveUsage(*value);
        }
    }
}

// Gives milliseconds, at least 1000. A fixed period is read as signed, so 0xFFFFFFFF is -1 and
// becomes 1000, while 5 becomes 5000.
std::int64_t GraphBlock::GetSamplePeriod() const
{
    std::int64_t seconds =
        m_PeriodTag != nullptr
            ? m_PeriodTag->AsInt64()
            : static_cast<std::int64_t>(static_cast<std::int32_t>(m_Definition.period));
    // A huge period saturates instead of overflowing, and stays within a 32-bit wait.
    constexpr std::int64_t MaxSeconds = 4'000'000;
    // The limit gives 4,000,000,000 ms, and with the 50 ms that NextWaitMs adds it still lies
    // below 4,294,967,295.
    if (seconds > MaxSeconds) {
        seconds = MaxSeconds;
    }
    return seconds < 1 ? 1000 : seconds * 1000;
}

GraphDataSource& GraphBlock::GetTimeSource(bool view)
{
    return view ? *m_ViewTimes : *m_LiveTimes;
}

// Returns the first match, or null for a tag the block does not sample. The block keeps ownership
// of the source.
GraphDataSource* GraphBlock::FindTagSource(std::uint32_t tagId, bool view)
{
    for (auto& source : view ? m_ViewSources : m_LiveSources) {
        if (source->GetTagId() == tagId) {
            return source.get();
        }
    }
    return nullptr;
}

bool GraphBlock::IsRunning() const
{
    std::lock_guard lock(m_Lock);
    return m_Running;
}

std::uint8_t GraphBlock::RunningState() const
{
    return m_RunningStateTag->AsUInt8();
}

std::uint16_t GraphBlock::StopRemaining() const
{
    std::lock_guard lock(m_Lock);
    return m_StopRemaining;
}

// Asking for the present state does nothing. A start is refused while the stop condition holds,
// and a stop while the start condition holds. m_Lock is held throughout, and the viewer and job
// mutexes are taken inside it, so code holding one of those must not ask for m_Lock. A change of
// state also ends any stop countdown.
void GraphBlock::StartStop(bool start)
{
    std::lock_guard lock(m_Lock);
    if (start == m_Running) {
        return;
    }
    if (m_BootMediumRefused) {
        m_Host.PostInvalidPath(
            "Cannot start GraphBlock: It is not allowed to store TDB file on boot medium.");
        return;
    }
    if (start) {
        if (m_Remote && m_Definition.Archiving()) {
            m_Host.PostError("Archiving of graph block is not supported by remote access");
            return;
        }
        if (m_StopTrigger && m_StopTrigger->Evaluate()) {
            return;
        }
        // The first sample of a run is marked when it is appended, as one taken after a clock step
        // back is, so that no line is drawn to it from the run before.
        m_FirstSample = true;
        if (m_Definition.ClearOnStart()) {
            // Only queued here. Because Started is posted later, the worker clears the ring before
            // it takes the first sample of the run.
            ClearBuffer();
        }
        m_Host.SetGraphsRunning(m_Index, true);
        SetRunningState(true);
        for (Tag::Value* value : m_Values) {
            m_Host.AddUsage(*value);
        }
        std::lock_guard viewers(m_LiveViewersMutex);
        for (GraphViewerAbs* graph : m_LiveViewers) {
            graph->SetCurvesVisible(true);
        }
    } else {
        if (m_StartTrigger && m_StartTrigger->Evaluate()) {
            return;
        }
        m_Host.SetGraphsRunning(m_Index, false);
        SetRunningState(false);
        for (Tag::Value* value : m_Values) {
            m_Host.RemoveUsage(*value);
        }
        NotifyLive();
        m_FirstSample = false;
    }
    m_StopRemaining = 0;
    m_Running = start;
    m_Host.CommitUsage();
    // Started makes the worker take a sample at once instead of after a period; Stopped makes it
    // export the file of the run.
    Post(start ? Started : Stopped);
}

// 0xFFFF toggles, 0 stops and any other value starts the block.
void GraphBlock::StartStopByValue(std::uint16_t value)
{
    if (value == 0xFFFF) {
        StartStop(!IsRunning());
    } else {
        StartStop(value != 0);
    }
}

// Conditions are evaluated as they stand now, and a trigger acts only when its own tag is the one
// that changed. Id 0 means no tag.
void GraphBlock::OnValueChanged(std::uint32_t tagId)
{
    if (tagId == 0) {
        return;
    }
    bool startHolds = m_StartTrigger && m_StartTrigger->Evaluate();
    bool stopHolds = m_StopTrigger && m_StopTrigger->Evaluate();
    if (m_StartTrigger && m_Definition.start.tagId == tagId && startHolds && !stopHolds) {
        StartStop(true);
    }
    if (m_StopTrigger && m_Definition.stop.tagId == tagId) {
        // StartStop takes m_Lock again on this same thread, so the mutex has to be recursive.
        // Holding it here keeps the worker from counting m_StopRemaining down between the test and
        // the change.
        std::lock_guard lock(m_Lock);
        if (stopHolds && m_Running) {
            if (m_Definition.stopDelay > 0) {
                // The delay is counted in samples: with 3, the third sample taken from now
                // requests the stop. A further change of the tag while the condition still holds
                // begins the count again.
                m_StopRemaining = m_Definition.stopDelay;
            } else {
                StartStop(false);
            }
        } else if (startHolds) {
            if (!m_Running) {
                StartStop(true);
            } else {
                // The stop condition no longer holds and the start condition does, so a countdown
                // under way is called off and the run goes on.
                m_StopRemaining = 0;
            }
        }
    }
}

void GraphBlock::ClearBuffer()
{
    Post(ClearJob);
}

// Runs as a job, so ring and file are not cleared in the middle of a sample. The file is emptied
// too, or a restart that resumes from it would bring the cleared samples back.
void GraphBlock::ClearBufferNow()
{
    m_Live->Reset();
    if (m_File && !m_Remote) {
        m_File->MarkEmpty();
    }
    m_Host.NotifyGraphs(GetId());
    std::lock_guard viewers(m_LiveViewersMutex);
    for (GraphViewerAbs* graph : m_LiveViewers) {
        graph->Invalidate();
    }
}

void GraphBlock::ClearViewBuffer()
{
    Post(ClearViewJob);
}

// With no graph attached the time storage is given up as well. An empty Times() is the sign that
// AttachGraph and LoadOrView take to make it again.
void GraphBlock::ClearViewBufferNow()
{
    std::lock_guard viewers(m_ViewViewersMutex);
    if (!m_View->Times().IsEmpty() && m_ViewViewers.empty()) {
        m_View->Times().Clear();
    }
    m_View->Reset();
    for (GraphViewerAbs* graph : m_ViewViewers) {
        graph->Invalidate();
    }
}

// Called by the worker after each sample and by whoever stops the block, hence the lock around the
// viewer list.
void GraphBlock::NotifyLive()
{
    m_Host.NotifyGraphs(GetId());
    std::lock_guard viewers(m_LiveViewersMutex);
    for (GraphViewerAbs* graph : m_LiveViewers) {
        graph->OnNewData();
    }
}

void GraphBlock::AttachGraph(GraphViewerAbs& graph, bool view)
{
    if (!view) {
        std::lock_guard viewers(m_LiveViewersMutex);
        if (std::find(m_LiveViewers.begin(), m_LiveViewers.end(), &graph) == m_LiveViewers.end()) {
            m_LiveViewers.push_back(&graph);
        }
        return;
    }
    std::lock_guard viewers(m_ViewViewersMutex);
    if (m_View->Times().IsEmpty()) {
        try {
            // A failed allocation is swallowed here because the IsEmpty test below reports it, and
            // the graph is then not attached.
            m_View->Times().Resize(m_View->Capacity(), 0);
        } catch (const std::bad_alloc&) {
        }
    }
    if (m_View->Times().IsEmpty()) {
        m_Host.PostError("Cannot instantiate viewer buffer.");
        return;
    }
    m_ViewViewers.push_back(&graph);
}

std::size_t GraphBlock::LiveViewerCount()
{
    std::lock_guard lock(m_LiveViewersMutex);
    return m_LiveViewers.size();
}

void GraphBlock::DetachGraph(GraphViewerAbs& graph, bool view)
{
    std::mutex& mutex = view ? m_ViewViewersMutex : m_LiveViewersMutex;
    std::vector<GraphViewerAbs*>& list = view ? m_ViewViewers : m_LiveViewers;
    std::lock_guard viewers(mutex);
    auto found = std::find(list.begin(), list.end(), &graph);
    if (found != list.end()) {
        list.erase(found);
    }
    // The storage goes with the last viewing graph only if no archive is loaded. Otherwise it is
    // kept, and a graph attached later still finds the samples.
    if (view && list.empty() && m_View->Count() == 0) {
        m_View->Times().Clear();
    }
}

void GraphBlock::Post(std::uint32_t job)
{
    {
        std::lock_guard lock(m_JobsMutex);
        m_Jobs.push_back(job);
    }
    // Notified after the mutex is released, so the woken worker does not run straight into a held
    // lock.
    m_JobsChanged.notify_one();
}

// No value means wait without limit, which is what a stopped block does until a job comes.
std::optional<std::uint32_t> GraphBlock::NextWaitMs()
{
    if (!IsRunning()) {
        return std::nullopt;
    }
    std::int64_t period = GetSamplePeriod();
    if (m_PeriodTag != nullptr && m_PeriodTag->AsInt64() < 1) {
        // An entry below 1 is written back as 1, so the tag shows the one second that
        // GetSamplePeriod already used for it.
        m_PeriodTag->Set(std::int32_t{1});
    }
    // Aims 50 ms past a full second of the tick clock, so handling time does not add up. With a
    // period of 1000 and a remainder of 300 the wait is 750, ending at 1050; if work then takes 20
    // ms, the remainder is 70 and the next wait 980.
    m_Rem = Platform::Clock().TickMs() % 1000;
    return static_cast<std::uint32_t>(period + 50 - m_Rem);
}

// False ends the worker loop, which happens on EndThread and on a failing sample.
bool GraphBlock::HandleJob(std::uint32_t job)
{
    switch (job) {
    case EndThread:
        return false;
    case ClearJob:
        ClearBufferNow();
        return true;
    case ClearViewJob:
        ClearViewBufferNow();
        return true;
    case ArchiveAction:
        RunArchiveAction();
        return true;
    case TimeOut:
        // The block may have been stopped between the start of the wait and its end.
        if (!IsRunning()) {
            return true;
        }
        // The start took its sample off the second grid, so the first timed one is put back by the
        // remainder. After a start at 300 ms with a period of 1000, the wait ends at 1050 and this
        // sleep moves the sample to 1350, not less than a period after the first.
        if (m_AfterStart) {
            Platform::Clock().SleepMs(m_Rem);
            m_AfterStart = false;
        }
        return TakeSample();
    case Started:
        m_AfterStart = true;
        return TakeSample();
    case ExportInterrupted:
        // The file set aside belongs to the older run and is archived first. Clearing both
        // m_Interrupted and m_ExportFileAtStart makes this work happen once, even if the job is
        // queued again.
        if (m_Interrupted) {
            ExportFile(*m_Interrupted, true);
            std::error_code error;
            std::filesystem::remove(m_Interrupted->Path(), error);
            m_Interrupted.reset();
        }
        if (m_ExportFileAtStart && m_File) {
            ExportFile(*m_File, true);
        }
        m_ExportFileAtStart = false;
        return true;
    case WriteRecovered:
        if (m_File && !m_File->Rewrite(*m_Live)) {
            FileLost("cannot be made");
        }
        return true;
    case Stopped:
        // The export runs in queue order, before any sample of the next start.
        if (m_File) {
            // Comes before the export because ExportFile reads its records back from the file.
            m_File->Sync();
            ExportFile();
        }
        return true;
    default:
        return true;
    }
}

// Takes one sample in a fixed order: ring, file, viewers, stop countdown. It returns false only if
// reading the tags or appending to the ring throws.
bool GraphBlock::TakeSample()
{
    auto now = static_cast<std::uint64_t>(Tiller::Utility::Clock::GetSystemTimeMs());
    std::uint64_t stamp = SampleStamp(now);
    const bool any = m_Live->Count() > 0;
    const std::uint64_t previous = any ? m_Live->TimeAt(0) : 0;
    // One sample per stamp. A repeated stamp is skipped before anything changes, so it does not
    // count towards the stop delay either.
    if (any && previous == stamp) {
        return true;
    }
    // The clock went back: the sample follows the newer-stamped ones in the ring and the file
    // as it was taken, and the line is not drawn back to them.
    const bool stepBack = any && stamp < previous;
    std::vector<double> values;
    values.reserve(m_Values.size());
    // A failing sample ends the worker and, through the GUI, the runtime: samples must not go
    // missing silently.
    std::uint32_t slot = m_Live->Indices().write.load();
    try {
        for (Tag::Value* value : m_Values) {
            values.push_back(value->AsDouble());
        }
        m_Live->Append(stamp, values, m_FirstSample || stepBack);
    } catch (const std::exception& error) {
        m_Host.ReportFatalError(std::string("GraphBlock: Thread failed ('") + error.what() +
                                "'). Executing clean shutdown.");
        return false;
    } catch (...) {
        m_Host.ReportFatalError("GraphBlock: Thread failed. Executing clean shutdown.");
        return false;
    }
    // slot was read before Append moved the write index, so it is the place of the sample just
    // stored. The file uses the same slot number, which keeps file and ring in step.
    m_Last = slot;
    if (m_File && !m_Remote && m_Live->Capacity() > 1) {
        std::vector<float> singles;
        for (std::size_t i = 0; i < m_Live->TagCount(); ++i) {
            // Read back from the ring and not taken from values, so the file receives what the
            // ring holds after conversion to the type of the column.
            singles.push_back(m_Live->Tag(i).GetAt(slot));
        }
        if (m_FileLost) {
            RetryLostFile();
        } else if (!m_File->Append(slot, stamp, singles, m_Live->Count(),
                                   m_Live->Indices().oldest.load())) {
            FileLost("cannot be written");
        }
    }
    NotifyLive();
    m_FirstSample = false;
    std::lock_guard lock(m_Lock);
    // The decrement reaches 0 once per countdown, so one stop is posted; at 0 the first test keeps
    // it from wrapping. m_Lock is needed because the GUI thread sets the same counter.
    if (m_StopRemaining > 0 && --m_StopRemaining == 0) {
        // The GUI thread alone changes the running state.
        // A block destroyed before the task runs (both on the GUI thread) is not touched.
        m_Host.PostToGui([this, alive = std::weak_ptr<bool>(m_Alive)] {
            if (alive.lock()) {
                StartStop(false);
            }
        });
    }
    return true;
}

// A queued job is returned at once, even when a wait is given. TimeOut is returned without ever
// having been queued, and the predicate keeps a spurious wakeup from passing for a job.
std::uint32_t GraphBlock::PopJob(std::optional<std::uint32_t> waitMs)
{
    std::unique_lock lock(m_JobsMutex);
    if (!waitMs) {
        m_JobsChanged.wait(lock, [this] { return !m_Jobs.empty(); });
    } else if (!m_JobsChanged.wait_for(lock, std::chrono::milliseconds(*waitMs),
                                       [this] { return !m_Jobs.empty(); })) {
        return TimeOut;
    }
    std::uint32_t job = m_Jobs.front();
    m_Jobs.pop_front();
    return job;
}

// Does the queued work on the calling thread. The mutex is released before each job runs, because
// a job can lead to Post, which takes it again.
void GraphBlock::RunQueuedJobs()
{
    while (true) {
        std::uint32_t job = 0;
        {
            std::lock_guard lock(m_JobsMutex);
            if (m_Jobs.empty()) {
                return;
            }
            job = m_Jobs.front();
            m_Jobs.pop_front();
        }
        HandleJob(job);
    }
}

// A second call while the thread exists does nothing. The wait is worked out anew in each round,
// so a start, a stop or a changed period takes effect after the next job.
void GraphBlock::StartThread()
{
    if (m_Thread.joinable()) {
        return;
    }
    m_Thread = std::thread([this] {
        while (true) {
            std::optional<std::uint32_t> wait = NextWaitMs();
            std::uint32_t job = PopJob(wait);
            if (job == TimeOut && !wait) {
                continue;
            }
            if (!HandleJob(job)) {
                break;
            }
        }
    });
}

// EndThread queues up behind earlier jobs, so an export or clear already requested is finished
// before join returns.
void GraphBlock::StopThread()
{
    if (m_Thread.joinable()) {
        Post(EndThread);
        m_Thread.join();
    }
}

// A change of the name tag means that a name was entered, and the host is asked to go on with
// whichever action is pending.
void GraphBlock::OnFileNameChanged()
{
    m_Host.ExecuteConfirmGraphAction(GetId(), m_PendingAction.load());
}

// Makes the name tag on first use and empties it on later calls. False means that it could not be
// created.
bool GraphBlock::AttachFileNameTag()
{
    if (m_FileNameTag) {
        // Emptied without telling anybody, so that only the operator's name confirms.
        StopObserving(*m_FileNameValue);
        m_FileNameTag->SetFromText("");
        Observe(*m_FileNameValue);
        return true;
    }
    Tag::Value::OwnedPtr value = Tag::Value::CreateString(100, 0);
    if (!value) {
        return false;
    }
    // Taken before the move below, which leaves value empty. The formatter then owns the object,
    // so this pointer is good for as long as m_FileNameTag lives.
    m_FileNameValue = value.Get();
    m_FileNameTag = std::make_unique<Tag::ValueFormatter>(std::move(value), 4);
    Observe(*m_FileNameValue);
    return true;
}

// Not a plain getter: a name entered before is emptied by the call.
Tag::ValueFormatter* GraphBlock::GetFileNameTag()
{
    return AttachFileNameTag() ? m_FileNameTag.get() : nullptr;
}

void GraphBlock::ResetFileNameTag()
{
    if (m_FileNameTag) {
        AttachFileNameTag();
    }
}

// A newly chosen action drops the save request of the one before it; RequestArchiveAction has to
// be called for it separately.
void GraphBlock::SetPendingArchiveAction(std::uint16_t action)
{
    m_PendingAction = action;
    m_PendingSave = false;
}

void GraphBlock::RequestArchiveAction()
{
    // Also the way out after InitFiles turned archiving off because it had no directory.
    if (!m_Archiving) {
        return;
    }
    m_PendingSave = true;
    Post(ArchiveAction);
}

std::uint16_t GraphBlock::ConfirmationScreen(std::uint16_t action) const
{
    switch (action) {
    case ArchiveAction::LoadFile:
        return m_Definition.confirmLoad;
    case ArchiveAction::SaveFileAs:
        return m_Definition.confirmSaveAs;
    case ArchiveAction::DeleteFile:
        return m_Definition.confirmDelete;
    case ArchiveAction::SaveFile:
        return m_Definition.confirmSave;
    // 0xFFFF stands for no confirmation screen.
    default:
        return 0xFFFF;
    }
}

// Empties the entered file name as a side effect, so a name typed earlier does not confirm the new
// selection. An error while reading the directory ends the list early and keeps the names found so
// far.
std::vector<std::string> GraphBlock::GetArchiveFileSelection()
{
    std::vector<std::string> names;
    if (!AttachFileNameTag() || m_Directory.empty()) {
        return names;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_Directory, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (HasArchiveExtension(name) && it->is_regular_file(error)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Names come in the order of the ring columns, and both SaveArchive and LoadOrView rely on
// matching them by position.
std::vector<std::string> GraphBlock::TagNames() const
{
    std::vector<std::string> names;
    for (const GraphTagEntry& entry : m_Definition.tags) {
        names.push_back(m_Host.GetText(entry.labelTextId));
    }
    return names;
}

// The load, view and save paths call this at their end. A name or state refused earlier leaves the
// action pending.
void GraphBlock::FinishArchiveAction()
{
    m_PendingAction = ArchiveAction::None;
    m_PendingSave = false;
}

// No value means that the reason was already posted, so callers just stop. In the directory "/g/"
// the name "a" with the extension added gives "/g/a.GDB".
std::optional<std::string> GraphBlock::ActionPath(const std::string& name, bool addExtension,
                                                  bool fullPath, const char* notAbsolute)
{
    std::string file = name + (addExtension ? ".GDB" : "");
    if (fullPath) {
        if (!HasDriveLetter(name)) {
            m_Host.PostError(notAbsolute);
            return std::nullopt;
        }
        // The operator or a tag gives the path: it stays below the drive's mapped root.
        std::optional<std::string> path = m_Host.ConfinePath(file, m_Directory);
        if (!path) {
            m_Host.PostInvalidPath(name);
        }
        return path;
    }
    // Names from the keyboard or a tag are plain names inside the archive directory; an empty
    // name is none, even with the extension added.
    if (!IsPlainFileName(name)) {
        m_Host.PostInvalidPath(name);
        return std::nullopt;
    }
    return m_Directory + file;
}

// Runs on the worker and reads the pending action now, not when it was requested. Without a name
// tag the name is empty.
void GraphBlock::RunArchiveAction()
{
    std::uint16_t action = m_PendingAction.load();
    if (m_Remote) {
        char text[80];
        std::snprintf(text, sizeof text, "Function '0x%04x' is not supported by remote access",
                      action);
        m_Host.PostError(text);
        return;
    }
    std::string name = m_FileNameValue != nullptr ? m_FileNameValue->ToText() : std::string();
    const char* loadNotAbsolute =
        "Cannot load graph file from full path: Given path is not absolute.";
    const char* saveNotAbsolute =
        "Cannot save graph file from full path: Given path is not absolute.";
    const char* viewNotAbsolute =
        "Cannot view graph file from full path: Given path is not absolute.";
    switch (action) {
    case ArchiveAction::LoadFile:
    case ArchiveAction::LoadFileVar:
    case ArchiveAction::LoadFullPath: {
        // Names for LoadFile carry their extension already, as those from GetArchiveFileSelection
        // do; the other two forms get ".GDB" added.
        std::optional<std::string> path =
            ActionPath(name, action != ArchiveAction::LoadFile,
                       action == ArchiveAction::LoadFullPath, loadNotAbsolute);
        if (path) {
            LoadOrView(*path, name, false);
        }
        break;
    }
    case ArchiveAction::SaveFileAs:
    case ArchiveAction::SaveFileAsVar:
    case ArchiveAction::SaveFullPath: {
        bool full = action == ArchiveAction::SaveFullPath;
        std::optional<std::string> path = ActionPath(name, true, full, saveNotAbsolute);
        // SaveArchive needs at least one sample. With an empty ring nothing is written and the
        // action stays pending.
        if (path && m_Live->Count() > 0) {
            std::string fileName = name + ".GDB";
            if (!SaveArchive(*path, fileName)) {
                m_Host.PostError("Graph: Cannot write to file: " + fileName);
            }
            FinishArchiveAction();
        }
        break;
    }
    case ArchiveAction::SaveFile: {
        std::uint32_t count = m_Live->Count();
        if (count == 0) {
            break;
        }
        // Index 0 is the newest sample and count - 1 the oldest.
        std::uint64_t first = m_Live->TimeAt(count - 1);
        std::uint64_t last = m_Live->TimeAt(0);
        std::string nameTemplate = m_TemplateText.GetText();
        if (!IsPlainFileName(ExpandNameTemplate(nameTemplate, first, last))) {
            m_Host.PostInvalidPath(nameTemplate);
            break;
        }
        std::string generated = MakeArchiveFileName(
            nameTemplate, first, last,
            m_Definition.archiveFiles == 0 ? 1 : m_Definition.archiveFiles, m_ArchiveNumber);
        m_Host.SetGraphsArchiveNo(m_Index, m_ArchiveNumber);
        if (!SaveArchive(m_Directory + generated, generated)) {
            // The same report as a save under a given name: a failure is never silent.
            m_Host.PostError("Graph: Cannot write to file: " + generated);
        }
        FinishArchiveAction();
        break;
    }
    case ArchiveAction::DeleteFile:
        DeleteArchive(name);
        break;
    case ArchiveAction::ViewFile:
    case ArchiveAction::ViewFileVar:
    case ArchiveAction::ViewFullPath: {
        if (name.empty()) {
            m_Host.PostError("Error loading archive: No filename given.");
            break;
        }
        std::optional<std::string> path =
            ActionPath(name, action != ArchiveAction::ViewFile,
                       action == ArchiveAction::ViewFullPath, viewNotAbsolute);
        if (path) {
            LoadOrView(*path, name, true);
        }
        break;
    }
    default:
        break;
    }
}

// Fills the live ring, or the view ring when view is set. The live ring is refused while the block
// runs, as the loaded samples would mix with new ones. Only an unreadable file is reported from
// here.
void GraphBlock::LoadOrView(const std::string& path, const std::string& name, bool view)
{
    std::vector<std::string> names = TagNames();
    GraphRing* ring = m_Live.get();
    if (!view) {
        if (IsRunning()) {
            m_Host.PostGraphBlockRunning();
            return;
        }
    } else {
        std::vector<std::string> shown;
        {
            std::lock_guard viewers(m_ViewViewersMutex);
            if (m_ViewViewers.empty()) {
                m_Host.PostError("Cannot load file for viewing: No viewing graph found");
                return;
            }
            for (GraphViewerAbs* graph : m_ViewViewers) {
                graph->AddCurveNames(shown);
            }
        }
        // Only the curves that a viewing graph shows are taken, each name for one column; the
        // others get a name no title can have (titles never hold a tab).
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Each match uses up one shown title. With tags T, T and P and a single shown curve T,
            // the names become T, tab 1 and tab 2, so only the first column is filled from the
            // archive.
            auto found = std::find(shown.begin(), shown.end(), names[i]);
            if (found != shown.end()) {
                shown.erase(found);
            } else {
                names[i] = "\t" + std::to_string(i);
            }
        }
        // The viewer list was unlocked above, so the last graph may have detached in between and
        // released this storage.
        if (m_View->Times().IsEmpty()) {
            m_View->Times().Resize(m_View->Capacity(), 0);
        }
        ring = m_View.get();
    }
    ArchiveLoad result = LoadArchive(path, GetId(), names, *ring);
    if (result == ArchiveLoad::Unreadable) {
        m_Host.PostFileReadError(name);
        return;
    }
    if (result != ArchiveLoad::Loaded) {
        return;
    }
    if (view) {
        std::lock_guard viewers(m_ViewViewersMutex);
        for (GraphViewerAbs* graph : m_ViewViewers) {
            graph->OnNewData();
        }
    } else {
        // The continuous-saving file follows the ring, so that a restart resumes what the
        // operator loaded.
        if (m_File) {
            m_File->Rewrite(*m_Live);
        }
        NotifyLive();
    }
    FinishArchiveAction();
}

// The ring must hold at least one sample, or count - 1 would wrap. False covers too little space
// as well as a failed write, and the caller posts the message.
bool GraphBlock::SaveArchive(const std::string& path, const std::string& fileName)
{
    std::uint64_t tags = m_Live->TagCount();
    // An estimate from the capacity, not the count, with a floor of 1,048,576. Four tags and 10001
    // slots give (6 * 10001 + 30) * 100 = 6,003,600.
    std::uint64_t needed =
        std::max<std::uint64_t>(((tags + 2) * m_Live->Capacity() + 30) * 100, 1'048'576);
    std::string directory = std::filesystem::path(path).parent_path().string();
    if (!Tiller::Utility::FileSystem::CheckFreeSpace(directory.empty() ? "." : directory, needed)) {
        return false;
    }
    std::uint32_t count = m_Live->Count();
    ArchiveHeader header;
    header.fileName = fileName;
    header.directory = m_Directory;
    header.blockId = GetId();
    header.tagNames = TagNames();
    // Counts down so the archive runs from oldest to newest, matching the first and last times
    // passed along. With three samples the indices are 2, 1 and 0.
    std::uint32_t next = count;
    return WriteArchive(path, header, count, m_Live->TimeAt(count - 1), m_Live->TimeAt(0),
                        [&](ArchiveSample& out) {
                            if (next == 0) {
                                return false;
                            }
                            --next;
                            out.time = m_Live->TimeAt(next);
                            // The values are appended, so any left from the previous record must
                            // go first.
                            out.values.clear();
                            for (std::size_t t = 0; t < m_Live->TagCount(); ++t) {
                                out.values.push_back(static_cast<float>(m_Live->ValueAt(t, next)));
                            }
                            return true;
                        });
}

// The name must include its extension, as none is added here. A missing directory ends the call
// without a message, while a missing file is reported.
void GraphBlock::DeleteArchive(const std::string& name)
{
    // Only archives, and only inside the archive directory.
    if (!IsPlainFileName(name) || !HasArchiveExtension(name)) {
        m_Host.PostInvalidPath(name);
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(m_Directory, error)) {
        return;
    }
    std::filesystem::path path = std::filesystem::path(m_Directory) / name;
    if (!std::filesystem::is_regular_file(path, error) || !std::filesystem::remove(path, error)) {
        m_Host.PostError("Cannot delete archive file");
    }
}

} // namespace Graphs
