// The test child program's path and helpers to read what it wrote.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

inline std::string TestChildPath()
{
    return HALYARD_TEST_CHILD;
}

// The entries the child wrote, each ended by a NUL byte.
inline std::vector<std::string> ReadChildEntries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t end = content.find('\0'); end != std::string::npos;
         end = content.find('\0', start)) {
        entries.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Waits for the child to create a file; false after the limit.
inline bool WaitForFile(const std::string& path,
                        std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace Halyard::Test
