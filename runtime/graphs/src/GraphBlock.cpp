#include <graphs/GraphBlock.h>

#include <graphs/GraphArchive.h>

#include <platform/Clock.h>
#include <tags/Value.h>
#include <util/LocalDateTime.h>
#include <util/RuntimeExceptions.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>

namespace Graphs {

namespace {

constexpr std::uint32_t ClearJob = 6;

template <typename T> T Read(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

TriggerRecord ReadTrigger(const std::uint8_t* at)
{
    return {Read<std::uint32_t>(at), Read<std::uint32_t>(at + 4),
            static_cast<std::uint8_t>(at[8] & 0x07)};
}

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

bool TriggerCondition::Evaluate() const
{
    switch (m_Type) {
    case Tag::Value::TypeBool: {
        bool tag = m_Tag->AsBool();
        bool value = m_Value != 0;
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

GraphBlock::GraphBlock(GraphBlockHost& host, const GraphBlockDefinition& definition,
                       std::uint16_t index, bool remote)
    : m_Host(host), m_Definition(definition), m_Index(index), m_Remote(remote)
{
    if (definition.samples == 0xFFFFFFFF) {
        throw Exception("Graph block capacity too large");
    }
    if (definition.PeriodFromTag()) {
        m_PeriodTag = host.FindTag(definition.period);
        if (m_PeriodTag == nullptr || !m_PeriodTag->IsNumeric()) {
            throw Exception("Invalid time tag");
        }
    }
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
    m_Live = std::make_unique<GraphRing>(definition.samples + 1, specs, !remote, true);

    m_Running = !remote && host.GetGraphRunning(index);
    m_StartTrigger = TriggerCondition::Make(host.FindTag(definition.start.tagId), definition.start);
    m_StopTrigger = TriggerCondition::Make(host.FindTag(definition.stop.tagId), definition.stop);
    bool startHolds = m_StartTrigger && m_StartTrigger->Evaluate();
    bool stopHolds = m_StopTrigger && m_StopTrigger->Evaluate();
    if (!m_Running && startHolds && !stopHolds) {
        host.SetGraphsRunning(index, true);
        m_Running = true;
    }
    if (m_Running && stopHolds) {
        host.SetGraphsRunning(index, false);
        m_Running = false;
    }
    if (m_Running) {
        for (Tag::Value* value : m_Values) {
            host.AddUsage(*value);
        }
        host.CommitUsage();
    }
    m_RunningState = m_Running ? 1 : 0;
    m_Archiving = definition.Archiving();
    m_ArchiveNumber = host.GetGraphArchiveNo(index);
}

void GraphBlock::InitFiles(const std::string& directory)
{
    if (!m_Archiving) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory, error)) {
        m_Host.PostError(
            "Could not find or create path for graph archives. Archiving was disabled.");
        m_Archiving = false;
        return;
    }
    m_Directory = directory;
    if (!m_Directory.empty() && m_Directory.back() != '/') {
        m_Directory += '/';
    }
    if (!m_Definition.ContinuousSaving() || m_Remote) {
        return;
    }
    std::vector<std::uint32_t> ids;
    for (const GraphTagEntry& entry : m_Definition.tags) {
        ids.push_back(entry.tagId);
    }
    m_File = std::make_unique<TdbFile>(m_Directory + TdbFile::FileName(GetId()), GetId(), ids,
                                       m_Live->Capacity());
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
        if (m_Running) {
            ExportFile();
        }
        if (check == TdbCheck::Fits && m_Definition.ResumeFromFile()) {
            m_File->LoadIntoRing(*m_Live);
            return;
        }
    }
    if (!m_File->Create()) {
        m_Host.PostError("Cannot create buffer for continuous saving. Continuous saving was "
                         "disabled for GraphBlock " +
                         id);
        m_File.reset();
    }
}

bool GraphBlock::ExportFile()
{
    if (!m_File) {
        return false;
    }
    std::optional<TdbContents> contents = m_File->Read();
    if (!contents || contents->records.empty()) {
        return false;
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
        header.tagNames.push_back(name);
    }
    std::uint64_t first = contents->records.front().time;
    std::uint64_t last = contents->records.back().time;
    std::string name = ExpandNameTemplate(m_Host.GetText(m_Definition.templateText), first, last);
    if (!IsPlainFileName(name)) {
        m_Host.PostInvalidPath(name);
        return false;
    }
    name = MakeArchiveFileName(m_Host.GetText(m_Definition.templateText), first, last,
                               m_Definition.archiveFiles == 0 ? 1 : m_Definition.archiveFiles,
                               m_ArchiveNumber);
    m_Host.SetGraphsArchiveNo(m_Index, m_ArchiveNumber);
    header.fileName = name;
    std::size_t next = 0;
    const auto& records = contents->records;
    bool written = WriteArchive(m_Directory + name, header, records.size(), first, last,
                                [&](ArchiveSample& out) {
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
    }
    return written;
}

GraphBlock::~GraphBlock()
{
    StopThread();
}

std::int64_t GraphBlock::GetSamplePeriod() const
{
    std::int64_t seconds =
        m_PeriodTag != nullptr
            ? m_PeriodTag->AsInt64()
            : static_cast<std::int64_t>(static_cast<std::int32_t>(m_Definition.period));
    // A huge period saturates instead of overflowing, and stays within a 32-bit wait.
    constexpr std::int64_t MaxSeconds = 4'000'000;
    if (seconds > MaxSeconds) {
        seconds = MaxSeconds;
    }
    return seconds < 1 ? 1000 : seconds * 1000;
}

bool GraphBlock::IsRunning() const
{
    std::lock_guard lock(m_Lock);
    return m_Running;
}

std::uint8_t GraphBlock::RunningState() const
{
    std::lock_guard lock(m_Lock);
    return m_RunningState;
}

std::uint16_t GraphBlock::StopRemaining() const
{
    std::lock_guard lock(m_Lock);
    return m_StopRemaining;
}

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
        m_FirstSample = true;
        if (m_Definition.ClearOnStart()) {
            ClearBuffer();
        }
        m_Host.SetGraphsRunning(m_Index, true);
        m_RunningState = 1;
        for (Tag::Value* value : m_Values) {
            m_Host.AddUsage(*value);
        }
    } else {
        if (m_StartTrigger && m_StartTrigger->Evaluate()) {
            return;
        }
        m_Host.SetGraphsRunning(m_Index, false);
        m_RunningState = 0;
        for (Tag::Value* value : m_Values) {
            m_Host.RemoveUsage(*value);
        }
        m_Host.NotifyGraphs(GetId());
        m_FirstSample = false;
    }
    m_StopRemaining = 0;
    m_Running = start;
    m_Host.CommitUsage();
    Post(start ? Started : Stopped);
}

void GraphBlock::StartStopByValue(std::uint16_t value)
{
    if (value == 0xFFFF) {
        StartStop(!IsRunning());
    } else {
        StartStop(value != 0);
    }
}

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
        std::lock_guard lock(m_Lock);
        if (stopHolds && m_Running) {
            if (m_Definition.stopDelay > 0) {
                m_StopRemaining = m_Definition.stopDelay;
            } else {
                StartStop(false);
            }
        } else if (startHolds) {
            if (!m_Running) {
                StartStop(true);
            } else {
                m_StopRemaining = 0;
            }
        }
    }
}

