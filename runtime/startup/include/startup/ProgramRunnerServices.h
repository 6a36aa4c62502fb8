// The runner services of the runtime program: the runtime's own services with the program's root
// visualization, its event log and the run mode's special functions.
#pragma once

#include <runner/RuntimeRunnerServices.h>

namespace Startup {
class RuntimeScriptHost;
}

class ProgramRunnerServices final : public RuntimeRunnerServices
{
public:
    // Installs the project's XML reader for the system-message texts of the language files, which
    // the runner GUI loads with every language it sets. The scripts' host (null for a project
    // without scripts) gets the special functions with the runner GUI.
    explicit ProgramRunnerServices(Runtime& runtime, Startup::RuntimeScriptHost* scripts = nullptr);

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
    Runtime& m_Runtime;
    Startup::RuntimeScriptHost* m_Scripts;
};
