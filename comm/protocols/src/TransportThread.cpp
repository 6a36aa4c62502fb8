#include "protocols/TransportThread.h"

#include <platform/Thread.h>

namespace kc::Protocol {

TransportThread::TransportThread() = default;

TransportThread::~TransportThread()
{
    m_Events.SetStop();
    JoinThread();
}

bool TransportThread::StartThread(int priority)
{
    if (m_Thread) {
        return false;
    }
    m_Thread = Platform::Thread::Start([this] { Main(); });
    if (!m_Thread) {
        return false;
    }
    // Lowering the priority needs no privileges; a refusal leaves the normal one.
    m_Thread->SetPriority(priority);
    return true;
}

void TransportThread::JoinThread()
{
    if (m_Thread) {
        m_Thread->Join();
    }
}

} // namespace kc::Protocol
