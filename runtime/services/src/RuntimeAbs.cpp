#include "services/RuntimeAbs.h"

#include <atomic>

namespace {

std::atomic<const RuntimeAbs*> g_RunnerRuntime{nullptr};

} // namespace

const RuntimeAbs* GetRunnerRuntime()
{
    return g_RunnerRuntime.load();
}

void SetRunnerRuntime(const RuntimeAbs* runtime)
{
    g_RunnerRuntime.store(runtime);
}
