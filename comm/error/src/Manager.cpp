/*
 * Numbers messages, keeps them in the store and hands them to the registered observers. Add sets
 * the number before storing, because the store indexes a message by the number it carries. Publish
 * walks the observers in registration order as a reader, while changes to the list take the same
 * lock as a writer.
 */
#include "error/Manager.h"

#include <util/LazyInstance.h>

#include "error/MessageAbs.h"
#include "error/ObserverAbs.h"
#include "error/UnresolvableError.h"

#include <util/Mutex.h>

#include <algorithm>

namespace kc::Error {

namespace detail {

Manager::Manager() : m_Language(Language::Default) {}

Manager::~Manager() = default;

int Manager::Add(const MessagePtr& message)
{
    if (!message) {
        return NoECN;
    }
    const int ecn = m_LastECN.Next();
    message->SetECN(ecn);
    m_Store.Put(message);
    return ecn;
}

Manager::MessagePtr Manager::GetErrorMessage(int ecn) const
{
    MessagePtr message = m_Store.Find(ecn);
    // Each miss builds a fresh message, so a prefix added to it reaches no later lookup.
    return message ? message : std::make_shared<ErrorMsg_E_UNRESOLVABLE_ERRROR__Class>();
}

Manager::MessagePtr Manager::GetAndPopErrorMessage(int ecn)
{
    MessagePtr message = m_Store.Pop(ecn);
    return message ? message : std::make_shared<ErrorMsg_E_UNRESOLVABLE_ERRROR__Class>();
}

// An empty store gives a null pointer here, unlike the lookups by number.
Manager::MessagePtr Manager::GetLastErrorMessage() const
{
    return m_Store.Newest();
}

Manager::MessagePtr Manager::GetAndPopLastErrorMessage()
{
    return m_Store.PopNewest();
}

void Manager::Publish(int ecn)
{
    // The message leaves the store before anyone is notified; for an unknown number the observers
    // receive the unresolvable message.
    const MessagePtr message = GetAndPopErrorMessage(ecn);
    ReadLockGuard lock(m_ObserverLock);
    for (const ObserverPtr& observer : m_Observers) {
        observer->Notify(message);
    }
}

void Manager::RegisterObserver(const ObserverPtr& observer)
{
    if (!observer) {
        return;
    }
    WriteLockGuard lock(m_ObserverLock);
    m_Observers.push_back(observer);
}

void Manager::UnregisterObserver(const ObserverPtr& observer)
{
    // Waits for running Publish calls to finish, so afterwards the observer is no longer being
    // notified.
    WriteLockGuard lock(m_ObserverLock);
    std::erase(m_Observers, observer);
}

void Manager::UnregisterAllErrorObservers()
{
    WriteLockGuard lock(m_ObserverLock);
    m_Observers.clear();
}

} // namespace detail

namespace {
Tiller::Utility::LazyInstance<detail::Manager> g_Instance;
} // namespace

detail::Manager& Manager::Instance()
{
    return g_Instance.Get();
}

void Manager::Destroy()
{
    g_Instance.Destroy();
}

} // namespace kc::Error
