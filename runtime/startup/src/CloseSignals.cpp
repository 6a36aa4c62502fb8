#include <startup/CloseSignals.h>

#include <platform/MessageBox.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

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

} // namespace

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
        const int signal = sigtimedwait(&set, nullptr, &step);
        if (signal < 0) {
            continue;
        }
        m_Signalled = true;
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
