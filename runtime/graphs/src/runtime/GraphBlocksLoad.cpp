/*
 * Loads a project's graph blocks into the runtime, prepares their archive files and takes them
 * down again. CreateGraphBlocks wraps the project stream in a reader, gives a new manager its
 * RuntimeGraphHost and installs the manager in the runtime once loading has succeeded. From then
 * on the blocks reach tags, configuration, messages and the GUI queue through that host.
 * PrepareGraphBlockFiles needs an installed manager and asks ResolveArchiveDirectory for the
 * folder of each archiving block. DestroyGraphBlocks stops the threads before it lets the manager
 * go.
 */
#include <graphs/GraphBlocksLoad.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <services/HalyardShutdownManager.h>
#include <services/LogSetup.h>
#include <services/MemoryTrace.h>
#include <services/MessageBox.h>
#include <services/PathMapper.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <cctype>

namespace Graphs {

namespace {

class SectionReader final : public GraphSectionReader
{
public:
    explicit SectionReader(Project::SectionStream& stream) : m_Stream(stream) {}
    bool Seek(std::uint64_t offset) override { return m_Stream.Seek(offset); }
    bool Read(void* destination, std::size_t size) override
    {
        return m_Stream.Read(destination, size);
    }

private:
    // Borrowed, not owned: the stream must outlive the reader, which CreateGraphBlocks keeps on
    // its stack for the length of the load.
    Project::SectionStream& m_Stream;
};

bool IsNetworkPath(const std::string& text)
{
    return text.size() >= 3 && text[0] == '\\' && text[1] == '\\' &&
           std::isalnum(static_cast<unsigned char>(text[2])) != 0;
}

std::string WithSlash(std::string path)
{
    // An empty path stays empty; adding a slash would turn it into the file system root.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

} // namespace

// The queue may be null; PostToGui then falls back to the process-wide task queue.
RuntimeGraphHost::RuntimeGraphHost(Runtime& runtime, Tag::ValueManager& values,
                                   Tiller::Utility::TaskQueueAbs* queue)
    : m_Runtime(runtime), m_Values(values), m_Queue(queue)
{}

Tag::Value* RuntimeGraphHost::FindTag(std::uint32_t id)
{
    return m_Values.Find(id);
}

bool RuntimeGraphHost::GetGraphRunning(std::uint16_t index)
{
    // The configuration can be absent, so it is fetched and tested on each call. Without one, a
    // graph reads as not running, and its archive number and export time read as 0.
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration != nullptr && configuration->GetGraphRunning(index);
}

void RuntimeGraphHost::SetGraphsRunning(std::uint16_t index, bool running)
{
    // Without a configuration the change is dropped silently.
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->SetGraphsRunning(index, running);
    }
}

void RuntimeGraphHost::AddUsage(Tag::Value& tag)
{
    Tag::TagUsageRegistry::Instance().Add(&tag);
}

void RuntimeGraphHost::RemoveUsage(Tag::Value& tag)
{
    Tag::TagUsageRegistry::Instance().Remove(&tag);
}

void RuntimeGraphHost::CommitUsage()
{
    Tag::TagUsageRegistry::Instance().Commit();
}

void RuntimeGraphHost::PostError(const std::string& text)
{
    SystemMessage::PostError(text);
}

void RuntimeGraphHost::PostInvalidPath(const std::string& text)
{
    SystemMessage::PostInvalidPath(text);
}

void RuntimeGraphHost::PostToGui(std::function<void()> job)
{
    (m_Queue != nullptr ? *m_Queue : Tiller::Utility::TaskQueue::Instance()).Post(std::move(job));
}

std::string RuntimeGraphHost::GetText(std::uint32_t id)
{
    return m_Runtime.GetText(id);
}

void RuntimeGraphHost::SetGraphsArchiveNo(std::uint16_t index, std::uint16_t number)
{
    // The worker numbers its archives; AppState is written on the GUI thread alone.
    // The task may run after the blocks are gone; it needs only the runtime.
    Runtime* runtime = &m_Runtime;
    // Index and number are captured by value, and the configuration is looked up when the task
    // runs, not when it is posted. A GetGraphArchiveNo call made before that still sees the old
    // number.
    PostToGui([runtime, index, number] {
        if (ConfigurationAbs* configuration = runtime->GetConfiguration()) {
            configuration->SetGraphsArchiveNo(index, number);
        }
    });
}

std::uint16_t RuntimeGraphHost::GetGraphArchiveNo(std::uint16_t index)
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration != nullptr ? configuration->GetGraphArchiveNo(index) : 0;
}

