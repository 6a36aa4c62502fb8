// The answer of a scheduler request: its completion, then its promise, each at most once.
#pragma once

#include <manager/CoreTypes.h>
#include <util/Promise.h>

#include <utility>

namespace kc::Scheduler::detail {

// Process and Abandon run on one thread at a time, so the flags need no lock.
template <class T> class Reply
{
public:
    using Future = typename Tiller::Utility::Promise<T>::Future;

    Future GetFuture() const { return m_Promise.GetFuture(); }

    void Set(const T& value)
    {
        if (!m_Set) {
            m_Set = true;
            m_Promise.SetValue(value);
        }
    }
    bool IsSet() const { return m_Set; }

private:
    Tiller::Utility::Promise<T> m_Promise;
    bool m_Set = false;
};

// A completion that remembers having been called, so that an abandoned request does not call
// it a second time.
class OnceCompletion
{
public:
    explicit OnceCompletion(kc::Core::Completion completion) : m_Completion(std::move(completion))
    {}

    void Call(bool result)
    {
        if (m_Called) {
            return;
        }
        m_Called = true;
        if (m_Completion) {
            m_Completion(result);
        }
    }
    // The callable handed to a scheduler operation; valid while this object lives.
    kc::Core::Completion Forwarder()
    {
        return [this](bool result) { Call(result); };
    }

private:
    kc::Core::Completion m_Completion;
    bool m_Called = false;
};

} // namespace kc::Scheduler::detail
