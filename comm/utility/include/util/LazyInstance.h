// A process-wide object made on first use, with an idempotent Destroy: the libraries' singletons.
#pragma once

#include <util/Mutex.h>

#include <atomic>

namespace Tiller::Utility {

template <class T> class LazyInstance
{
public:
    // Safe from several threads at once; the object is made once.
    T& Get()
    {
        T* instance = m_Instance.load(std::memory_order_acquire);
        if (instance == nullptr) {
            ScopedCriticalSection lock(m_Mutex);
            instance = m_Instance.load(std::memory_order_relaxed);
            if (instance == nullptr) {
                instance = new T();
                m_Instance.store(instance, std::memory_order_release);
            }
        }
        return *instance;
    }

    // Deletes the object; a later Get makes a new one. Must not race with users of the object.
    void Destroy()
    {
        ScopedCriticalSection lock(m_Mutex);
        delete m_Instance.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<T*> m_Instance{nullptr};
    Mutex m_Mutex;
};

} // namespace Tiller::Utility
