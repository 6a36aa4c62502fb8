// Fake process clock for tests: time moves only when the test says so (or a sleep advances it).
#pragma once

#include <platform/Clock.h>

#include <atomic>
#include <cstdint>

namespace Halyard::Test {

class ManualClock final : public Platform::ClockAbs
{
public:
    uint32_t TickMs() override { return static_cast<uint32_t>(m_Ns.load() / 1'000'000); }
    int64_t MonotonicNs() override { return m_Ns.load(); }
    int64_t RealtimeNs() override { return m_RealtimeOffsetNs + m_Ns.load(); }
    void SleepMs(uint32_t ms) override { AdvanceMs(ms); }

    void AdvanceMs(int64_t ms) { m_Ns += ms * 1'000'000; }
    void SetTickMs(uint32_t tick) { m_Ns = static_cast<int64_t>(tick) * 1'000'000; }
    void SetRealtimeNs(int64_t ns) { m_RealtimeOffsetNs = ns - m_Ns.load(); }

private:
    std::atomic<int64_t> m_Ns{0};
    int64_t m_RealtimeOffsetNs = 0;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock
{
public:
    explicit ScopedClock(Platform::ClockAbs& clock) { Platform::SetClock(&clock); }
    ~ScopedClock() { Platform::SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace Halyard::Test
