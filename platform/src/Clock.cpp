/*
 * Hands out the installed clock, or the kernel-backed one while the installed pointer is null;
 * that pointer is not owned here, so its clock must outlive its use.
 */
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
        // The cut to 32 bits wraps the tick to 0 after 4294967295 ms, about 49.7 days.
        return static_cast<uint32_t>(static_cast<uint64_t>(ReadNs(CLOCK_MONOTONIC)) / 1'000'000);
    }
    int64_t MonotonicNs() override { return ReadNs(CLOCK_MONOTONIC); }
    int64_t RealtimeNs() override { return ReadNs(CLOCK_REALTIME); }
    void SleepMs(uint32_t ms) override
    {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
        // A signal ends nanosleep early with the remainder in ts, so the loop sleeps only what is
        // left.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

SystemClockImpl g_SystemClock;
std::atomic<ClockAbs*> g_InstalledClock{nullptr};

} // namespace

ClockAbs& Clock()
{
    ClockAbs* installed = g_InstalledClock.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_SystemClock;
}

void SetClock(ClockAbs* clock)
{
    g_InstalledClock.store(clock, std::memory_order_release);
}

ClockAbs& SystemClock()
{
    return g_SystemClock;
}

} // namespace Platform
