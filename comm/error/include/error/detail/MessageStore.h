// The newest error messages, by number; the oldest go when more than the capacity are held.
#pragma once

#include <error/export.h>

#include <util/Mutex.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>

namespace kc::Error {
class MessageAbs;
}

namespace kc::Error::detail {

class KC_ERROR_EXPORT MessageStore
{
public:
    using MessagePtr = std::shared_ptr<MessageAbs>;
    static constexpr std::size_t Capacity = 20;

    // Drops the oldest while more than Capacity are held, then adds the message under its
    // number: the store holds at most Capacity + 1 messages.
    void Put(const MessagePtr& message);
    // Empty when the number is not stored.
    MessagePtr Find(int ecn) const;
    MessagePtr Pop(int ecn);
    MessagePtr Newest() const;
    MessagePtr PopNewest();
    std::size_t Size() const;

private:
    struct Entry
    {
        int ecn;
        MessagePtr message;
    };
    void RemoveLocked(const MessagePtr& message);

    mutable Tiller::Utility::Mutex m_Mutex;
    std::deque<Entry> m_Newest; // newest first
    std::map<int, MessagePtr> m_ByEcn;
};

} // namespace kc::Error::detail
