#include "modbus/TickTimer.h"

#include <platform/Clock.h>

namespace kc::Driver::Modbus {

void TickTimer::Start(int32_t durationMs)
{
    m_Duration = durationMs;
    Restart();
}

void TickTimer::Restart()
{
    m_Start = Platform::Clock().TickMs();
    m_Armed = true;
}

uint32_t TickTimer::Elapsed() const
{
    return Platform::Clock().TickMs() - m_Start;
}

bool TickTimer::Expired()
{
    if (m_Armed && static_cast<int64_t>(Elapsed()) < m_Duration) {
        return false;
    }
    m_Armed = false;
    return true;
}

CycleTimeout::CycleTimeout(int32_t timeoutMs) : m_Timeout(-1)
{
    Set(timeoutMs);
}

void CycleTimeout::Set(int32_t timeoutMs)
{
    m_Timeout = timeoutMs;
    if (timeoutMs >= 0) {
        m_Timer.Start(timeoutMs);
    }
}

void CycleTimeout::Restart()
{
    if (m_Timeout >= 0) {
        m_Timer.Restart();
    }
}

int32_t CycleTimeout::Remaining()
{
    if (m_Timeout < 0 || !m_Timer.IsArmed()) {
        return 0;
    }
    const int64_t left = static_cast<int64_t>(m_Timer.Duration()) - m_Timer.Elapsed();
    if (left > 0) {
        return static_cast<int32_t>(left);
    }
    m_Timer.Expired();
    return 0;
}

} // namespace kc::Driver::Modbus
