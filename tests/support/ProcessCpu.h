// The processor time that a process has used so far, from /proc, for tests that hold a process
// to a share of a core.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// User and system time together; 0 when the process is gone.
inline std::chrono::milliseconds CpuTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::chrono::milliseconds(0);
    }
    // The fields after the name: state is field 3, utime 14 and stime 15.
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> field;
    for (std::string word; fields >> word;) {
        field.push_back(word);
    }
    if (field.size() < 13) {
        return std::chrono::milliseconds(0);
    }
    const long ticks = std::stol(field[11]) + std::stol(field[12]);
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

} // namespace Halyard::Test
