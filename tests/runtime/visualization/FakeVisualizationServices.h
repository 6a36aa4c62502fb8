// Services of a root visualization that write down what a screen change asks of them, in order.
// Screens are made on first request as standard screens of the display size.
#pragma once

#include "support/FakeRuntimeWindow.h"

#include <visualization/VisualizationServices.h>

#include <screens/StandardScreen.h>

#include <kit/GUICompositeObject.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Steps whose order matters go into log as short texts. Errors, time-outs, touch notices and
// listener calls are kept in containers of their own and leave no trace in log, so their order
// relative to the steps cannot be read from it.
class FakeVisualizationServices final : public VisualizationServicesAbs
{
public:
    // The keyboards by id, whatever the data type; not owned.
    std::map<uint16_t, Screens::ScreenAbs*> keyboards;

    Screens::ScreenAbs* GetScreen(int32_t id) override
    {
        log.push_back("get " + std::to_string(id));
        // A source replaces everything below: the missing list, the kept screens and the script
        // tables are then not consulted. The request has been logged already.
        if (source) {
            return source(id);
        }
        // Without a parent no screen can be made, so a test has to set parent before the first
        // change.
        if (missing.count(id) != 0 || parent == nullptr) {
            return nullptr;
        }
        // A reference to the map slot: the screen made below is stored and returned again for the
        // same id. Script numbers are applied only at that moment, so openScripts and closeScripts
        // must be filled before the first request.
        auto& screen = screens[id];
        if (screen == nullptr) {
            screen = new Screens::StandardScreen(parent, nullptr, CGUIRect(0, 0, 800, 480),
                                                 static_cast<uint16_t>(id), 0, nullptr);
            if (auto found = openScripts.find(id); found != openScripts.end()) {
                screen->SetOpenScript(found->second);
            }
            if (auto found = closeScripts.find(id); found != closeScripts.end()) {
                screen->SetCloseScript(found->second);
            }
        }
        return screen;
    }
    Screens::ScreenAbs* GetKeyboard(uint16_t id, uint8_t dataType) override
    {
        // The data type only shows in the log and does not affect which keyboard is found.
        log.push_back("keyboard " + std::to_string(id) + " " + std::to_string(dataType));
        const auto found = keyboards.find(id);
        return found != keyboards.end() ? found->second : nullptr;
    }
    void FlushPendingHandlers() override { log.push_back("flush"); }
    void PlanPrefetch(Screens::ScreenAbs*, Screens::ScreenAbs*) override {}
    void BeginScreenRegistries() override { log.push_back("registries"); }
    void EndScreenRegistries(bool keep) override { log.push_back(keep ? "keep" : "restore"); }
    void CommitTagUsage() override { log.push_back("commit"); }
    bool ScriptExists(uint16_t) override { return true; }
    void ExecuteScript(uint16_t script) override
    {
        log.push_back("script " + std::to_string(script));
    }
    // Only queued; nothing runs until the test calls RunDeferred, which lets it inspect the state
    // in between.
    void PostDeferred(std::function<void()> call) override { deferred.push_back(std::move(call)); }
    void SetSystemNumber(uint32_t id, int64_t value) override
    {
        numbers[id] = value;
        log.push_back("value " + std::to_string(id));
    }
    void SetSystemText(uint32_t id, const std::string& text) override
    {
        texts[id] = text;
        // Only text 4 leaves a mark in log; other texts can be found in texts alone, whereas each
        // number set is logged.
        if (id == 4) {
            log.push_back("published");
        }
    }
    std::string GetMgfFilePath(int32_t id) override
    {
        auto found = paths.find(id);
        // Without an entry in paths the name is built from the id, so 7 gives
        // "appl/mgf/Screen_7.mgf".
        return found != paths.end() ? found->second
                                    : "appl/mgf/Screen_" + std::to_string(id) + ".mgf";
    }
    void PostError(const std::string& text) override { errors.push_back(text); }
    Tag::Value* GetFrameTimeValue() override { return frameTime; }
    uint32_t GetDisplayWidth() override { return 800; }
    uint32_t GetDisplayHeight() override { return 480; }
    uint32_t GetTransitionDuration() override { return 0; }
    bool GetOpenScriptAfterChange() override { return deferOpenScripts; }
    uint32_t GetTargetPlatform() override { return targetPlatform; }
    InputLockToken BlockInput() override
    {
        log.push_back("block");
        // The token shares ownership of the lock state and carries the result of Block, so it can
        // refer to this one block later.
        return InputLockToken(lock, lock->Block(false));
    }
    void RestartTimeouts() override
    {
        // Logged before the callback, so anything the callback logs follows "restart".
        log.push_back("restart");
        if (onRestart) {
            onRestart();
        }
    }
    void SetTimeout(uint32_t ms, int slot) override
    {
        // Stored as slot first and then milliseconds, the reverse of the parameter order, and
        // before the call is passed on.
        timeouts.emplace_back(slot, ms);
        if (onSetTimeout) {
            onSetTimeout(ms, slot);
        }
    }
    void NotifyTouchTimeout(uint8_t value) override { touchNotices.push_back(value); }
    void NotifyScreenListener(int32_t id) override { listened.push_back(id); }
    uint32_t GetTickCount() override { return tick; }

    void RunDeferred()
    {
        // The queue is emptied before the calls run. A call that posts another one adds it to the
        // new queue, where it waits for the next RunDeferred and does not disturb this loop.
        auto calls = std::exchange(deferred, {});
        for (auto& call : calls) {
            call();
        }
    }

    CGUICompositeObject* parent = nullptr;
    Tag::Value* frameTime = nullptr;
    // Where the screens come from instead (a resource manager, for example).
    std::function<Screens::ScreenAbs*(int32_t)> source;
    // The screens belong to their parent, so these pointers are valid only as long as the parent
    // keeps its children.
    std::map<int32_t, Screens::StandardScreen*> screens;
    std::set<int32_t> missing;
    std::map<int32_t, uint16_t> openScripts;
    std::map<int32_t, uint16_t> closeScripts;
    std::map<int32_t, std::string> paths;
    std::map<uint32_t, int64_t> numbers;
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> errors;
    std::vector<std::string> log;
    std::vector<int32_t> listened;
    std::vector<std::function<void()>> deferred;
    // The time-outs set, as (slot, milliseconds), and what the touch manager heard.
    std::vector<std::pair<int, uint32_t>> timeouts;
    std::vector<uint8_t> touchNotices;
    // Where the time-out calls go on to (a time-out thread, for example).
    std::function<void(uint32_t, int)> onSetTimeout;
    std::function<void()> onRestart;
    FakeRuntimeWindow window;
    // Initialised from window, which must therefore stay declared before it.
    std::shared_ptr<InputLockState> lock = std::make_shared<InputLockState>(window);
    bool deferOpenScripts = false;
    uint32_t targetPlatform = 0;
    uint32_t tick = 0;
};

} // namespace Halyard::Test