void RuntimeGraphHost::SetGraphExported(std::uint16_t index, std::uint32_t seconds)
{
    // A local pointer is captured instead of this, since the host may be destroyed before the task
    // runs.
    Runtime* runtime = &m_Runtime;
    PostToGui([runtime, index, seconds] {
        if (ConfigurationAbs* configuration = runtime->GetConfiguration()) {
            configuration->SetGraphExported(index, seconds);
        }
    });
}

std::uint32_t RuntimeGraphHost::GetGraphExported(std::uint16_t index)
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration != nullptr ? configuration->GetGraphExported(index) : 0;
}

bool RuntimeGraphHost::GetCreateGraphBufferOnDemand(std::uint16_t index)
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration != nullptr && configuration->GetCreateGraphBufferOnDemand(index);
}

// An installed confirm handler takes precedence and receives the action code. Otherwise the block
// is asked directly and the code is not passed on; an unknown block id or a missing manager makes
// the call do nothing.
void RuntimeGraphHost::ExecuteConfirmGraphAction(std::uint16_t blockId, std::uint16_t action)
{
    if (m_Confirm) {
        m_Confirm(blockId, action);
    } else if (GraphBlock* block = m_Manager != nullptr ? m_Manager->Find(blockId) : nullptr) {
        block->RequestArchiveAction();
    }
}

std::optional<std::string> RuntimeGraphHost::ConfinePath(const std::string& name,
                                                         const std::string& root)
{
    return Tiller::Utility::PathMapper::Instance()->ConfinedPath(name, root);
}

void RuntimeGraphHost::PostFileReadError(const std::string& name)
{
    SystemMessage::PostFileReadError(name);
}

void RuntimeGraphHost::PostGraphBlockRunning()
{
    SystemMessage::PostGraphBlockRunning();
}

void RuntimeGraphHost::ReportFatalError(const std::string& text)
{
    SystemMessage::ShowMessageBox("Fatal Error", text, 9);
    // The shutdown is requested through the GUI queue, and this function returns to its caller,
    // which must not count on the process ending here.
    PostToGui([] { Tiller::Utility::HalyardShutdownManager::Instance().RequestShutdown(); });
}

bool RuntimeGraphHost::IsOnBootMedium(const std::string& directory)
{
    return m_Runtime.IsOnBootMedium(directory);
}

// Returns false after reporting the reason, and in that case leaves the runtime's current manager
// as it was.
bool CreateGraphBlocks(Runtime& runtime, Project::SectionStream& stream,
                       const Project::SectionRef& section, Tag::ValueManager& values, bool remote,
                       Tiller::Utility::TaskQueueAbs* queue)
{
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::PushMemoryStatus();
        MemoryTrace::StartInterval();
    }
    auto host = std::make_unique<RuntimeGraphHost>(runtime, values, queue);
    // Taken before the move below empties the pointer. The host object itself stays where it is on
    // the heap, so the reference remains good while the manager owns it.
    RuntimeGraphHost& hostRef = *host;
    auto manager = std::make_shared<GraphBlockManager>(std::move(host), remote);
    // The host needs the way back to find blocks by id. It gets a plain pointer, as a shared one
    // would make manager and host keep each other alive.
    hostRef.SetManager(manager.get());
    SectionReader reader(stream);
    bool read = false;
    try {
        read = manager->CreateFromProject(reader, section.offset,
                                          static_cast<std::uint16_t>(section.count));
    } catch (const std::exception& error) {
        // A block that cannot be made (a missing or unsupported tag, a bad period or text tag)
        // fails the load with its reason.
        SystemMessage::PostError(error.what());
        return false;
    }
    // A false result without an exception means the section could not be read as graph blocks, so
    // the structure is reported instead of a specific cause.
    if (!read) {
        Project::ReportWrongStructure("graph blocks");
        return false;
    }
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::LogUsageSincePush("Creation of " + std::to_string(manager->Count()) +
                                       " graphblock(s)");
    }
    // Last step, because the move empties the local pointer and the trace above still needs the
    // block count.
    runtime.SetGraphBlockManager(std::move(manager));
    return true;
}

