#include <startup/CloseSignals.h>

#include <csignal>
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
}

void CloseSignals::Watch()
{
    const sigset_t set = CloseSet();
    const timespec step{0, 100'000'000};
    while (!m_Stop) {
        if (sigtimedwait(&set, nullptr, &step) < 0) {
            continue;
        }
        m_Signalled = true;
        std::lock_guard lock(m_Mutex);
        if (m_Action) {
            m_Action();
        }
    }
}

} // namespace Startup
