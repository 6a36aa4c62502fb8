/*
 * Runs socat as a child process that joins two pseudo terminals, and opens one end of such a pair
 * for a test to talk through. The PtyPair constructor returns once both links exist or 10 s have
 * passed, so a test has to look at IsReady before it opens a port. Stop ends and reaps the child,
 * and the destructor does the same if that has not happened yet. PtyEnd works on a non-blocking
 * handle and does its waiting in poll.
 */
#include "PtyPair.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Halyard::Test {

PtyPair::PtyPair()
{
    const std::string a = "pty,raw,echo=0,link=" + PortA();
    const std::string b = "pty,raw,echo=0,link=" + PortB();
    std::vector<std::string> args = {"socat", "-d", "-d", a, b};
    std::vector<char*> argv;
    for (auto& arg : args) {
        // The pointers lead into the strings of args, so args must stay unchanged until the spawn
        // below has been made.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_Dir.File("socat.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failure comes back as a non-zero error number. m_Pid is then set to -1, so Stop has
    // nothing to end and m_Ready stays false.
    const int result = posix_spawnp(&m_Pid, "socat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        m_Pid = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Both links are needed, since socat makes them one after the other. If the deadline
        // passes first, the child goes on running until Stop.
        if (std::filesystem::exists(PortA()) && std::filesystem::exists(PortB())) {
            m_Ready = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PtyPair::~PtyPair()
{
    Stop();
}

void PtyPair::Stop()
{
    // The check matters: kill with -1 would signal every process the user may signal. Resetting
    // m_Pid also makes a second call, such as the destructor's, do nothing.
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }
}

PtyEnd::PtyEnd(const std::string& path)
{
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test program.
    m_Handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_Handle >= 0) {
        termios line{};
        tcgetattr(m_Handle, &line);
        // Raw mode switches off echo, line editing and newline translation, so bytes pass through
        // unchanged.
        cfmakeraw(&line);
        tcsetattr(m_Handle, TCSANOW, &line);
    }
}

PtyEnd::~PtyEnd()
{
    if (m_Handle >= 0) {
        close(m_Handle);
    }
}

bool PtyEnd::Write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(m_Handle, bytes.data() + done, bytes.size() - done);
        // The terminal's buffer is full: wait up to 100 ms for room, then try the same bytes
        // again.
        if (written < 0 && errno == EAGAIN) {
            pollfd entry{m_Handle, POLLOUT, 0};
            poll(&entry, 1, 100);
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string PtyEnd::ReadFor(int timeoutMs, size_t max)
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < max) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd entry{m_Handle, POLLIN, 0};
        // Waits only for the time left until the deadline, so pieces that trickle in do not extend
        // the total.
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        // Never asks for more than is still missing from max; later bytes stay in the terminal for
        // the next call.
        const ssize_t got = read(m_Handle, buffer, std::min(sizeof buffer, max - bytes.size()));
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

} // namespace Halyard::Test
