/*
 * Publishes stored messages through the manager, prefix first.
 */
#include "error/Proxy.h"

#include "error/Manager.h"
#include "error/MessageAbs.h"

namespace kc::Error {

void Proxy::Publish(int ecn) const
{
    {
        // Released before AddPrefixToMessage locks it again and before observers run.
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        if (!m_PublishingEnabled) {
            return;
        }
    }
    // Must come first, because publishing removes the message from the store.
    AddPrefixToMessage(ecn);
    Manager::Instance().Publish(ecn);
}

void Proxy::AddPrefixToMessage(int ecn) const
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    if (m_Prefix.empty()) {
        return;
    }
    Manager::Instance().GetErrorMessage(ecn)->AddPrefix(m_Prefix);
}

} // namespace kc::Error
