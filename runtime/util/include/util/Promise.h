// One-shot value handed from a producer thread to a consumer.
#pragma once

#include <util/ConditionEvent.h>
#include <util/Mutex.h>

#include <memory>

namespace Tiller::Utility {

namespace detail {

// The state a promise and its futures share. The set event is one semaphore count: a Get that
// starts after Set returns at once, a second Get waits for another Set.
template <typename T>
class FutureImpl
{
public:
    void Set(const T& value)
    {
        ScopedCriticalSection lock(m_Section);
        m_Value = value;
        m_Event.Signal();
    }

    T Get()
    {
        ScopedCriticalSection lock(m_Section);
        m_Event.Wait(lock);
        return m_Value;
    }

private:
    T m_Value{};
    Platform::CriticalSection m_Section;
    ConditionEvent m_Event;
};

}  // namespace detail

template <typename T>
class Promise
{
public:
    using Future = std::shared_ptr<detail::FutureImpl<T>>;

    Promise() : m_State(std::make_shared<detail::FutureImpl<T>>()) {}

    Future GetFuture() const { return m_State; }
    void SetValue(const T& value) const { m_State->Set(value); }

private:
    Future m_State;
};

}  // namespace Tiller::Utility
