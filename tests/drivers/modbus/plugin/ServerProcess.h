// Starts the libmodbus test server as a child process and learns the port it listens on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace Halyard::Test {

class ServerProcess
{
public:
    // Waits up to 10 s for the server's "PORT n" (TCP) or "READY" (serial) line.
    explicit ServerProcess(std::vector<std::string> arguments)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        arguments.insert(arguments.begin(), MODBUS_SERVER_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, MODBUS_SERVER_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        m_Output = pipeFds[0];
        const std::string line = ReadLine(10000);
        if (line.rfind("PORT ", 0) == 0) {
            m_Port = std::stoi(line.substr(5));
        }
        m_Ready = !line.empty();
    }
    ~ServerProcess()
    {
        Stop();
        if (m_Output >= 0) {
            ::close(m_Output);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool IsReady() const { return m_Ready && m_Pid > 0; }
    int Port() const { return m_Port; }

    void Stop()
    {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
    }

private:
    std::string ReadLine(int timeoutMs)
    {
        std::string line;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < limit) {
            pollfd pfd{m_Output, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(m_Output, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return {};
    }

    pid_t m_Pid = -1;
    int m_Output = -1;
    int m_Port = 0;
    bool m_Ready = false;
};

} // namespace Halyard::Test
