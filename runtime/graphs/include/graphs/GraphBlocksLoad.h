// Graph blocks in the running system: the runtime's host for them, the steps of the project
// load that make and prepare them, and their archive directory.
#pragma once

#include <graphs/GraphBlockManager.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class Runtime;

namespace Project {
class SectionStream;
struct SectionRef;
} // namespace Project

namespace Tag {
class ValueManager;
}

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace Graphs {

// What a block needs, from the runtime: tags from the value pool, the running state and the
// archive numbers in the configuration's AppState lists, tag announcements through the usage
// registry, system messages, and the task queue of the GUI thread. The worker's writes of
// AppState go to the GUI thread.
class RuntimeGraphHost final : public GraphBlockHost
{
public:
    // Null queue: the process's task queue.
    RuntimeGraphHost(Runtime& runtime, Tag::ValueManager& values,
                     Tiller::Utility::TaskQueueAbs* queue = nullptr);

    void SetManager(GraphBlockManager* manager) { m_Manager = manager; }
    // The special function that confirms an archive action (block id, action); until it is set
    // the action runs unconfirmed.
    using ConfirmFunction = std::function<void(std::uint16_t blockId, std::uint16_t action)>;
    void SetConfirmFunction(ConfirmFunction confirm) { m_Confirm = std::move(confirm); }

    Tag::Value* FindTag(std::uint32_t id) override;
    bool GetGraphRunning(std::uint16_t index) override;
    void SetGraphsRunning(std::uint16_t index, bool running) override;
    void AddUsage(Tag::Value& tag) override;
    void RemoveUsage(Tag::Value& tag) override;
    void CommitUsage() override;
    void PostError(const std::string& text) override;
    void PostInvalidPath(const std::string& text) override;
    void PostToGui(std::function<void()> job) override;
    std::string GetText(std::uint32_t id) override;
    void SetGraphsArchiveNo(std::uint16_t index, std::uint16_t number) override;
    std::uint16_t GetGraphArchiveNo(std::uint16_t index) override;
    void SetGraphExported(std::uint16_t index, std::uint32_t seconds) override;
    std::uint32_t GetGraphExported(std::uint16_t index) override;
    bool GetCreateGraphBufferOnDemand(std::uint16_t index) override;
    Tiller::Utility::TaskQueueAbs* GetTaskQueue() override { return m_Queue; }
    void ExecuteConfirmGraphAction(std::uint16_t blockId, std::uint16_t action) override;
    std::optional<std::string> ConfinePath(const std::string& name,
                                           const std::string& root) override;
    void PostFileReadError(const std::string& name) override;
    void PostGraphBlockRunning() override;
    void ReportFatalError(const std::string& text) override;
    bool IsOnBootMedium(const std::string& directory) override;

private:
    Runtime& m_Runtime;
    Tag::ValueManager& m_Values;
    Tiller::Utility::TaskQueueAbs* m_Queue;
    GraphBlockManager* m_Manager = nullptr;
    ConfirmFunction m_Confirm;
};

// The project load's step: the manager (remote in the web-server process) is made over the
// runtime's host, filled from the graph block section and handed to the runtime. False when a
// definition cannot be read or a block cannot be made (its reason is posted).
bool CreateGraphBlocks(Runtime& runtime, Project::SectionStream& stream,
                       const Project::SectionRef& section, Tag::ValueManager& values, bool remote,
                       Tiller::Utility::TaskQueueAbs* queue = nullptr);
// After the whole project is read: each block's archive directory and continuous-saving file.
void PrepareGraphBlockFiles(Runtime& runtime);
// Stops the workers and releases the blocks, before the tags they observe go away.
void DestroyGraphBlocks(Runtime& runtime);

// The archive directory of a block from its directory text: under the runtime data directory
// (data-relative), or the project's "data/" for an empty text, or under the project directory,
// or a drive or share path under its mapped root. None (message 22 posted) for a text that would
// leave its root.
std::optional<std::string> ResolveArchiveDirectory(Runtime& runtime, const std::string& text,
                                                   bool dataRelative);

} // namespace Graphs
