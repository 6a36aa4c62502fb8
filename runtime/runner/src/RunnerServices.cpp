/*
 * Default services for a runner that supplies none of its own: no visualization, no timeout
 * thread, and a registry that logs a warning and returns false for every special function. Callers
 * have to test the two null results.
 */
#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerServices.h>
#include <runner/SpecialFunctionRegistry.h>

#include <services/LogSetup.h>
#include <services/TimeoutThread.h>

bool EmptySpecialFunctionRegistry::Execute(uint32_t id, const std::string&, const std::string&,
                                           uint32_t caller, uint16_t)
{
    HALYARD_LOG(kc::Logger::Log::Warning, "RunnerGUIImpl")
        << "special function " << id << " (caller " << caller << ") is not registered" << std::endl;
    return false;
}

std::shared_ptr<SpecialFunctionRegistryAbs>
RunnerServicesAbs::CreateSpecialFunctions(RootVisualizationAbs*)
{
    // Not null, because the runner's constructor takes a null registry for lack of memory and
    // posts a message with the shut-down action.
    return std::make_shared<EmptySpecialFunctionRegistry>();
}

std::unique_ptr<RootVisualizationAbs> RunnerServicesAbs::CreateRootVisualization(CGUI&)
{
    return nullptr;
}

std::unique_ptr<Tiller::Utility::TimeoutThread>
RunnerServicesAbs::CreateTimeoutThread(RootVisualizationAbs*)
{
    return nullptr;
}
