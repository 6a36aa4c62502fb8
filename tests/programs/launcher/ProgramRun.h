// Runs the halyard program as a user would: its own environment (no display, the driver folder,
// a registry file of the test), its output in a file, its exit code.
#pragma once

#include <support/TempDir.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace Halyard::Test {

inline const std::string HalyardProgram = HALYARD_PROGRAM;

class ProgramRun
{
public:
    // registry: the settings file the program reads in place of /etc/halyard/registry.ini;
    // runtimeDirectory: where its machine-wide locks live, private to the test, so that tests
    // running side by side do not wait for each other's instances.
    // The program runs in the folder of its output file; extraEnvironment ("NAME=value") is added
    // last (a display for a test that photographs the window).
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& registry, const std::string& runtimeDirectory,
               const std::string& output, const std::vector<std::string>& extraEnvironment = {})
        : m_Output(output)
    {
        std::vector<std::string> environment;
        // A variable that the caller sets replaces the inherited one and the defaults below
        // ("HALYARD_DRIVER_DIR=" runs the program with the driver folder it finds itself).
        const auto setByCaller = [&extraEnvironment](const std::string& name) {
            for (const std::string& extra : extraEnvironment)
                if (extra.rfind(name + "=", 0) == 0)
                    return true;
            return false;
        };
        // The sanitizer's leak check follows the thread-local blocks of loaded modules by a guess
        // at glibc's layout that some blocks of the GL driver defeat: it then reads a bogus range
        // and crashes at exit, whatever the program did. Not following them keeps the check.
        std::string sanitizer = "ASAN_OPTIONS=intercept_tls_get_addr=0";
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name == "ASAN_OPTIONS") {
                sanitizer = text + ":intercept_tls_get_addr=0";
            } else if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" &&
                       name != "SDL_VIDEODRIVER" && name != "HALYARD_REGISTRY" &&
                       name != "HALYARD_DRIVER_DIR" && name != "XDG_RUNTIME_DIR" &&
                       name != "TMPDIR" && !setByCaller(name)) {
                environment.push_back(text);
            }
        }
        environment.push_back("HALYARD_REGISTRY=" + registry);
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory);
        // The simulation keeps its data below TMPDIR: inside the test's folder it goes with it
        // and stays for a second run of the same test.
        const std::string temporary = runtimeDirectory + "/tmp";
        std::error_code ignored;
        std::filesystem::create_directory(temporary, ignored);
        environment.push_back("TMPDIR=" + temporary);
        if (!setByCaller("HALYARD_DRIVER_DIR"))
            environment.push_back(std::string("HALYARD_DRIVER_DIR=") + HALYARD_TEST_DRIVER_DIR);
        // Sanitizer options of the caller are added to these: a second ASAN_OPTIONS entry would
        // go unread.
        for (const std::string& extra : extraEnvironment) {
            if (extra.rfind("ASAN_OPTIONS=", 0) == 0)
                sanitizer += ":" + extra.substr(extra.find('=') + 1);
            else
                environment.push_back(extra);
        }
        environment.insert(environment.begin(), sanitizer);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argp;
        for (std::string& a : argv) {
            argp.push_back(a.data());
        }
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string folder = output.substr(0, output.find_last_of('/'));
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argp.data(), envp.data()) !=
            0) {
            m_Pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun()
    {
        if (m_Pid != 0 && !m_Ended) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_Pid != 0; }
    pid_t Pid() const { return m_Pid; }
    void Signal(int signal) const { kill(m_Pid, signal); }
    // The exit code; 128 + the signal for a program that a signal ended; -1 when it is still
    // running after the time.
    int Wait(std::chrono::milliseconds time = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (!m_Ended) {
            int status = 0;
            const pid_t done = waitpid(m_Pid, &status, WNOHANG);
            if (done == m_Pid) {
                m_Ended = true;
                m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_Code;
    }
    bool IsRunning() { return !m_Ended && Wait(std::chrono::milliseconds(0)) == -1; }
    std::string Output() const
    {
        std::ifstream in(m_Output);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The exit code, where the sanitizer runtime's leak check itself crashing at the exit of a
    // program with many threads (its thread tracer dies: a fault of the runtime, not of the
    // program, seen with the renderer's threads on a display) counts as the clean end it
    // followed. A leak the check finds still fails.
    int WaitForCleanEnd(std::chrono::milliseconds time = std::chrono::seconds(60))
    {
        const int code = Wait(time);
        const std::string output = Output();
        const bool tracerDied =
            output.find("Tracer caught signal") != std::string::npos &&
            output.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
            output.find("detected memory leaks") == std::string::npos;
        return code == 1 && tracerDied ? 0 : code;
    }

private:
    std::string m_Output;
    pid_t m_Pid = 0;
    bool m_Ended = false;
    int m_Code = -1;
};

} // namespace Halyard::Test
