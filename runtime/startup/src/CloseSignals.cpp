#include <startup/CloseSignals.h>

#include <kit/GUITrace.h>
#include <platform/MessageBox.h>
#include <services/LogSetup.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <pthread.h>
#include <string>

namespace Startup {

namespace {

sigset_t CloseSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// The program name of a process, from its comm; empty when it is gone or not readable.
std::string ProgramNameOf(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

std::string CloseSignals::Describe(int signal, const siginfo_t& info)
{
    const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : nullptr;
    std::string text = "Ending on ";
    text += name != nullptr ? std::string(name) : "signal " + std::to_string(signal);
    // Only a signal that a process sent (kill, sigqueue) names its sender; the terminal's Ctrl+C
    // comes from the kernel.
    if (info.si_code == SI_USER || info.si_code == SI_QUEUE) {
        text += " from process " + std::to_string(info.si_pid);
        if (const std::string program = ProgramNameOf(info.si_pid); !program.empty()) {
            text += " (" + program + ")";
        }
    } else if (signal == SIGINT) {
        text += " from the terminal";
    }
    return text;
}

CloseSignals::CloseSignals()
{
    const sigset_t set = CloseSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_Watcher = std::thread([this] { Watch(); });
}

CloseSignals::~CloseSignals()
{
    m_Stop = true;
    m_Watcher.join();
}

void CloseSignals::SetCloseAction(std::function<void()> action)
{
    std::lock_guard lock(m_Mutex);
    m_Action = std::move(action);
    if (m_Signalled && m_Action) {
        m_Action();
    }
}

void CloseSignals::ClearCloseAction()
{
    std::lock_guard lock(m_Mutex);
    m_Action = nullptr;
    m_EndBeforeAction = false;
}

void CloseSignals::Watch()
{
    const sigset_t set = CloseSet();
    const timespec step{0, 100'000'000};
    while (!m_Stop) {
        siginfo_t info;
        std::memset(&info, 0, sizeof(info));
        const int signal = sigtimedwait(&set, &info, &step);
        if (signal < 0) {
            continue;
        }
        m_Signalled = true;
        // An operator must be able to tell a stop from outside from a fault.
        const std::string text = Describe(signal, info);
        CGUITrace::Log("Application", text);
        HALYARD_LOG(kc::Logger::Log::Info, "Application") << text << std::endl;
        // A box that waits for the operator would hold the close (or outlive the process).
        Platform::DismissMessageBoxes();
        std::lock_guard lock(m_Mutex);
        if (m_Action) {
            m_Action();
        } else if (m_EndBeforeAction) {
            // No window to close yet: the start-up may wait for a lock or a peer for a long time.
            // Nothing is kept yet that a clean release would save, so the process ends as an
            // unhandled signal would end it.
            std::_Exit(128 + signal);
        }
    }
}

} // namespace Startup
