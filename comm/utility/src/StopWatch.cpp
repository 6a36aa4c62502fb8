#include "util/StopWatch.h"

#include <platform/Clock.h>

namespace Tiller::Utility {

// The counter ticks in nanoseconds.
StopWatch::StopWatch() : m_Start(0), m_Stop(0), m_Accumulated(0), m_Frequency(1'000'000'000) {}

void StopWatch::Start()
{
    m_Start = Platform::Clock().MonotonicNs();
}

void StopWatch::Stop()
{
    m_Stop = Platform::Clock().MonotonicNs();
    m_Accumulated += m_Stop - m_Start;
}

double StopWatch::ElapsedMs() const
{
    if (m_Frequency == 0) {
        return -1.0;
    }
    const int64_t now = Platform::Clock().MonotonicNs();
    return static_cast<double>(now - m_Start) / static_cast<double>(m_Frequency) * 1000.0;
}

double StopWatch::AccumulatedMs() const
{
    if (m_Frequency == 0) {
        return -1.0;
    }
    return static_cast<double>(m_Accumulated) / static_cast<double>(m_Frequency) * 1000.0;
}

double StopWatch::LastMs() const
{
    if (m_Frequency == 0) {
        return -1.0;
    }
    return static_cast<double>(m_Stop - m_Start) / static_cast<double>(m_Frequency) * 1000.0;
}

} // namespace Tiller::Utility
