// A process's children as the system lists them, for the suites that check that no
// process is left behind, running or as a zombie.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

inline std::vector<pid_t> ChildPidsOf(pid_t parent)
{
    std::vector<pid_t> children;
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
        if (ppid == wanted) {
            children.push_back(static_cast<pid_t>(std::stol(line)));
        }
    }
    return children;
}

inline std::size_t ChildrenOf(pid_t parent)
{
    return ChildPidsOf(parent).size();
}

} // namespace Halyard::Test
