// FIFO of pointer-sized items between threads, the queue of a worker thread.
#pragma once

#include <util/ConditionEvent.h>
#include <util/Mutex.h>

#include <cstdint>
#include <deque>

namespace Tiller::Utility {

// Item 0 means "woken without an item" (a stale count), and 1, only from TimedPop, "nothing
// arrived in time": producers never push those values. Ownership of a pointer item passes to
// the consumer that takes it. Owners stop and join their consumers before the queue goes.
class BlockingQueue
{
public:
    using Item = uintptr_t;
    static constexpr Item NoItem = 0;
    static constexpr Item TimedOut = 1;

    BlockingQueue() = default;
    ~BlockingQueue();
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // Appends at the back and wakes one waiter. Returns 0.
    int Push(Item item);
    // The oldest item, waiting once when empty; NoItem when woken with nothing.
    Item Pop();
    // As Pop, but TimedOut when nothing came within ms.
    Item TimedPop(uint32_t ms);
    // Without locking or waiting: NoItem when empty, else the oldest item. Callers hold Lock().
    Item TakeFront();

    Mutex& Lock() { return m_Lock; }

private:
    ConditionEvent m_WakeUp;
    Mutex m_Lock;
    std::deque<Item> m_Items;
};

} // namespace Tiller::Utility
