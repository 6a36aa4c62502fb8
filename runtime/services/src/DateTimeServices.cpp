#include "services/DateTimeServices.h"

#include <atomic>

namespace Tiller::Utility {
namespace {

std::atomic<SystemValuesAbs*> g_SystemValues{nullptr};
std::atomic<ClockChangeLogAbs*> g_ClockChangeLog{nullptr};

} // namespace

void SetSystemValues(SystemValuesAbs* values)
{
    g_SystemValues.store(values);
}

SystemValuesAbs* SystemValues()
{
    return g_SystemValues.load();
}

void SetClockChangeLog(ClockChangeLogAbs* log)
{
    g_ClockChangeLog.store(log);
}

ClockChangeLogAbs* ClockChangeLog()
{
    return g_ClockChangeLog.load();
}

} // namespace Tiller::Utility