void PrepareGraphBlockFiles(Runtime& runtime)
{
    GraphBlockManager* manager = runtime.GetGraphBlockManager();
    if (manager == nullptr) {
        return;
    }
    // An empty string stands both for a block that does not archive and for a directory that was
    // refused; the refusal has already been posted by then.
    manager->PrepareFiles([&runtime](const GraphBlock& block) {
        if (!block.IsArchiving()) {
            return std::string();
        }
        return ResolveArchiveDirectory(runtime, block.ArchiveDirectoryText(),
                                       block.IsDataRelativeArchive())
            .value_or(std::string());
    });
}

void DestroyGraphBlocks(Runtime& runtime)
{
    // The threads stop while the runtime still holds the manager, so none is left running when it
    // is released.
    if (GraphBlockManager* manager = runtime.GetGraphBlockManager()) {
        manager->StopThreads();
    }
    runtime.SetGraphBlockManager(nullptr);
}

// The result ends in a slash unless it is empty, so file names can be appended directly. No value
// means the path was refused and the operator told.
std::optional<std::string> ResolveArchiveDirectory(Runtime& runtime, const std::string& text,
                                                   bool dataRelative)
{
    const std::string& data = runtime.GetDataDirectory();
    const std::string& project = runtime.GetProjectDirectory();
    std::optional<std::string> path;
    // The text comes from the project or a string tag: it may not lead outside its root.
    if (dataRelative) {
        std::string relative = text;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        // Leading slashes go, so the text counts as relative: \logs\a becomes logs/a. For text of
        // slashes alone the search gives npos and erase clears it all, which selects the default
        // folder below.
        relative.erase(0, relative.find_first_not_of('/'));
        // No folder named: the data directory itself, or where a run has none (the mapper
        // would refuse a folder below nothing) the project's data folder.
        if (relative.empty() && data.empty()) {
            path = WithSlash(project) + "data/";
            HALYARD_LOG(kc::Logger::Log::Info, "Graph")
                << "no data directory: graph archives go to " << *path << std::endl;
        } else if (relative.empty()) {
            path = data;
        } else {
            path = Tiller::Utility::PathMapper::Instance()->ConfinedPath(relative, data);
        }
    } else if (text.empty()) {
        // With no text, a simulation writes to the data directory and a real run to the project's
        // data folder.
        path = runtime.IsSimulation() ? data : WithSlash(project) + "data/";
    } else if (IsNetworkPath(text) && runtime.IsSimulation()) {
        // A simulation does not go out to the share but mirrors it below the data directory:
        // \\srv\share becomes srv/share there.
        std::string below = text.substr(2);
        std::replace(below.begin(), below.end(), '\\', '/');
        path = Tiller::Utility::PathMapper::Instance()->ConfinedPath(below, data);
    } else {
        // A drive or share path is mapped under its own root, anything else lies in the
        // project directory.
        path = Tiller::Utility::PathMapper::Instance()->ConfinedPath(text, project);
    }
    // Only a refusal by the path mapper leaves this unset. The message shows the text as
    // configured, not the converted form.
    if (!path) {
        SystemMessage::PostInvalidPath(text);
        return std::nullopt;
    }
    return WithSlash(*path);
}

} // namespace Graphs
