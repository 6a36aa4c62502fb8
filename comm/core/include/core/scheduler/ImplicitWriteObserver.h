// Turns a change of a registered writable value, made by another thread than the scheduler
// thread, into an implicit write.
#pragma once

#include <core/value/WriteCommand.h>

#include <platform/Thread.h>

#include <atomic>
#include <memory>

namespace kc::Scheduler {

// FrontEnd is the scheduler's active object (IOThreadId, SetIOThreadId, GetIOThreadID,
// AddImplicitWrite). OnChanged runs on the thread that changed the value; it only compares
// thread ids, reads the enabled flag and posts.
template <class FrontEnd> class ImplicitWriteObserver
{
public:
    using ProxyPtr = kc::Core::WriteCommand::ProxyPtr;

    ImplicitWriteObserver(ProxyPtr proxy, std::shared_ptr<FrontEnd> frontEnd)
        : m_Proxy(std::move(proxy)), m_FrontEnd(std::move(frontEnd))
    {}

    // Values assigned by the scheduler thread itself (reads) never produce a write.
    void OnChanged()
    {
        Platform::ThreadId schedulerThread = m_FrontEnd->IOThreadId();
        if (schedulerThread == 0) {
            schedulerThread = m_FrontEnd->GetIOThreadID();
            m_FrontEnd->SetIOThreadId(schedulerThread);
        }
        if (Platform::CurrentThreadId() == schedulerThread || !m_Enabled.load()) {
            return;
        }
        m_FrontEnd->AddImplicitWrite(std::make_shared<kc::Core::WriteCommand>(m_Proxy));
    }

    void SetEnabled(bool enabled) { m_Enabled.store(enabled); }
    bool IsEnabled() const { return m_Enabled.load(); }
    const ProxyPtr& GetProxy() const { return m_Proxy; }

private:
    ProxyPtr m_Proxy;
    std::shared_ptr<FrontEnd> m_FrontEnd;
    std::atomic<bool> m_Enabled{true};
};

} // namespace kc::Scheduler
