#include <startup/ProgramRunnerServices.h>

#include <runner/RootVisualizationAbs.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <eventlog/HalyardLogServer.h>

#include <kit/GUI.h>

std::unique_ptr<RootVisualizationAbs> ProgramRunnerServices::CreateRootVisualization(CGUI& root)
{
    return CreateRuntimeRootVisualization(root, m_Runtime);
}

// The log server is made with the project load; without one (a run mode that has none) the event
// log stays off.
void ProgramRunnerServices::InitLogServer()
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->Init();
    }
}

void ProgramRunnerServices::FlushLogServer(bool force)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->Flush(force);
    }
}

void ProgramRunnerServices::LogShutDown(bool runtimeClosed)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->LogShutDown(runtimeClosed);
    }
}
