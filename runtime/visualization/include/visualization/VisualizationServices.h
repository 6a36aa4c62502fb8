// What the root visualization uses of the rest of the runtime for a screen change: the screen
// cache, the screen-scoped registries, scripts, system values, project settings and the input
// lock. The runtime program supplies the real one; tests a fake.
#pragma once

#include <runner/InputLock.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Screens {
class ScreenAbs;
}

namespace Tag {
class Value;
}

class VisualizationServicesAbs
{
public:
    virtual ~VisualizationServicesAbs() = default;

    // The cached or loaded screen; null when it cannot be had (its loader reports why).
    virtual Screens::ScreenAbs* GetScreen(int32_t screenId) = 0;
    // The cached or loaded keyboard of the id for a data type; null when it cannot be had.
    virtual Screens::ScreenAbs* GetKeyboard(uint16_t, uint8_t) { return nullptr; }
    virtual void FlushPendingHandlers() = 0;
    virtual void PlanPrefetch(Screens::ScreenAbs* next, Screens::ScreenAbs* previous) = 0;
    // A change builds the new screen into fresh graph-button and sub-screen registries; they
    // replace the old ones when it succeeds and are dropped (the old ones restored) when not.
    virtual void BeginScreenRegistries() = 0;
    virtual void EndScreenRegistries(bool keepNew) = 0;
    virtual void CommitTagUsage() = 0;

    virtual bool ScriptExists(uint16_t script) = 0;
    virtual void ExecuteScript(uint16_t script) = 0;
    // Runs the call on the GUI thread after the kit's current command pass (and one more pass).
    virtual void PostDeferred(std::function<void()> call) = 0;

    virtual void SetSystemNumber(uint32_t id, int64_t value) = 0;
    // System value 137, the frame time; null when the runtime has none.
    virtual Tag::Value* GetFrameTimeValue() { return nullptr; }
    virtual void SetSystemText(uint32_t id, const std::string& text) = 0;
    virtual std::string GetMgfFilePath(int32_t screenId) = 0;
    virtual void PostError(const std::string& text) = 0;

    virtual uint32_t GetDisplayWidth() = 0;
    virtual uint32_t GetDisplayHeight() = 0;
    virtual uint32_t GetTransitionDuration() = 0;
    virtual bool GetOpenScriptAfterChange() = 0;
    virtual uint32_t GetTargetPlatform() = 0;

    virtual InputLockToken BlockInput() = 0;
    virtual void RestartTimeouts() = 0;
    // Sets one of the runtime's inactivity time-outs; 0 ms switches it off.
    virtual void SetTimeout(uint32_t, int) {}
    // The touch manager learns that the operator is back after a time-out changed the screen.
    virtual void NotifyTouchTimeout(uint8_t) {}
    virtual void NotifyScreenListener(int32_t screenId) = 0;
    virtual uint32_t GetTickCount() = 0;
};
