#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInputTags.h>
#include <scripts/ScriptNesting.h>
#include <scripts/Scripts.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/NumericValue.h>
#include <tags/TagUsageRegistry.h>

#include <algorithm>

namespace Scripting {

namespace {

// The refusal of a call that would go too deep or re-enter a running resident script.
void ReportRefusedCall()
{
    SystemMessage::PostScriptError("(Script  No. < ?? >)");
}

bool OpenProject(Tiller::Utility::TextFile& file, const std::string& path)
{
    return file.Open(path, Tiller::Utility::TextFile::ModeRead, Tiller::Utility::TextFile::NoMark);
}

// The communications' implicit writes held back while scripts run, released on every way out.
struct HeldWrites
{
    ScriptHost& host;
    explicit HeldWrites(ScriptHost& h) : host(h) { host.ExecuteOnAll(); }
    ~HeldWrites() { host.ExecuteOnAllOther(); }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
};

// Marks the data objects of the values a run works on and lifts, on every way out, the marks it
// set itself: a mark that was there before (an enclosing run's, a held write's) stays.
class ScriptMarks
{
public:
    template <typename Values> explicit ScriptMarks(const Values& values)
    {
        for (Tag::Value* value : values) {
            if (Tag::ExchangeHoldFlag(value->GetData(), true)) {
                m_Set.push_back(value);
            }
        }
    }
    ~ScriptMarks()
    {
        for (Tag::Value* value : m_Set) {
            Tag::ExchangeHoldFlag(value->GetData(), false);
        }
    }
    ScriptMarks(const ScriptMarks&) = delete;
    ScriptMarks& operator=(const ScriptMarks&) = delete;

private:
    std::vector<Tag::Value*> m_Set;
};

// Tag changes made by the cyclic scripts are not logged; the previous mode comes back on every
// way out.
class QuietLog
{
public:
    explicit QuietLog(ScriptHost& host) : m_Host(host), m_Previous(host.GetLogMode())
    {
        m_Host.SetLogMode(1);
    }
    ~QuietLog() { m_Host.SetLogMode(m_Previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    ScriptHost& m_Host;
    int m_Previous;
};

} // namespace

Scripts::Scripts(ScriptHost& environment, std::string projectFile)
    : m_Env(environment), m_ProjectFile(std::move(projectFile))
{
    for (int set = 0; set < 2; ++set) {
        m_ScratchOwned.push_back(Tag::Value::Create<std::uint64_t>(0));
        m_Scratch.unsignedValue[set] = m_ScratchOwned.back().Get();
        m_ScratchOwned.push_back(Tag::Value::Create<std::int64_t>(0));
        m_Scratch.signedValue[set] = m_ScratchOwned.back().Get();
        m_ScratchOwned.push_back(Tag::Value::Create<double>(0.0));
        m_Scratch.doubleValue[set] = m_ScratchOwned.back().Get();
    }
    for (int set = 0; set < 2; ++set) {
        m_ScratchOwned.push_back(Tag::Value::CreateString(std::string(), 255));
        m_Scratch.textValue[set] = m_ScratchOwned.back().Get();
    }
}

Scripts::~Scripts()
{
    ScriptInputTags::Destroy();
}

bool Scripts::Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header)
{
    Project::SectionStream stream(file);
    if (!m_Tables.Read(stream, header, m_ProjectFile, true)) {
        return false;
    }
    m_Slots.assign(m_Tables.GetLayout().slotCount, 0xFFFFFFFF);
    // The cyclic scripts' tags are kept current by the communications while the project runs.
    m_CyclicTags.clear();
    for (std::uint32_t id : m_Tables.CyclicTagIds()) {
        if (Tag::Value* value = m_Env.FindTag(id)) {
            Tag::TagUsageRegistry::Instance().Add(value);
            m_CyclicTags.push_back(value);
        }
    }
    if (!m_CyclicTags.empty()) {
        Tag::TagUsageRegistry::Instance().Commit();
    }
    const auto& cyclic = m_Tables.CyclicCode();
    for (std::size_t i = 0; i < cyclic.size(); ++i) {
        m_Cyclic.push_back(std::make_unique<ScriptInterpreter>(
            *this, cyclic[i], static_cast<std::uint16_t>(i), true, false, nullptr));
    }
    m_CyclicStopped.assign(cyclic.size(), false);
    const auto& resident = m_Tables.ResidentCode();
    for (std::size_t i = 0; i < resident.size(); ++i) {
        m_Resident.push_back(std::make_unique<ScriptInterpreter>(
            *this, resident[i], static_cast<std::uint16_t>(i), true, true, nullptr));
    }
    return true;
}

bool Scripts::Execute(std::uint16_t number, bool alternate, bool* screenChanged)
{
    const ScriptTables::Layout& layout = m_Tables.GetLayout();
    if (number >= (alternate ? layout.alternateCount : layout.mainCount)) {
        return false;
    }
    ScriptNesting nesting;
    if (!nesting.Entered()) {
        ReportRefusedCall();
        return false;
    }
    const std::uint32_t level = nesting.Level();
    while (level >= m_Levels.size()) {
        m_Levels.resize(m_Levels.size() * 2);
    }
    // The level's tags are dropped on every way out, so an outer level never sees them.
    // By index: a nested call may grow the vector under this one.
    struct LevelReset
    {
        std::vector<Level>& levels;
        std::uint32_t index;
        ~LevelReset()
        {
            for (auto& list : levels[index].read) {
                list.clear();
            }
            levels[index].used.clear();
        }
    } reset{m_Levels, level};

    LoadedScript script;
    {
        Tiller::Utility::TextFile file;
        if (!OpenProject(file, m_ProjectFile)) {
            SystemMessage::PostFileReadError(m_ProjectFile);
            return false;
        }
        Project::SectionStream stream(file);
        if (!m_Tables.LoadScript(stream, alternate, number, m_ProjectFile, script)) {
            return false;
        }
    }
    const auto& index = m_Tables.ParameterIndex();
    const bool withParameters = std::find(index.begin(), index.end(), number) != index.end();
    ReadTags(script.tagIds, level, !withParameters);

    ScriptInterpreter interpreter(*this, std::move(script.code), number, false, alternate,
                                  screenChanged);
    const ScriptMarks marks(m_Levels[level].used);
    if (alternate) {
        return interpreter.Run();
    }
    const HeldWrites writes(m_Env);
    return interpreter.Run();
}

void Scripts::ReadTags(const std::vector<std::uint32_t>& ids, std::uint32_t level, bool clear)
{
    Level& current = m_Levels[level];
    if (clear) {
        for (auto& list : current.read) {
            list.clear();
        }
        current.used.clear();
    }
    std::vector<Tag::Value*> fresh[8];
    for (std::uint32_t id : ids) {
        Tag::Value* value = m_Env.FindTag(id);
        if (!value || current.used.count(value) != 0 || ReadInOuterLevel(value, level)) {
            continue;
        }
        current.used.insert(value);
        for (int j = 0; j < 8; ++j) {
            if ((value->GetCommunicationMask() & (1U << j)) != 0) {
                current.read[j].push_back(value);
                fresh[j].push_back(value);
            }
        }
    }
    const std::uint8_t count = std::min<std::uint8_t>(m_Env.GetNumberOfCommunications(), 8);
    for (std::uint8_t j = 0; j < count; ++j) {
        if (!fresh[j].empty()) {
            m_Env.PriorityReadSync(j, fresh[j]);
        }
    }
}

bool Scripts::ReadInOuterLevel(const Tag::Value* value, std::uint32_t level) const
{
    for (std::uint32_t i = 0; i < level && i < m_Levels.size(); ++i) {
        if (m_Levels[i].used.count(value) != 0) {
            return true;
        }
    }
    return false;
}

bool Scripts::RunCyclicScripts()
{
    if (m_Cyclic.empty()) {
        return true;
    }
    const QuietLog quiet(m_Env);
    const ScriptMarks marks(m_CyclicTags);
    const HeldWrites writes(m_Env);
    for (std::size_t i = 0; i < m_Cyclic.size(); ++i) {
        if (m_CyclicStopped[i]) {
            continue;
        }
        // Each cyclic script is a run of its own with its own budget.
        ScriptBudget::Scope budget;
        const bool result = m_Cyclic[i]->Run();
        if (ScriptBudget::Exhausted()) {
            // Stopped by the budget once: it would be again at every pass.
            m_CyclicStopped[i] = true;
        }
        if (!result) {
            return false;
        }
    }
    ScriptInputTags::Instance().Clear();
    return true;
}

bool Scripts::ExecuteWithParameters(std::uint16_t list, bool alternate, bool* screenChanged)
{
    const auto& index = m_Tables.ParameterIndex();
    const auto& lists = m_Tables.ParameterLists();
    if (list >= lists.size() || list >= index.size()) {
        return false;
    }
    const std::uint16_t number = index[list];
    const std::uint32_t level = ScriptNesting::Depth();
    while (level >= m_Levels.size()) {
        m_Levels.resize(m_Levels.size() * 2);
    }
    std::vector<std::uint32_t> arguments;
    for (const ScriptParameterEntry& entry : lists[list]) {
        arguments.push_back(entry.argumentTag);
    }
    ReadTags(arguments, level, false);
    for (const ScriptParameterEntry& entry : lists[list]) {
        Tag::Value* parameter = m_Env.FindTag(entry.parameterTag);
        Tag::Value* argument = m_Env.FindTag(entry.argumentTag);
        if (parameter && argument) {
            argument->AssignTo(*parameter);
        }
    }
    if (!Execute(number, alternate, screenChanged)) {
        return false;
    }
    for (const ScriptParameterEntry& entry : lists[list]) {
        Tag::Value* parameter = m_Env.FindTag(entry.parameterTag);
        Tag::Value* argument = m_Env.FindTag(entry.argumentTag);
        if (entry.writeBack != 0 && parameter && argument) {
            parameter->AssignTo(*argument);
        }
    }
    return true;
}

void Scripts::ReadTagNow(Tag::Value& value)
{
    const bool marked = Tag::ExchangeHoldFlag(value.GetData(), false);
    m_Env.ReadTagNow(value);
    if (marked) {
        Tag::ExchangeHoldFlag(value.GetData(), true);
    }
}

std::uint16_t Scripts::MapScriptId(std::uint16_t externalId) const
{
    return m_Tables.MapScriptId(externalId);
}

bool Scripts::HasScript(std::uint16_t number) const
{
    return number < m_Tables.GetLayout().mainCount;
}

std::string Scripts::GetScriptName(std::uint16_t number, bool resident, bool alternate)
{
    Tiller::Utility::TextFile file;
    if (!OpenProject(file, m_ProjectFile)) {
        return std::string();
    }
    Project::SectionStream stream(file);
    std::uint32_t textId = 0;
    if (!m_Tables.ReadNameId(stream, resident, alternate, number, textId)) {
        return std::string();
    }
    return m_Env.GetProjectText(textId);
}

bool Scripts::CallScript(std::uint8_t mode, std::uint16_t number)
{
    switch (mode) {
    case 1:
        return Execute(number, false, nullptr);
    case 3:
        return Execute(number, true, nullptr);
    case 4:
        return ExecuteWithParameters(number, false, nullptr);
    default:
        return RunResident(number);
    }
}

bool Scripts::RunResident(std::uint16_t number)
{
    // A resident script has one interpreter: entering it from inside itself would reset the
    // running call.
    if (number >= m_Resident.size() || m_Resident[number]->IsRunning()) {
        ReportRefusedCall();
        return false;
    }
    ScriptNesting nesting;
    if (!nesting.Entered()) {
        ReportRefusedCall();
        return false;
    }
    return m_Resident[number]->Run();
}

} // namespace Scripting
