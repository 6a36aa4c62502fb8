// 10,000 alarms of the three priority groups inserted at the start of their group (the refresh
// of a list with the priority order on), against the same alarms appended at the end without the
// order; microseconds per insert and the ratio, best of five rounds each.
#include <controls/AlarmRows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Alarms = 10000;
constexpr int Rounds = 5;

std::vector<Alarm::Alarm> MakeAlarms()
{
    std::vector<Alarm::Alarm> alarms;
    alarms.reserve(Alarms);
    for (int i = 0; i < Alarms; ++i) {
        Alarm::Alarm alarm(static_cast<std::uint16_t>(i), 1000u + static_cast<std::uint32_t>(i),
                           Alarm::Kind::Logged, Alarm::State::Came);
        // Mostly low alarms, fewer middle and high ones, interleaved.
        alarm.SetColourClass(static_cast<std::uint8_t>(i % 7 == 0 ? 3 : i % 3 == 0 ? 1 : 0));
        alarms.push_back(alarm);
    }
    return alarms;
}

// Microseconds per insert of the fastest round.
double Measure(const std::vector<Alarm::Alarm>& alarms, bool grouped)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        Controls::AlarmRows rows(Alarms);
        const auto start = Clock::now();
        for (const Alarm::Alarm& alarm : alarms) {
            if (grouped)
                rows.Insert(alarm, true);
            else
                rows.Append(alarm, false);
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / Alarms);
        if (rows.GetCount() != alarms.size()) {
            std::fprintf(stderr, "lost rows: %zu of %zu\n", rows.GetCount(), alarms.size());
            return -1;
        }
    }
    return best;
}

} // namespace

int main()
{
    const auto alarms = MakeAlarms();
    const double grouped = Measure(alarms, true);
    const double appended = Measure(alarms, false);
    if (grouped < 0 || appended < 0)
        return 1;
    std::printf("alarm list, %d alarms with priority order on: %.3f us per insert\n", Alarms,
                grouped);
    std::printf("reference, appended without priority order:  %.3f us per insert\n", appended);
    std::printf("ratio: %.1f\n", appended > 0 ? grouped / appended : 0.0);
    return 0;
}
