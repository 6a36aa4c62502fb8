// The runner services of the runtime program: the runtime's own services with the program's root
// visualization, its event log and the run mode's special functions.
#pragma once

#include <startup/RootFrontScreen.h>

#include <runner/RuntimeRunnerServices.h>

#include <memory>

namespace Startup {
class RuntimeScriptHost;
}

namespace SF {
class SpecialFunctions;
}

class ProgramRunnerServices final : public RuntimeRunnerServices
{
public:
    // Installs the project's XML reader for the system-message texts of the language files, which
    // the runner GUI loads with every language it sets. The scripts' host (null for a project
    // without scripts) gets the special functions with the runner GUI. The capture writes the
    // display for the screenshot functions (empty: they capture nothing).
    explicit ProgramRunnerServices(Runtime& runtime, Startup::RuntimeScriptHost* scripts = nullptr,
                                   RootFrontScreen::Capture capture = {});

    std::unique_ptr<RootVisualizationAbs> CreateRootVisualization(CGUI& root) override;
    void InitLogServer() override;
    void FlushLogServer(bool force) override;
    void LogShutDown(bool runtimeClosed) override;
    // The registry of the run-mode factory's special-function factory (no permission table is
    // read from the project yet: every function runs for every caller), also for the scripts;
    // without a run-mode factory the runner's empty registry.
    std::shared_ptr<SpecialFunctionRegistryAbs>
    CreateSpecialFunctions(RootVisualizationAbs* rootVisualization) override;

private:
    void ConfirmArchiveActions(const std::shared_ptr<SF::SpecialFunctions>& registry);

    Runtime& m_Runtime;
    Startup::RuntimeScriptHost* m_Scripts;
    // What the alarm, graph and screenshot functions find in front.
    RootFrontScreen m_FrontScreen;
};
