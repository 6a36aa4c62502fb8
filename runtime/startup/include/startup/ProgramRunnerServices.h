// The runner services of the runtime program: the runtime's own services with the program's root
// visualization and its event log.
#pragma once

#include <runner/RuntimeRunnerServices.h>

class ProgramRunnerServices final : public RuntimeRunnerServices
{
public:
    explicit ProgramRunnerServices(Runtime& runtime)
        : RuntimeRunnerServices(runtime), m_Runtime(runtime)
    {}

    std::unique_ptr<RootVisualizationAbs> CreateRootVisualization(CGUI& root) override;
    void InitLogServer() override;
    void FlushLogServer(bool force) override;
    void LogShutDown(bool runtimeClosed) override;

private:
    Runtime& m_Runtime;
};
