/*
 * Keeps messages in a list ordered by age and in an index by number, both changed under one mutex.
 * Put fills both, Find reads the index, Newest reads the front of the list, and the two pops
 * remove a message from both through RemoveLocked, which relies on its caller holding the mutex.
 */
#include "error/detail/MessageStore.h"

#include "error/MessageAbs.h"

#include <algorithm>

namespace kc::Error::detail {

void MessageStore::Put(const MessagePtr& message)
{
    if (!message) {
        return;
    }
    // The number must be final by now: the index does not follow a later change.
    const int ecn = message->GetECN();
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    // Tested before the insertion: with 20 held nothing goes and 21 remain; with 21 held one goes
    // first.
    while (m_Newest.size() > Capacity) {
        const Entry oldest = m_Newest.back();
        m_Newest.pop_back();
        auto indexed = m_ByEcn.find(oldest.ecn);
        // The number may meanwhile index a newer message, which must stay findable.
        if (indexed != m_ByEcn.end() && indexed->second == oldest.message) {
            m_ByEcn.erase(indexed);
        }
    }
    m_Newest.push_front(Entry{ecn, message});
    m_ByEcn[ecn] = message;
}

MessageStore::MessagePtr MessageStore::Find(int ecn) const
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    auto found = m_ByEcn.find(ecn);
    return found != m_ByEcn.end() ? found->second : MessagePtr();
}

MessageStore::MessagePtr MessageStore::Pop(int ecn)
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    auto found = m_ByEcn.find(ecn);
    if (found == m_ByEcn.end()) {
        return {};
    }
    // A copy is needed: RemoveLocked takes a reference, and the index entry it would refer to is
    // erased there.
    MessagePtr message = found->second;
    RemoveLocked(message);
    return message;
}

MessageStore::MessagePtr MessageStore::Newest() const
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    return m_Newest.empty() ? MessagePtr() : m_Newest.front().message;
}

MessageStore::MessagePtr MessageStore::PopNewest()
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    if (m_Newest.empty()) {
        return {};
    }
    MessagePtr message = m_Newest.front().message;
    RemoveLocked(message);
    return message;
}

std::size_t MessageStore::Size() const
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    return m_Newest.size();
}

// A message added twice sits in the list twice, under two numbers: every entry goes.
void MessageStore::RemoveLocked(const MessagePtr& message)
{
    for (auto entry = m_Newest.begin(); entry != m_Newest.end();) {
        if (entry->message == message) {
            auto indexed = m_ByEcn.find(entry->ecn);
            if (indexed != m_ByEcn.end() && indexed->second == message) {
                m_ByEcn.erase(indexed);
            }
            // erase returns the following entry, so only the other branch advances.
            entry = m_Newest.erase(entry);
        } else {
            ++entry;
        }
    }
    std::erase_if(m_ByEcn, [&](const auto& indexed) { return indexed.second == message; });
}

} // namespace kc::Error::detail
