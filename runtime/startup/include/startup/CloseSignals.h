// SIGTERM and SIGINT close the runtime window, as a close request from the desktop would: the
// main loop ends and everything is released in order. The signals are blocked in every thread
// from the start, so none of them ends the process on the way; one watcher thread takes them.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Startup {

class CloseSignals
{
public:
    // Blocks the signals in the calling thread, and so in every thread started after it.
    CloseSignals();
    // Stops and joins the watcher; the signals stay blocked.
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // Until an action is set a signal ends the process at once (exit code 128 + the signal).
    // From then on a signal runs the action on the watcher's thread; a signal that came before
    // runs it at once. The action must be thread-safe.
    void SetCloseAction(std::function<void()> action);
    // After the main loop: a signal is only remembered from now on.
    void ClearCloseAction();
    bool WasSignalled() const { return m_Signalled; }

    // The line the runner log gets for a close signal: its name and, where a process sent it,
    // that process's id and program name ("Ending on SIGTERM from process 812 (systemd)").
    static std::string Describe(int signal, const siginfo_t& info);

private:
    void Watch();

    std::mutex m_Mutex;
    std::function<void()> m_Action;
    bool m_EndBeforeAction = true;
    std::atomic<bool> m_Signalled{false};
    std::atomic<bool> m_Stop{false};
    std::thread m_Watcher;
};

} // namespace Startup
