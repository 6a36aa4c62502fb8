// The handshake actions' neighbours for tests: screen changes, reads and recipe loads keep their
// completions until the test finishes them; functions go to a fake executor; jobs for the GUI
// thread go to the test's queue; failures are recorded.
#pragma once

#include <support/FakeFunctionExecutor.h>

#include <plc/ControlHandshakes.h>

#include <services/TaskQueue.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

// Lets a test decide when each neighbour of a handshake finishes. A request is appended to a list
// together with its completion, and the handshake moves on when the test calls that stored
// completion; functions take theirs to the fake executor instead. Posted jobs go straight to the
// queue given at construction, which is held by reference and must outlive this object. Only the
// failure list is guarded by the mutex.
class FakeHandshakeServices final : public Tag::CS::detail::HandshakeServicesAbs
{
public:
    struct RecipeLoad
    {
        std::uint16_t recipe = 0;
        std::uint16_t entry = 0;
        Completion completion;
    };

    explicit FakeHandshakeServices(Tiller::Utility::TaskQueueAbs& queue) : m_Queue(queue) {}

    void Post(std::function<void()> job) override { m_Queue.Post(std::move(job)); }
    void ChangeScreen(std::uint16_t screen, Completion completion) override
    {
        screens.push_back(screen);
        screenCompletions.push_back(std::move(completion));
    }
    void RefreshAlarmStatus() override { ++alarmRefreshes; }
    void StartErrorRefresh(const kc::CommunicationProxy&, Finished finished) override
    {
        Keep("error refresh", std::move(finished));
    }
    void StartDataSync(Finished finished) override { Keep("data sync", std::move(finished)); }
    void StartReadAllStrings(const kc::CommunicationProxy&, Finished finished) override
    {
        Keep("strings", std::move(finished));
    }
    bool HasRecipe(std::uint16_t recipe) override { return definedRecipes.count(recipe) != 0; }
    bool LoadRecipeEntry(std::uint16_t recipe, std::uint16_t entry, Completion completion) override
    {
        // Recorded before the outcome is chosen, so refused loads are listed too. The completion
        // is copied rather than moved because it may still be called below.
        loads.push_back({recipe, entry, completion});
        // A refused load returns false without running the completion.
        if (!loadSucceeds) {
            return false;
        }
        // Runs the completion inside the call, so the caller sees it before it gets the true
        // result; otherwise the test runs it from loads.
        if (completeLoadAtOnce) {
            completion();
        }
        return true;
    }
    bool ExecuteFunction(std::uint16_t number, const SF::Param& first, const SF::Param& second,
                         std::uint16_t value, Completion completion) override
    {
        functions.Execute(number, first, second, value, SF::Bits(SF::Caller::Plc),
                          std::move(completion));
        return true;
    }
    void ReportFailure(const std::string& text) override
    {
        std::lock_guard lock(m_Lock);
        failures.push_back(text);
    }

    // Returns a copy made under the lock, so the test can go through it while another thread
    // reports more.
    std::vector<std::string> Failures() const
    {
        std::lock_guard lock(m_Lock);
        return failures;
    }

    std::vector<std::uint16_t> screens;
    std::vector<Completion> screenCompletions;
    int alarmRefreshes = 0;
    // What was started, in order, and the reports it waits for.
    std::vector<std::string> started;
    // Keep appends to both lists, so finishes[i] belongs to started[i] as long as the test removes
    // nothing from just one of them.
    std::vector<Finished> finishes;
    // Presence of the key is what HasRecipe looks at, not the bool stored with it.
    std::map<std::uint16_t, bool> definedRecipes;
    bool loadSucceeds = true;
    bool completeLoadAtOnce = false;
    std::vector<RecipeLoad> loads;
    FakeFunctionExecutor functions;
    std::vector<std::string> failures;

private:
    void Keep(const char* what, Finished finished)
    {
        started.emplace_back(what);
        finishes.push_back(std::move(finished));
    }

    Tiller::Utility::TaskQueueAbs& m_Queue;
    mutable std::mutex m_Lock;
};

} // namespace Halyard::Test
