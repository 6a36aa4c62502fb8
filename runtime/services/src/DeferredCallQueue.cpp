#include "services/DeferredCallQueue.h"

#include "services/DateTime.h"

namespace Tiller::Utility {

DeferredCallQueue::HandlerTable DeferredCallQueue::DefaultHandlers()
{
    HandlerTable table{};
    table[RefreshDateTime] = [](void* object, int) {
        if (object != nullptr) {
            static_cast<DateTime*>(object)->Refresh();
        }
    };
    return table;
}

DeferredCallQueue::DeferredCallQueue(ReadyCheck ready, HandlerTable handlers)
    : m_Handlers(handlers), m_Ready(std::move(ready))
{
    m_Entries.reserve(2);
}

bool DeferredCallQueue::SetHandler(int handler, HandlerFunction function)
{
    if (handler < 0 || handler >= HandlerCount) {
        return false;
    }
    ScopedCriticalSection lock(m_Lock);
    m_Handlers[static_cast<std::size_t>(handler)] = function;
    return true;
}

int DeferredCallQueue::Post(int handler, void* object, int argument)
{
    if (handler < 0 || handler >= HandlerCount) {
        return -1;
    }
    ScopedCriticalSection lock(m_Lock);
    if (m_Handlers[static_cast<std::size_t>(handler)] == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& entry = m_Entries[i];
        if (entry.handler == handler && entry.object == object && entry.argument == argument) {
            return static_cast<int>(i);
        }
    }
    m_Entries.push_back({handler, object, argument});
    return static_cast<int>(m_Entries.size() - 1);
}

void DeferredCallQueue::CancelMatching(std::vector<Entry>& entries, int handler, void* object,
                                       int argument)
{
    for (Entry& entry : entries) {
        if (entry.handler == handler && entry.object == object && entry.argument == argument) {
            entry = {Cancelled, nullptr, 0};
        }
    }
}

void DeferredCallQueue::Cancel(int handler, void* object, int argument)
{
    ScopedCriticalSection lock(m_Lock);
    CancelMatching(m_Entries, handler, object, argument);
    CancelMatching(m_Dispatching, handler, object, argument);
}

void DeferredCallQueue::CancelAt(int position)
{
    if (position >= 0 && static_cast<std::size_t>(position) < m_Entries.size()) {
        m_Entries[static_cast<std::size_t>(position)] = {Cancelled, nullptr, 0};
    }
}

void DeferredCallQueue::Dispatch()
{
    if (m_Ready && !m_Ready()) {
        return;
    }
    ScopedCriticalSection lock(m_Lock);
    if (m_Entries.empty() || !m_Dispatching.empty()) {
        return;
    }
    m_Dispatching.swap(m_Entries);
    // Read by index: a handler's Cancel writes into this batch.
    try {
        for (std::size_t i = 0; i < m_Dispatching.size(); ++i) {
            const Entry entry = m_Dispatching[i];
            // A handler taken out after its call was queued leaves the call without effect.
            const HandlerFunction function =
                entry.handler != Cancelled ? m_Handlers[static_cast<std::size_t>(entry.handler)]
                                           : nullptr;
            if (function != nullptr) {
                function(entry.object, entry.argument);
            }
        }
    } catch (...) {
        m_Dispatching.clear();
        throw;
    }
    m_Dispatching.clear();
}

} // namespace Tiller::Utility
