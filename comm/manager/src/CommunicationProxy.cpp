/*
 * Forwards each call made on a proxy to the communication it shares, so that callers need no null
 * test of their own. An empty proxy answers false, and where a completion was passed it is told
 * false as well. A proxy keeps its communication alive; the weak form does not, and must be locked
 * into a proxy before the communication can be used. Locking after the last owner has gone gives
 * an empty proxy, which then refuses calls like any other.
 */
#include "manager/CommunicationProxy.h"

namespace kc {

namespace {

// Keeps the rule that a completion is called exactly once when there is no communication to call
// it: it runs here, on the caller's thread, before the request returns. The false result lets the
// callers use it as the other branch of their conditional.
bool Refuse(const Core::Completion& completion)
{
    // Calling an empty std::function throws, so a request made without a completion is refused by
    // the return value alone.
    if (completion) {
        completion(false);
    }
    return false;
}

} // namespace

CommunicationProxy::CommunicationProxy(const CommunicationProxyWeak& weak)
    : CommunicationProxy(weak.Lock())
{}

bool CommunicationProxy::Execute(const Core::Command::Abs& command) const
{
    return m_Communication ? m_Communication->Execute(command) : false;
}

bool CommunicationProxy::PriorityReadSync(const Core::DataList& list) const
{
    return m_Communication ? m_Communication->PriorityReadSync(list) : false;
}

bool CommunicationProxy::PriorityReadAsync(const Core::DataList& list,
                                           const Core::Completion& completion) const
{
    // Only one branch runs: a present communication takes over the duty to call the completion,
    // even if it returns false, so Refuse must not be added after it.
    return m_Communication ? m_Communication->PriorityReadAsync(list, completion)
                           : Refuse(completion);
}

bool CommunicationProxy::PriorityWriteSync(const Core::DataList& list) const
{
    return m_Communication ? m_Communication->PriorityWriteSync(list) : false;
}

bool CommunicationProxy::PriorityWriteAsync(const Core::DataList& list,
                                            const Core::Completion& completion) const
{
    return m_Communication ? m_Communication->PriorityWriteAsync(list, completion)
                           : Refuse(completion);
}

bool CommunicationProxy::RegisterTag(const Core::Tag::Special::Base& tag) const
{
    return m_Communication ? m_Communication->RegisterTag(tag) : false;
}

bool CommunicationProxy::RegisterTag(const Core::AddressedTag& tag) const
{
    return m_Communication ? m_Communication->RegisterTag(tag) : false;
}

void CommunicationProxy::RegistrationFinished() const
{
    // There is no result to return, so on an empty proxy the call has no effect and the caller is
    // not told.
    if (m_Communication) {
        m_Communication->RegistrationFinished();
    }
}

bool CommunicationProxy::Subscribe(const Core::DataList& subscribe,
                                   const Core::DataList& unsubscribe,
                                   const Core::Completion& completion) const
{
    return m_Communication ? m_Communication->Subscribe(subscribe, unsubscribe, completion)
                           : Refuse(completion);
}

bool CommunicationProxy::Subscribe(const Core::DataList& list,
                                   const Core::Completion& completion) const
{
    return m_Communication ? m_Communication->Subscribe(list, completion) : Refuse(completion);
}

bool CommunicationProxy::UnSubscribe(const Core::DataList& list,
                                     const Core::Completion& completion) const
{
    return m_Communication ? m_Communication->UnSubscribe(list, completion) : Refuse(completion);
}

bool CommunicationProxy::UnSubscribeAll() const
{
    return m_Communication ? m_Communication->UnSubscribeAll() : false;
}

bool CommunicationProxy::isCommunicationEnabled() const
{
    return m_Communication ? m_Communication->isCommunicationEnabled() : false;
}

CommunicationProxyWeak::CommunicationProxyWeak(
    const std::shared_ptr<Core::CommunicationAbs>& communication)
    : m_Communication(communication)
{}

CommunicationProxyWeak::CommunicationProxyWeak(const CommunicationProxy& proxy)
    : m_Communication(proxy.m_Communication)
{}

CommunicationProxyWeak::~CommunicationProxyWeak() = default;

CommunicationProxy CommunicationProxyWeak::Lock() const
{
    // lock() tests and takes a share in one step, so the communication cannot go between the two.
    // Test the returned proxy instead of asking beforehand whether the communication still exists.
    return CommunicationProxy(m_Communication.lock());
}

} // namespace kc