void GraphBlock::ClearBuffer()
{
    Post(ClearJob);
}

void GraphBlock::ClearBufferNow()
{
    m_Live->Reset();
    if (m_File && !m_Remote) {
        m_File->MarkEmpty();
    }
    m_Host.NotifyGraphs(GetId());
}

void GraphBlock::Post(std::uint32_t job)
{
    {
        std::lock_guard lock(m_JobsMutex);
        m_Jobs.push_back(job);
    }
    m_JobsChanged.notify_one();
}

std::optional<std::uint32_t> GraphBlock::NextWaitMs()
{
    if (!IsRunning()) {
        return std::nullopt;
    }
    std::int64_t period = GetSamplePeriod();
    if (m_PeriodTag != nullptr && m_PeriodTag->AsInt64() < 1) {
        m_PeriodTag->Set(std::int32_t{1});
    }
    m_Rem = Platform::Clock().TickMs() % 1000;
    return static_cast<std::uint32_t>(period + 50 - m_Rem);
}

bool GraphBlock::HandleJob(std::uint32_t job)
{
    switch (job) {
    case EndThread:
        return false;
    case ClearJob:
        ClearBufferNow();
        return true;
    case TimeOut:
        if (!IsRunning()) {
            return true;
        }
        if (m_AfterStart) {
            Platform::Clock().SleepMs(m_Rem);
            m_AfterStart = false;
        }
        TakeSample();
        return true;
    case Started:
        m_AfterStart = true;
        TakeSample();
        return true;
    case Stopped:
        // The export runs in queue order, before any sample of the next start.
        if (m_File) {
            m_File->Sync();
            ExportFile();
        }
        return true;
    default:
        return true;
    }
}

void GraphBlock::TakeSample()
{
    auto now = static_cast<std::uint64_t>(Tiller::Utility::Clock::GetSystemTimeMs());
    std::uint64_t stamp = SampleStamp(now);
    if (m_Live->Count() > 0 && m_Live->Times().Get(m_Last) == stamp) {
        return;
    }
    std::vector<double> values;
    values.reserve(m_Values.size());
    for (Tag::Value* value : m_Values) {
        values.push_back(value->AsDouble());
    }
    std::uint32_t slot = m_Live->Indices().write.load();
    m_Live->Append(stamp, values, m_FirstSample);
    m_Last = slot;
    if (m_File && !m_Remote && m_Live->Capacity() > 1) {
        std::vector<float> singles;
        for (std::size_t i = 0; i < m_Live->TagCount(); ++i) {
            singles.push_back(m_Live->Tag(i).GetAt(slot));
        }
        m_File->Append(slot, stamp, singles, m_Live->Count(), m_Live->Indices().oldest.load());
    }
    m_Host.NotifyGraphs(GetId());
    m_FirstSample = false;
    std::lock_guard lock(m_Lock);
    if (m_StopRemaining > 0 && --m_StopRemaining == 0) {
        // The GUI thread alone changes the running state.
        m_Host.PostToGui([this] { StartStop(false); });
    }
}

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

void GraphBlock::StopThread()
{
    if (m_Thread.joinable()) {
        Post(EndThread);
        m_Thread.join();
    }
}

} // namespace Graphs
