#include <startup/ProgramRunnerServices.h>

#include <runner/RootVisualizationAbs.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <kit/GUI.h>

std::unique_ptr<RootVisualizationAbs> ProgramRunnerServices::CreateRootVisualization(CGUI& root)
{
    return CreateRuntimeRootVisualization(root, m_Runtime);
}
