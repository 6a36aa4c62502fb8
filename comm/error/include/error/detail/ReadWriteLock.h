// Reader-preferring lock of the error observers; a reader may lock again while it holds it.
#pragma once

#include <error/export.h>

#include <condition_variable>
#include <mutex>

namespace kc::Error::detail {

class KC_ERROR_EXPORT ReadWriteLock
{
public:
    // Readers get in whenever no writer holds the lock, also while writers wait, so a reader
    // that locks again never waits for itself.
    void ReadLock();
    // The last reader out hands the lock straight to a waiting writer.
    void ReadUnlock();
    // Waits until no reader and no writer holds the lock.
    void WriteLock();
    // Waiting readers go first, then one waiting writer.
    void WriteUnlock();

    int WaitingWriters() const;
    int WaitingReaders() const;

private:
    static constexpr int Writer = 0x10000;

    mutable std::mutex m_Mutex;
    std::condition_variable m_ReadersWake;
    std::condition_variable m_WritersWake;
    int m_State = 0; // 0 free, the number of readers, or Writer
    int m_WaitingReaders = 0;
    int m_WaitingWriters = 0;
    int m_HandedToWriters = 0; // hand-overs not yet taken by a woken writer
};

class ReadLockGuard
{
public:
    explicit ReadLockGuard(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadLockGuard() { m_Lock.ReadUnlock(); }
    ReadLockGuard(const ReadLockGuard&) = delete;
    ReadLockGuard& operator=(const ReadLockGuard&) = delete;

private:
    ReadWriteLock& m_Lock;
};

class WriteLockGuard
{
public:
    explicit WriteLockGuard(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~WriteLockGuard() { m_Lock.WriteUnlock(); }
    WriteLockGuard(const WriteLockGuard&) = delete;
    WriteLockGuard& operator=(const WriteLockGuard&) = delete;

private:
    ReadWriteLock& m_Lock;
};

} // namespace kc::Error::detail
