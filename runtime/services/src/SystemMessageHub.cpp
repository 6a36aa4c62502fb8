/*
 * Routes system messages to observers and holds the text table they read. One hub, created on
 * first use, owns the normal observers and a separate list for collecting; a broadcast goes to an
 * explicitly set list first, else to the collectors on the collecting thread, else to the normal
 * observers. After a broadcast the action decides whether to go on, abort or throw. Observers are
 * called with their list's lock held.
 */
#include "services/SystemMessageHub.h"

#include "services/RuntimeExceptions.h"
#include "services/SystemMessages.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace SystemMessage {

using Tiller::Utility::ScopedCriticalSection;

void ObserverList::Add(std::shared_ptr<Observer> observer)
{
    if (!observer) {
        return;
    }
    ScopedCriticalSection lock(m_Lock);
    m_Observers.push_back(std::move(observer));
}

void ObserverList::Clear()
{
    ScopedCriticalSection lock(m_Lock);
    m_Observers.clear();
}

std::size_t ObserverList::Count()
{
    ScopedCriticalSection lock(m_Lock);
    return m_Observers.size();
}

void ObserverList::Broadcast(const std::function<void(Observer&)>& operation)
{
    ScopedCriticalSection lock(m_Lock);
    // Iterating a copy keeps the loop valid and the observers alive if an operation adds observers
    // or clears the list.
    const std::vector<std::shared_ptr<Observer>> observers = m_Observers;
    for (const std::shared_ptr<Observer>& observer : observers) {
        operation(*observer);
    }
}

TextTable::TextTable() : m_Texts(BuiltInTextCount)
{
    for (int number = 0; number < BuiltInTextCount; ++number) {
        m_Texts[static_cast<std::size_t>(number)] = BuiltInText(number);
    }
}

std::string TextTable::Get(int number)
{
    ScopedCriticalSection lock(m_Lock);
    if (number < 0) {
        throw std::out_of_range("system message number");
    }
    return m_Texts.at(static_cast<std::size_t>(number));
}

std::size_t TextTable::Count()
{
    ScopedCriticalSection lock(m_Lock);
    return m_Texts.size();
}

// A table shorter than the built-in one is refused and the old one kept, so each built-in number
// stays readable; a longer one is accepted.
bool TextTable::Replace(std::vector<std::string> texts)
{
    if (texts.size() < static_cast<std::size_t>(BuiltInTextCount)) {
        return false;
    }
    ScopedCriticalSection lock(m_Lock);
    m_Texts = std::move(texts);
    return true;
}

namespace {

std::mutex g_HubMutex;
std::shared_ptr<Hub> g_Hub;

std::mutex g_AbortMutex;
AbortHandler g_AbortHandler;

} // namespace

std::shared_ptr<Hub> Hub::Acquire()
{
    std::lock_guard lock(g_HubMutex);
    if (!g_Hub) {
        g_Hub = std::make_shared<Hub>();
    }
    return g_Hub;
}

// The reference owns nothing and is guaranteed only until DestroyHub; the shared pointer from
// Acquire keeps the hub alive beyond that.
Hub& Hub::Instance()
{
    return *Acquire();
}

ObserverList& Hub::BroadcastTarget()
{
    ScopedCriticalSection lock(m_TargetLock);
    if (m_BroadcastTarget != nullptr) {
        return *m_BroadcastTarget;
    }
    // Only the thread that began collecting is diverted, so messages from other threads still
    // reach the normal observers.
    if (m_Collecting && m_CollectingThread == std::this_thread::get_id()) {
        return m_Collectors;
    }
    return m_Observers;
}

void Hub::Collect(int number, const std::string& text, bool informational, Action action)
{
    // A collector calls this from inside the list's Broadcast, which already holds this lock, so
    // the lock must be reentrant.
    ScopedCriticalSection lock(m_Collectors.Lock());
    m_Collected.push_back({number, text, informational, action});
}

std::vector<Record> Hub::Collected()
{
    ScopedCriticalSection lock(m_Collectors.Lock());
    return m_Collected;
}

void Hub::ClearCollected()
{
    ScopedCriticalSection lock(m_Collectors.Lock());
    m_Collected.clear();
}

void Hub::BeginCollecting()
{
    ScopedCriticalSection lock(m_TargetLock);
    m_Collecting = true;
    m_CollectingThread = std::this_thread::get_id();
}

void Hub::EndCollecting()
{
    ScopedCriticalSection lock(m_TargetLock);
    m_Collecting = false;
    m_CollectingThread = {};
}

void Hub::SetForwarder(Forwarder forwarder)
{
    ScopedCriticalSection lock(m_TargetLock);
    m_Forwarder = std::move(forwarder);
}

Forwarder Hub::GetForwarder()
{
    ScopedCriticalSection lock(m_TargetLock);
    return m_Forwarder;
}

namespace {

// Stores what the collector list's broadcasts bring.
class CollectingObserver final : public Observer
{
public:
    void Show(int number, const std::string& text, bool informational, Action action) override
    {
        Hub::Acquire()->Collect(number, text, informational, action);
    }
};

} // namespace

// Needed for collecting to store anything: without a collector the diverted messages reach an
// empty list. Each call adds one more, so two calls record each message twice.
void CreateCollector()
{
    Hub::Acquire()->Collectors().Add(std::make_shared<CollectingObserver>());
}

void BeginCollecting()
{
    Hub::Acquire()->BeginCollecting();
}

void EndCollecting()
{
    Hub::Acquire()->EndCollecting();
}

std::vector<Record> GetCollected()
{
    return Hub::Acquire()->Collected();
}

void ClearCollected()
{
    Hub::Acquire()->ClearCollected();
}

void ForwardOverRpc(int number, const std::string& text, bool informational, Action action)
{
    const Forwarder forwarder = Hub::Acquire()->GetForwarder();
    if (!forwarder) {
        return;
    }
    try {
        forwarder(number, text, informational, action);
    } catch (...) {
        // A message that cannot be sent (a text too long for the link) is lost, as one sent
        // while the link is down.
    }
}

// The list is not owned and must outlive its use here; null restores the normal choice.
void Hub::SetBroadcastTarget(ObserverList* target)
{
    ScopedCriticalSection lock(m_TargetLock);
    m_BroadcastTarget = target;
}

void Hub::ApplyAction(Action action)
{
    switch (action) {
    case Action::Continue:
        return;
    case Action::Abort:
        AbortProgram();
        return;
    default:
        // Any action other than Continue and Abort ends as an exception that unwinds through the
        // posting call.
        throw ShutDownError();
    }
}

void AddObserver(std::shared_ptr<Observer> observer)
{
    Hub::Instance().Observers().Add(std::move(observer));
}

void RemoveObservers()
{
    Hub::Instance().Observers().Clear();
}

void DestroyHub()
{
    std::shared_ptr<Hub> old;
    {
        // Only the swap is locked; the hub is released after the unlock, so an observer's
        // destructor may call Acquire without deadlocking on this mutex.
        std::lock_guard lock(g_HubMutex);
        old.swap(g_Hub);
    }
}

void AbortProgram()
{
    AbortHandler handler;
    {
        std::lock_guard lock(g_AbortMutex);
        handler = g_AbortHandler;
    }
    // A handler that returns lets the program go on; std::abort is used only when none is set.
    if (handler) {
        handler();
        return;
    }
    std::abort();
}

AbortHandler SetAbortHandler(AbortHandler handler)
{
    std::lock_guard lock(g_AbortMutex);
    AbortHandler previous = std::move(g_AbortHandler);
    g_AbortHandler = std::move(handler);
    return previous;
}

} // namespace SystemMessage
