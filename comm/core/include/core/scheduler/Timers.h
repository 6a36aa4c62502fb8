// Countdowns of the scheduler on the process's 32-bit millisecond tick (differences unsigned,
// so they hold across the wrap).
#pragma once

#include <platform/Clock.h>

#include <cstdint>

namespace kc::Core {

// A period that is due when not running, or once the period has passed since Start.
class Timeout
{
public:
    explicit Timeout(uint32_t periodMs = 0) : m_Period(periodMs) {}

    void Start()
    {
        m_Start = Platform::Clock().TickMs();
        m_Running = true;
    }
    // True when not running; finding the period passed stops it and answers true.
    bool IsExpired()
    {
        if (!m_Running) {
            return true;
        }
        if (Platform::Clock().TickMs() - m_Start < m_Period) {
            return false;
        }
        m_Running = false;
        return true;
    }
    // Milliseconds until due; 0 when due.
    uint32_t Remaining() const
    {
        if (!m_Running) {
            return 0;
        }
        const uint32_t elapsed = Platform::Clock().TickMs() - m_Start;
        return elapsed < m_Period ? m_Period - elapsed : 0;
    }
    uint32_t Period() const { return m_Period; }

private:
    uint32_t m_Start = 0;
    uint32_t m_Period;
    bool m_Running = false;
};

// The shortest time from one cyclic turn's start to the next; a negative period is off.
class MinCycleTimer
{
public:
    // Stores the period; 0 or more also starts the countdown now.
    void Set(int32_t periodMs)
    {
        m_Period = periodMs;
        m_Running = false;
        Restart();
    }
    void Restart()
    {
        if (m_Period >= 0) {
            m_Start = Platform::Clock().TickMs();
            m_Running = true;
        }
    }
    // What is left of the period; 0 when off, not running or passed (which stops it).
    uint32_t Remaining()
    {
        if (m_Period < 0 || !m_Running) {
            return 0;
        }
        const uint32_t elapsed = Platform::Clock().TickMs() - m_Start;
        if (elapsed < static_cast<uint32_t>(m_Period)) {
            return static_cast<uint32_t>(m_Period) - elapsed;
        }
        m_Running = false;
        return 0;
    }
    int32_t Period() const { return m_Period; }

private:
    int32_t m_Period = -1;
    uint32_t m_Start = 0;
    bool m_Running = false;
};

// The pause after a cyclic turn; negative values count as 0.
class BreakTimeHolder
{
public:
    void Set(int32_t ms) { m_BreakTime = ms; }
    uint32_t Get() const { return m_BreakTime < 0 ? 0 : static_cast<uint32_t>(m_BreakTime); }

private:
    int32_t m_BreakTime = -1;
};

} // namespace kc::Core
