// One-shot value handed from a producer thread to a consumer.
#pragma once

#include <util/ConditionEvent.h>
#include <util/Mutex.h>
#include <util/SpinWait.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Tiller::Utility {

namespace detail {

// The state a promise and its futures share. Every Set adds one pending count (at most
// MaximumCount) and every Get takes one: a Get that starts after Set returns at once, a second
// Get waits for another Set. A Get first spins briefly, since the answer of a request often
// comes within a network round trip, and only then sleeps; Set wakes a sleeper only when there
// is one.
template <typename T> class FutureImpl
{
public:
    static constexpr uint32_t MaximumCount = ConditionEvent::MaximumCount;
    static constexpr std::chrono::microseconds SpinLimit{250};

    void Set(const T& value)
    {
        ScopedCriticalSection lock(m_Section);
        m_Value = value;
        if (m_Pending.load(std::memory_order_relaxed) < MaximumCount) {
            m_Pending.fetch_add(1, std::memory_order_release);
        }
        if (m_Sleepers > 0) {
            m_Event.Signal();
        }
    }

    T Get()
    {
        if (m_Pending.load(std::memory_order_acquire) == 0) {
            SpinUntil([this] { return m_Pending.load(std::memory_order_acquire) > 0; }, SpinLimit);
        }
        ScopedCriticalSection lock(m_Section);
        while (m_Pending.load(std::memory_order_relaxed) == 0) {
            ++m_Sleepers;
            m_Event.Wait(lock);
            --m_Sleepers;
        }
        m_Pending.fetch_sub(1, std::memory_order_relaxed);
        return m_Value;
    }

    // Get with a bound: false, taking nothing, when no Set came within ms milliseconds.
    bool GetFor(uint32_t ms, T& value)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ScopedCriticalSection lock(m_Section);
        while (m_Pending.load(std::memory_order_relaxed) == 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            ++m_Sleepers;
            m_Event.TimedWait(lock, static_cast<uint32_t>(left.count()));
            --m_Sleepers;
        }
        m_Pending.fetch_sub(1, std::memory_order_relaxed);
        value = m_Value;
        return true;
    }

private:
    T m_Value{};
    Platform::CriticalSection m_Section;
    ConditionEvent m_Event;
    // Changed only under m_Section; atomic so that a spinning Get may look without the lock.
    std::atomic<uint32_t> m_Pending{0};
    uint32_t m_Sleepers = 0;
};

} // namespace detail

template <typename T> class Promise
{
public:
    using Future = std::shared_ptr<detail::FutureImpl<T>>;

    Promise() : m_State(std::make_shared<detail::FutureImpl<T>>()) {}

    Future GetFuture() const { return m_State; }
    void SetValue(const T& value) const { m_State->Set(value); }

private:
    Future m_State;
};

} // namespace Tiller::Utility
