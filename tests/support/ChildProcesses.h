// Counts a process's children as the system lists them, for the suites that check that no
// process is left behind, running or as a zombie.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Halyard::Test {

inline std::size_t ChildrenOf(pid_t parent)
{
    std::size_t children = 0;
    const std::string wanted = std::to_string(parent);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...: the name may hold blanks and parentheses.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        children += ppid == wanted ? 1 : 0;
    }
    return children;
}

} // namespace Halyard::Test
