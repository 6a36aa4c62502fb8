// Starting the programs under test with a chosen environment and reading what they left behind.
#pragma once

#include <support/TempDir.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Halyard::Test {

inline const std::string RelaunchWarden = HALYARD_RELAUNCHWARDEN;
inline const std::string Subject = HALYARD_RELAUNCH_SUBJECT;
inline const std::string Child = HALYARD_TEST_CHILD;

// This process's environment without a display (no box may block a test) and with the given
// entries ("NAME=value") in place of any of the same name.
inline std::vector<std::string> TestEnvironment(const std::vector<std::string>& overrides = {})
{
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = nameOf(text);
        bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        for (const std::string& o : overrides) {
            replaced = replaced || nameOf(o) == name;
        }
        if (!replaced) {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    return environment;
}

struct RunResult
{
    int exitCode = -1;
    std::string standardError;
};

// Runs the program to its end with standard error in a file; -1 when it did not end normally.
inline RunResult RunToEnd(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment)
{
    TempDir dir;
    const std::string errorFile = dir.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errorFile);
    result.standardError.assign(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
    return result;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The entries a program wrote, each ended by a NUL byte.
inline std::vector<std::string> ReadEntries(const std::string& path)
{
    const std::string content = ReadText(path);
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end = content.find('\0'); end != std::string::npos;
         end = content.find('\0', start)) {
        entries.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

inline bool WaitForFile(const std::string& path,
                        std::chrono::milliseconds limit = std::chrono::seconds(30))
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

// A 0700 folder for the named mutex, so that tests running side by side never share one.
inline std::string PrivateLockDirectory(const TempDir& dir)
{
    const std::filesystem::path path = dir.Path() / "locks";
    std::filesystem::create_directory(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return path.string();
}

} // namespace Halyard::Test
