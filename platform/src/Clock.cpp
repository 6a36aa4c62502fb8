#include "platform/Clock.h"

#include <atomic>
#include <ctime>

namespace Platform {
namespace {

int64_t ReadNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class SystemClockImpl final : public ClockAbs
{
public:
    uint32_t TickMs() override
    {
        return static_cast<uint32_t>(static_cast<uint64_t>(ReadNs(CLOCK_MONOTONIC)) / 1'000'000);
    }
    int64_t MonotonicNs() override { return ReadNs(CLOCK_MONOTONIC); }
    int64_t RealtimeNs() override { return ReadNs(CLOCK_REALTIME); }
    void SleepMs(uint32_t ms) override
    {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

SystemClockImpl g_SystemClock;

}  // namespace

// Default visibility on purpose: every shared library that links this layer then resolves to one
// installed clock, so a test's fake reaches code inside the libraries too.
__attribute__((visibility("default"))) std::atomic<ClockAbs*> g_HalyardInstalledClock{nullptr};

ClockAbs& Clock()
{
    ClockAbs* installed = g_HalyardInstalledClock.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_SystemClock;
}

void SetClock(ClockAbs* clock)
{
    g_HalyardInstalledClock.store(clock, std::memory_order_release);
}

ClockAbs& SystemClock()
{
    return g_SystemClock;
}

}  // namespace Platform
