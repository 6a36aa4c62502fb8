// 10,000 alarms of the three priority groups inserted at the start of their group (the refresh
// of a list with the priority order on), against the same inserts at the same places into a plain
// std::vector; microseconds per insert and the ratio, best of five rounds each. Aim: the rows'
// bookkeeping costs at most half again the plain container's moves. The append at the end
// without the order is shown beside them: it moves nothing and is no reference for an insert.
#include "Aims.h"

#include <controls/AlarmRows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Alarms = 10000;
int Rounds = 5; // one with --quick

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

// The group an alarm's colour class puts it in: 0 high, 1 middle, 2 low.
int GroupOf(const Alarm::Alarm& alarm)
{
    const auto kind = alarm.GetKindBits();
    return kind == 0 ? 2 : kind == 1 ? 1 : 0;
}

// Microseconds per insert of the fastest round into a plain vector at the start of the group.
double MeasurePlain(const std::vector<Alarm::Alarm>& alarms)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<Alarm::Alarm> rows;
        rows.reserve(Alarms);
        std::size_t ends[3] = {0, 0, 0};
        const auto start = Clock::now();
        for (const Alarm::Alarm& alarm : alarms) {
            const int group = GroupOf(alarm);
            const std::size_t at = group == 0 ? 0 : ends[group - 1];
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), alarm);
            for (int later = group; later < 3; ++later)
                ++ends[later];
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / Alarms);
        if (rows.size() != alarms.size())
            return -1;
    }
    return best;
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

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("alarm_list_bench", argc, argv);
    if (aims.Quick())
        Rounds = 1;
    const auto alarms = MakeAlarms();
    const double grouped = Measure(alarms, true);
    const double plain = MeasurePlain(alarms);
    const double appended = Measure(alarms, false);
    aims.Check("every alarm listed", grouped >= 0 && plain >= 0 && appended >= 0);
    std::printf("alarm list, %d alarms with priority order on: %.3f us per insert\n", Alarms,
                grouped);
    std::printf("reference, the same inserts into a std::vector: %.3f us per insert\n", plain);
    std::printf("appended without priority order:            %.3f us per insert\n", appended);
    aims.RatioAtMost("insert", grouped, plain, "us", 1.5);
    aims.Shown("append", appended, plain, "us");
    return aims.Exit();
}
