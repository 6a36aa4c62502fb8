// What the benchmarks that run programs read of them: files the programs write, a wait for a
// condition, and the CPU time a process used.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <sched.h>
#include <sys/types.h>

namespace Halyard::Bench {

// Empty when the file cannot be read, also when it goes while being read (a process's file in
// /proc of a process that just ended).
inline std::string ReadAll(const std::string& path)
{
    try {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// True once the condition holds, looked at every `poll`; false when it still fails at the limit.
template <class Duration, class Condition>
bool Within(Duration limit, Condition condition,
            std::chrono::milliseconds poll = std::chrono::milliseconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(poll);
    }
    return condition();
}

// User and system time in clock ticks from a /proc "stat" file (of a process or of one thread).
inline long StatTicks(const std::string& path)
{
    const std::string text = ReadAll(path);
    const auto end = text.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

// User and system time of the process's own threads, in clock ticks.
inline long ProcessTicks(pid_t pid)
{
    return StatTicks("/proc/" + std::to_string(pid) + "/stat");
}

// The cores this process may run on (its affinity, as a pinned run narrows it), not the machine's.
inline int AffinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// CPU time of the process's threads of now, in seconds, to the nanosecond (the scheduler's own
// count in each thread's "schedstat"): a light process takes a few clock ticks in seconds, too
// few to tell one figure from another. A thread that ended before the call is not counted.
inline double ProcessCpuSeconds(pid_t pid)
{
    double seconds = 0;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::istringstream fields(ReadAll(task.path().string() + "/schedstat"));
        unsigned long long ns = 0;
        if (fields >> ns) {
            seconds += static_cast<double>(ns) / 1e9;
        }
    }
    return seconds;
}

} // namespace Halyard::Bench
