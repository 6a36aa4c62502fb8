#include "util/BlockingQueue.h"

namespace Tiller::Utility {

BlockingQueue::~BlockingQueue()
{
    m_Items.clear();
    m_WakeUp.WakeAll();
}

int BlockingQueue::Push(Item item)
{
    ScopedCriticalSection lock(m_Lock);
    m_Items.push_back(item);
    m_WakeUp.Signal();
    return 0;
}

BlockingQueue::Item BlockingQueue::Pop()
{
    ScopedCriticalSection lock(m_Lock);
    if (m_Items.empty()) {
        m_WakeUp.Wait(lock);
    }
    return TakeFront();
}

BlockingQueue::Item BlockingQueue::TimedPop(uint32_t ms)
{
    ScopedCriticalSection lock(m_Lock);
    if (m_Items.empty() && m_WakeUp.TimedWait(lock, ms)) {
        return TimedOut;
    }
    return TakeFront();
}

BlockingQueue::Item BlockingQueue::TakeFront()
{
    if (m_Items.empty()) {
        return NoItem;
    }
    const Item item = m_Items.front();
    m_Items.pop_front();
    return item;
}

} // namespace Tiller::Utility
