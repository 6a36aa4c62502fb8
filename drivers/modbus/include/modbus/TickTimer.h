// Time-outs on the wrapping millisecond tick: one-shot timer, cycle time-out, ms setting.
#pragma once

#include <cstdint>

namespace kc::Driver::Modbus {

// Differences of ticks are taken modulo 2^32, so the timer stays right across the tick's wrap.
class TickTimer
{
public:
    void Start(int32_t durationMs);
    // From now, with the same duration.
    void Restart();
    // False while armed and the duration has not passed; otherwise true, and an armed timer is
    // disarmed by the call.
    bool Expired();
    bool IsArmed() const { return m_Armed; }
    int32_t Duration() const { return m_Duration; }
    // Milliseconds since Start.
    uint32_t Elapsed() const;

private:
    uint32_t m_Start = 0;
    int32_t m_Duration = 0;
    bool m_Armed = false;
};

// A negative time-out means none: the timer is never armed and nothing remains.
class CycleTimeout
{
public:
    explicit CycleTimeout(int32_t timeoutMs);
    // A negative value leaves the timer as it was.
    void Set(int32_t timeoutMs);
    void Restart();
    // 0 without a time-out or once the time is up (which disarms the timer).
    int32_t Remaining();
    bool IsArmed() const { return m_Timer.IsArmed(); }

private:
    int32_t m_Timeout;
    TickTimer m_Timer;
};

class MillisecondSetting
{
public:
    void Set(int32_t valueMs) { m_Value = valueMs; }
    // A negative value reads as 0.
    int32_t Get() const { return m_Value < 0 ? 0 : m_Value; }

private:
    int32_t m_Value = 0;
};

} // namespace kc::Driver::Modbus
