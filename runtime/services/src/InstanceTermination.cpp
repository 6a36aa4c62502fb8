#include "services/InstanceTermination.h"

#include <util/Process.h>

#include <platform/Process.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

namespace Tiller::Utility {
namespace {

constexpr char RequestByte = 't';
constexpr char StopByte = 'q';

std::mutex g_Mutex;
int g_Pipe[2] = {-1, -1};
std::thread g_Watcher;
struct sigaction g_PreviousAction
{
};

// Only async-signal-safe work here: one byte into the pipe.
extern "C" void OnTerminate(int)
{
    const int savedErrno = errno;
    const char byte = RequestByte;
    [[maybe_unused]] ssize_t written = write(g_Pipe[1], &byte, 1);
    errno = savedErrno;
}

void Watch(int readEnd, std::function<void()> onRequest)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == StopByte) {
            return;
        }
        onRequest();
    }
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool QuitOtherInstances()
{
    const std::string name = FileNameOf(Platform::CurrentExecutablePath());
    if (name.empty()) {
        return false;
    }
    try {
        return Process::SendMessageToProcesses(name, Process::CloseMessage, true);
    } catch (const Process::SnapshotFailed&) {
        return false;
    }
}

bool TerminationRequest::Install(std::function<void()> onRequest)
{
    std::lock_guard lock(g_Mutex);
    if (g_Watcher.joinable() || !onRequest) {
        return false;
    }
    if (pipe2(g_Pipe, O_CLOEXEC) != 0) {
        return false;
    }
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_Watcher = std::thread(Watch, g_Pipe[0], std::move(onRequest));
    if (sigaction(SIGTERM, &action, &g_PreviousAction) != 0) {
        const char byte = StopByte;
        [[maybe_unused]] ssize_t written = write(g_Pipe[1], &byte, 1);
        g_Watcher.join();
        close(g_Pipe[0]);
        close(g_Pipe[1]);
        g_Pipe[0] = g_Pipe[1] = -1;
        return false;
    }
    return true;
}

void TerminationRequest::Uninstall()
{
    std::lock_guard lock(g_Mutex);
    if (!g_Watcher.joinable()) {
        return;
    }
    sigaction(SIGTERM, &g_PreviousAction, nullptr);
    const char byte = StopByte;
    [[maybe_unused]] ssize_t written = write(g_Pipe[1], &byte, 1);
    g_Watcher.join();
    close(g_Pipe[0]);
    close(g_Pipe[1]);
    g_Pipe[0] = g_Pipe[1] = -1;
}

} // namespace Tiller::Utility
