// Runs the Google Benchmark cases of a program and keeps their times, so that its main can judge
// a case against its reference case with the common aim lines. A --quick run gives each case a
// minimum time of 10 ms.
#pragma once

#include "Aims.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace Halyard::Bench {

struct CaseTime
{
    double real = 0; // per iteration, in the case's own time unit
    double cpu = 0;
};

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: the aim lines that follow must start their lines, not follow a colour code.
    CollectingReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (!run.error_occurred) {
                times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
    }
    std::map<std::string, CaseTime> times;
};

// Runs every registered case; the times by the case's full name ("Name/threads:8").
inline std::map<std::string, CaseTime> RunCases(const Aims& aims, int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.01";
    if (aims.Quick()) {
        args.push_back(minTime.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.times;
}

} // namespace Halyard::Bench
