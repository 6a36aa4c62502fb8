// A child process whose standard input and output are pipes to the test: lines go in, lines come
// back, read with a deadline. The child is killed and reaped when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace Halyard::Test {

class PipedChild
{
public:
    // extraEnvironment entries ("NAME=value") are added to this process's environment.
    PipedChild(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& extraEnvironment = {})
    {
        int in[2], out[2];
        // Close-on-exec, so that a second child does not hold the first one's input open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_In = in[1];
        m_Out = out[0];
    }

    ~PipedChild()
    {
        if (m_In >= 0) {
            close(m_In);
        }
        if (m_Pid > 0 && !m_Reaped) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) {
            close(m_Out);
        }
    }
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    int Pid() const { return m_Pid; }
    bool Started() const { return m_Pid > 0; }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(m_In, text.data(), text.size()) < 0) {
            // A child that has gone shows in what it printed.
        }
    }

    // The next line within the time, or nothing.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto end = m_Buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_Buffer.substr(0, end);
                m_Buffer.erase(0, end + 1);
                m_Lines.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd fd{m_Out, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = read(m_Out, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            m_Buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Reads until a line starts with the prefix; that line, or nothing within the time.
    std::optional<std::string> WaitFor(const std::string& prefix,
                                       std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            auto line = ReadLine(left);
            if (!line) {
                return std::nullopt;
            }
            if (line->rfind(prefix, 0) == 0) {
                return line;
            }
        }
    }

    // Every line read so far, in order.
    const std::vector<std::string>& Lines() const { return m_Lines; }

    // Closes its input and waits for the exit code.
    std::optional<int> Finish(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        if (m_In >= 0) {
            close(m_In);
            m_In = -1;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ReadLine(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    bool m_Reaped = false;
    std::string m_Buffer;
    std::vector<std::string> m_Lines;
};

} // namespace Halyard::Test
