// Recursive critical section and the scoped lock on it.
#pragma once

#include <platform/CriticalSection.h>

namespace Tiller::Utility {

class Mutex
{
public:
    void Lock() { m_Section.Lock(); }
    void Unlock() { m_Section.Unlock(); }
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    Platform::CriticalSection& Section() { return m_Section; }

private:
    Platform::CriticalSection m_Section;
};

// Holds a critical section for its lifetime. A condition event leaves and re-enters the
// section through this object while it waits, and keeps the flag in step.
class ScopedCriticalSection
{
public:
    explicit ScopedCriticalSection(Platform::CriticalSection& section) : m_Section(&section)
    {
        m_Section->Lock();
        m_Locked = true;
    }
    explicit ScopedCriticalSection(Mutex& mutex) : ScopedCriticalSection(mutex.Section()) {}
    ~ScopedCriticalSection()
    {
        if (m_Locked) {
            m_Section->Unlock();
        }
    }
    ScopedCriticalSection(const ScopedCriticalSection&) = delete;
    ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

    bool IsLocked() const { return m_Locked; }
    void Leave()
    {
        if (m_Locked) {
            m_Locked = false;
            m_Section->Unlock();
        }
    }
    void Enter()
    {
        if (!m_Locked) {
            m_Section->Lock();
            m_Locked = true;
        }
    }

private:
    Platform::CriticalSection* m_Section;
    bool m_Locked = false;
};

} // namespace Tiller::Utility
