// The root visualization's services over the runtime object, the resource manager and the runner
// GUI of a running program.
#pragma once

#include <visualization/VisualizationServices.h>

#include <cstdint>
#include <memory>

class CGUICompositeObject;
class Runtime;
class RootVisualizationAbs;
class RuntimeRecipeControlServices;

namespace Items {
class MediaFactoryAbs;
}

class RuntimeVisualizationServices final : public VisualizationServicesAbs
{
public:
    // The runtime must outlive this object.
    explicit RuntimeVisualizationServices(Runtime& runtime) : m_Runtime(runtime) {}

    Screens::ScreenAbs* GetScreen(int32_t screenId) override;
    Screens::ScreenAbs* GetKeyboard(uint16_t id, uint8_t dataType) override;
    void FlushPendingHandlers() override;
    void PlanPrefetch(Screens::ScreenAbs* next, Screens::ScreenAbs* previous) override;
    // The graph-button and sub-screen registries are not part of the runtime yet.
    // The screen registries of the trend graphs and their command buttons start empty.
    void BeginScreenRegistries() override;
    void EndScreenRegistries(bool) override {}
    void CommitTagUsage() override;
    // The runtime's script service; no script exists without one.
    bool ScriptExists(uint16_t script) override;
    void ExecuteScript(uint16_t script) override;
    void PostDeferred(std::function<void()> call) override;
    void SetSystemNumber(uint32_t id, int64_t value) override;
    Tag::Value* GetFrameTimeValue() override;
    void SetSystemText(uint32_t id, const std::string& text) override;
    std::string GetMgfFilePath(int32_t screenId) override;
    void PostError(const std::string& text) override;
    uint32_t GetDisplayWidth() override;
    uint32_t GetDisplayHeight() override;
    uint32_t GetTransitionDuration() override;
    bool GetOpenScriptAfterChange() override { return false; }
    uint32_t GetTargetPlatform() override;
    InputLockToken BlockInput() override;
    void RestartTimeouts() override;
    void SetTimeout(uint32_t milliseconds, int slot) override;
    void NotifyScreenListener(int32_t screenId) override;
    uint32_t GetTickCount() override;

private:
    Runtime& m_Runtime;
};

// The project's start screen: the lowest screen id of the screen-file table (ids above 65000 are
// keyboards); 0xFFFF when the project has no screen.
uint16_t StartScreenOf(Runtime& runtime);

// The part of a program's root visualization that the special functions complete once they exist.
class RecipeControlSourceAbs
{
public:
    virtual ~RecipeControlSourceAbs() = default;
    // What the root's recipe controls reach; lives as long as the root visualization object.
    virtual RuntimeRecipeControlServices& GetRecipeControlServices() = 0;
};

// The root visualization of a runtime program under the kit root, with its own services, and the
// resource manager initialised for it over the project's screen files; the project's start
// screen is pending. The overlap check comes from the runtime's configuration. It is also a
// RecipeControlSourceAbs. The media creators (not owned, may be null: the media items stand in)
// build the media items and the help screen's video and page.
std::unique_ptr<RootVisualizationAbs>
CreateRuntimeRootVisualization(CGUICompositeObject& parent, Runtime& runtime,
                               Items::MediaFactoryAbs* media = nullptr);
