// A graph block's runtime for tests: tags by id, the running-state list, the usage calls and
// the posted messages, with GUI jobs kept until the test runs them.
#pragma once

#include <graphs/GraphBlock.h>
#include <services/PathMapper.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Halyard::Test {

// Tasks kept until the test runs them: the GUI thread's turn.
class ManualTaskQueue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Run() override
    {
        // Checks the list afresh each time, so tasks posted by a running task are run in the same
        // call.
        while (!tasks.empty()) {
            // Moved out and erased before it runs, because the task may call Post, which can
            // reallocate the vector.
            auto task = std::move(tasks.front());
            tasks.erase(tasks.begin());
            task();
        }
    }
    void Post(Task task) override { tasks.push_back(std::move(task)); }

    std::vector<Task> tasks;
};

// Answers a graph block from plain maps and counters that the test fills and reads directly.
// Nothing posted runs by itself: GUI jobs wait for RunGuiJobs, and tasks for the Run of the queue
// member.
class FakeGraphHost : public Graphs::GraphBlockHost
{
public:
    template <typename T> Tag::Value& AddTag(std::uint32_t id, T initial)
    {
        // Adding an id again replaces its entry, so a reference from the first call should no
        // longer be used.
        tags[id] = Tag::Value::Create<T>(initial);
        return *tags[id];
    }

    Tag::Value* FindTag(std::uint32_t id) override
    {
        auto found = tags.find(id);
        // An unknown id gives null and, unlike an access with [], adds no entry.
        return found == tags.end() ? nullptr : &*found->second;
    }
    // An index not yet set reads as false, since [] adds a default entry. The archive number and
    // the export time start at 0 in the same way.
    bool GetGraphRunning(std::uint16_t index) override { return running[index]; }
    void SetGraphsRunning(std::uint16_t index, bool on) override
    {
        running[index] = on;
        // Counts each call, even one that leaves the state as it was.
        ++runningWrites;
    }
    // One balance for all tags: it is back at 0 when every AddUsage has had its RemoveUsage.
    void AddUsage(Tag::Value&) override { ++usage; }
    void RemoveUsage(Tag::Value&) override { --usage; }
    void CommitUsage() override { ++commits; }
    void PostError(const std::string& text) override { errors.push_back(text); }
    // All kinds of report share one list in the order they came, told apart by prefix: an invalid
    // path "x" is kept as "path: x".
    void PostInvalidPath(const std::string& text) override { errors.push_back("path: " + text); }
    void PostToGui(std::function<void()> job) override { guiJobs.push_back(std::move(job)); }
    void NotifyGraphs(std::uint16_t) override { ++notifications; }
    std::string GetText(std::uint32_t id) override
    {
        auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetGraphsArchiveNo(std::uint16_t index, std::uint16_t number) override
    {
        archiveNumbers[index] = number;
    }
    std::uint16_t GetGraphArchiveNo(std::uint16_t index) override { return archiveNumbers[index]; }
    void SetGraphExported(std::uint16_t index, std::uint32_t seconds) override
    {
        exported[index] = seconds;
    }
    std::uint32_t GetGraphExported(std::uint16_t index) override { return exported[index]; }
    bool GetCreateGraphBufferOnDemand(std::uint16_t index) override { return onDemand[index]; }
    // The host keeps ownership, so the pointer is good only as long as the host lives.
    Tiller::Utility::TaskQueueAbs* GetTaskQueue() override { return &queue; }
    void ExecuteConfirmGraphAction(std::uint16_t blockId, std::uint16_t action) override
    {
        confirmations.push_back({blockId, action});
    }
    std::optional<std::string> ConfinePath(const std::string& name,
                                           const std::string& root) override
    {
        // Goes to the process-wide PathMapper and not to a table here, so the result depends on
        // how that is set up.
        return Tiller::Utility::PathMapper::Instance()->ConfinedPath(name, root);
    }
    void PostFileReadError(const std::string& name) override { errors.push_back("read: " + name); }
    void PostGraphBlockRunning() override { errors.push_back("running"); }
    void ReportFatalError(const std::string& text) override { errors.push_back("fatal: " + text); }

    void RunGuiJobs()
    {
        // Takes the whole batch first, so a job posted by a running job waits for the next call;
        // ManualTaskQueue would run it in the same one.
        auto jobs = std::move(guiJobs);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        guiJobs.clear();
        for (auto& job : jobs) {
            job();
        }
    }

    std::map<std::uint32_t, Tag::Value::OwnedPtr> tags;
    std::map<std::uint16_t, bool> running;
    std::map<std::uint32_t, std::string> texts;
    std::map<std::uint16_t, std::uint16_t> archiveNumbers;
    std::map<std::uint16_t, std::uint32_t> exported;
    std::map<std::uint16_t, bool> onDemand;
    ManualTaskQueue queue;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> confirmations;
    int runningWrites = 0;
    int usage = 0;
    int commits = 0;
    int notifications = 0;
    std::vector<std::string> errors;
    std::vector<std::function<void()>> guiJobs;
};

} // namespace Halyard::Test
