// High-resolution stop watch for log time stamps and efficiency measurements.
#pragma once

#include <cstdint>

namespace Tiller::Utility {

class StopWatch
{
public:
    StopWatch();

    void Start();
    // Adds the time since Start to the accumulated time.
    void Stop();
    // Milliseconds since Start; -1 when the counter has no frequency.
    double ElapsedMs() const;
    // Milliseconds summed over all Start/Stop pairs.
    double AccumulatedMs() const;
    // Milliseconds between the last Start and the last Stop; -1 without a frequency.
    double LastMs() const;

private:
    int64_t m_Start;
    int64_t m_Stop;
    int64_t m_Accumulated;
    int64_t m_Frequency;
};

} // namespace Tiller::Utility
