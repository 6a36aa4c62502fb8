#include <core/scheduler/PlcValueThread.h>

namespace kc::Scheduler {

namespace {
thread_local bool t_PlcValueThread = false;
} // namespace

bool IsPlcValueThread()
{
    return t_PlcValueThread;
}

void MarkPlcValueThread()
{
    t_PlcValueThread = true;
}

PlcValueScope::PlcValueScope() : m_Previous(t_PlcValueThread)
{
    t_PlcValueThread = true;
}

PlcValueScope::~PlcValueScope()
{
    t_PlcValueThread = m_Previous;
}

} // namespace kc::Scheduler
