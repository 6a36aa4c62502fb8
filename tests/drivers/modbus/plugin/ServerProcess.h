// Starts a test server (the libmodbus one, or the pymodbus one) as a child process and learns the
// port it listens on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace Halyard::Test {

class ServerProcess
{
public:
    // Waits up to 10 s for the server's "PORT n" (TCP) or "READY" (serial) line.
    explicit ServerProcess(std::vector<std::string> arguments)
        : ServerProcess(MODBUS_SERVER_PATH, std::move(arguments))
    {}
    ServerProcess(const std::string& program, std::vector<std::string> arguments)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        m_Output = pipeFds[0];
        m_FirstLine = ReadLine(10000);
        if (m_FirstLine.rfind("PORT ", 0) == 0) {
            m_Port = std::stoi(m_FirstLine.substr(5));
        }
        m_Ready = m_FirstLine.rfind("PORT ", 0) == 0 || m_FirstLine == "READY";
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
    // The server's process: a test stops and continues it to make a PLC that stays silent.
    pid_t Pid() const { return m_Pid; }
    // What the server printed first (empty when nothing came within the wait).
    const std::string& FirstLine() const { return m_FirstLine; }

    void Stop()
    {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            // A server that does not end on its own within 5 s is killed, never left behind.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int status = 0;
            while (::waitpid(m_Pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > limit) {
                    ::kill(m_Pid, SIGKILL);
                    ::waitpid(m_Pid, &status, 0);
                    break;
                }
                ::usleep(10'000);
            }
            m_Pid = -1;
        }
    }

    // The pymodbus server with the same options as the libmodbus one (--port, --rtu, --animate)
    // and --ascii.
    static std::unique_ptr<ServerProcess> PyModbus(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), PYMODBUS_SERVER_SCRIPT);
        return std::make_unique<ServerProcess>(PythonPath, std::move(arguments));
    }
    // Empty when the pymodbus server can run here; otherwise why not.
    static std::string PyModbusMissing()
    {
        static const std::string reason = FindPyModbusMissing();
        return reason;
    }

private:
    static constexpr const char* PythonPath = "/usr/bin/python3";

    static std::string FindPyModbusMissing()
    {
        if (::access(PythonPath, X_OK) != 0) {
            return std::string(PythonPath) + " is missing";
        }
        // The server itself tells whether every module it imports is there, and which is not.
        const ServerProcess probe(PythonPath, {PYMODBUS_SERVER_SCRIPT, "--check-imports"});
        const std::string& line = probe.FirstLine();
        if (line == "IMPORTS OK") {
            return {};
        }
        if (line.rfind("NOPYMODBUS ", 0) == 0) {
            return "the pymodbus server cannot import what it needs for " +
                   std::string(PythonPath) + ": " + line.substr(11);
        }
        return "the pymodbus server did not answer its import check";
    }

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
    std::string m_FirstLine;
    int m_Port = 0;
    bool m_Ready = false;
};

} // namespace Halyard::Test
