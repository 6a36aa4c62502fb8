/*
 * Keeps the lock's state and counters under one mutex and lets blocked threads sleep on separate
 * conditions for readers and writers. Writers receive the lock by hand-over, whereas readers are
 * woken to take it themselves.
 */
#include "error/detail/ReadWriteLock.h"

namespace kc::Error::detail {

void ReadWriteLock::ReadLock()
{
    std::unique_lock lock(m_Mutex);
    if (m_State == Writer) {
        ++m_WaitingReaders;
        m_ReadersWake.wait(lock, [this] { return m_State != Writer; });
        --m_WaitingReaders;
    }
    ++m_State;
}

void ReadWriteLock::ReadUnlock()
{
    std::lock_guard lock(m_Mutex);
    // With one reader and one waiting writer the state goes from 1 through 0 to Writer under the
    // mutex, so nobody gets in between.
    if (--m_State == 0 && m_WaitingWriters > 0) {
        --m_WaitingWriters;
        m_State = Writer;
        ++m_HandedToWriters;
        m_WritersWake.notify_one();
    }
}

void ReadWriteLock::WriteLock()
{
    std::unique_lock lock(m_Mutex);
    if (m_State == 0) {
        m_State = Writer;
        return;
    }
    ++m_WaitingWriters;
    // The lock is already ours when a hand-over wakes us: the one who handed it set the state.
    m_WritersWake.wait(lock, [this] { return m_HandedToWriters > 0; });
    --m_HandedToWriters;
}

void ReadWriteLock::WriteUnlock()
{
    std::lock_guard lock(m_Mutex);
    if (m_WaitingReaders > 0) {
        // Woken readers test the state again, since a new writer may take the free lock before
        // them.
        m_State = 0;
        m_ReadersWake.notify_all();
    } else if (m_WaitingWriters > 0) {
        // The state stays Writer, so the lock is never free during this hand-over.
        --m_WaitingWriters;
        ++m_HandedToWriters;
        m_WritersWake.notify_one();
    } else {
        m_State = 0;
    }
}

int ReadWriteLock::WaitingWriters() const
{
    std::lock_guard lock(m_Mutex);
    return m_WaitingWriters;
}

int ReadWriteLock::WaitingReaders() const
{
    std::lock_guard lock(m_Mutex);
    return m_WaitingReaders;
}

} // namespace kc::Error::detail
