// Appends to a history whose two quotas are full (65,535 records each over 1,000 alarms, half
// of them persistent) against appends to an empty history, side by side in one run; then the
// load of a full ring of 32,768 entries. Aims: a full history appends at least half as fast as
// an empty one, and no append takes longer than the aim below.
#include "Aims.h"

#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>

#include <support/AlarmTags.h>

#include <app/Hwapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t Alarms = 1000;
constexpr std::uint32_t Capacity = 65535;
constexpr std::uint32_t Measured = 20000;

struct Run
{
    double rate = 0;    // appends per second
    double longest = 0; // microseconds
    int overAim = 0;    // appends longer than the aim
};

// The GUI thread's longest step for one append.
constexpr double AimUs = 2000;

class Bench
{
public:
    explicit Bench(Halyard::Test::AlarmTags& tags) : m_Tags(tags) {}

    // One came and one gone record of the next alarm: finished, so the oldest can make room.
    void AppendPair(Alarm::History& history, Run* run)
    {
        const std::uint32_t id = m_Next++ % Alarms;
        Alarm::Alarm came(m_Tags[id], ++m_Time, 2);
        Alarm::Alarm gone(m_Tags[id], m_Time, 1);
        const auto start = Clock::now();
        history.Add(came);
        gone.MergeFrom(came);
        history.Add(gone);
        const double us =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 2;
        if (run) {
            run->longest = std::max(run->longest, us);
            run->overAim += us > AimUs ? 2 : 0;
        }
    }

    Run Measure(Alarm::History& history)
    {
        Run run;
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < Measured / 2; ++i) {
            AppendPair(history, &run);
        }
        run.rate = Measured / std::chrono::duration<double>(Clock::now() - start).count();
        return run;
    }

private:
    Halyard::Test::AlarmTags& m_Tags;
    std::uint32_t m_Next = 0;
    std::uint32_t m_Time = 1;
};

std::shared_ptr<Alarm::FlashHistory> Ring(Halyard::Test::AlarmTags& tags)
{
    auto ring = std::make_shared<Alarm::FlashHistory>(std::make_shared<HalyardFlash>(), tags.Pool(),
                                                      Halyard::Test::AlarmTags::FirstId);
    ring->SetDefinitionCount(Alarms);
    return ring;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("alarm_history_bench", argc, argv);
    char pattern[] = "/tmp/alarm_history_bench.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || Hwapi::NvmSetEmulationPath(dir) != Hwapi::Success) {
        std::fprintf(stderr, "alarm_history_bench: no emulation directory\n");
        return 1;
    }
    Halyard::Test::AlarmTags tags(Alarms);
    for (std::uint32_t id = 0; id < Alarms; ++id) {
        tags.Define(id, false, id % 2 == 0);
    }
    Bench bench(tags);
    Run full;
    Run empty;
    double loadMs = 0;
    std::size_t loaded = 0;
    {
        Alarm::History history(Ring(tags), Alarms, Capacity);
        while (history.GetCount() < 2 * Capacity) {
            bench.AppendPair(history, nullptr);
        }
        full = bench.Measure(history);
    }
    {
        // A fresh, erased ring for the empty history.
        std::filesystem::remove_all(std::string(dir) + "/Flash");
        Hwapi::NvmSetEmulationPath(dir);
        Alarm::History history(Ring(tags), Alarms, Capacity);
        empty = bench.Measure(history);
        // Fill the ring for the load.
        for (std::uint32_t i = 0; i < 2 * 32768; ++i) {
            bench.AppendPair(history, nullptr);
        }
    }
    {
        auto ring = Ring(tags);
        Alarm::AlarmContainer container;
        const auto start = Clock::now();
        ring->Load(container);
        loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        loaded = container.GetCount();
    }
    std::filesystem::remove_all(dir);
    std::printf("appends to an empty history: %.0f/s\n", empty.rate);
    std::printf("appends to a full history:   %.0f/s (2 x %u records over %u alarms)\n", full.rate,
                Capacity, Alarms);
    std::printf("ratio empty/full: %.2f (aim: within 2)\n", empty.rate / full.rate);
    std::printf("longest append: full %.1f us, empty %.1f us (aim < %.0f us); over the aim: full "
                "%d, empty %d of %u\n",
                full.longest, empty.longest, AimUs, full.overAim, empty.overAim, Measured);
    std::printf("load of a full ring (32768 entries, %zu records): %.1f ms\n", loaded, loadMs);
    aims.RatioAtLeast("full appends", full.rate, empty.rate, "/s", 0.5);
    aims.AtMost("longest append", full.longest, "us", AimUs);
    aims.Shown("longest append empty", empty.longest, AimUs, "us");
    return aims.Exit();
}
