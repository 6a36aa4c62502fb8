// Turns a change of a registered writable value, made by another thread than the scheduler
// thread, into an implicit write.
#pragma once

#include <core/scheduler/PlcValueThread.h>
#include <core/value/WriteCommand.h>

#include <datamodel/ChangeObserverAbs.h>

#include <platform/Thread.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace kc::Scheduler {

// FrontEnd is the scheduler's active object (IOThreadId, SetIOThreadId, GetIOThreadID,
// AddImplicitWrite). OnChanged runs on the thread that changed the value; it only compares
// thread ids, reads the enabled flag and posts. Attached to the data object of its proxy, which
// does not own it.
template <class FrontEnd> class ImplicitWriteObserver final : public DataModel::ChangeObserverAbs
{
public:
    using ProxyPtr = kc::Core::WriteCommand::ProxyPtr;

    ImplicitWriteObserver(ProxyPtr proxy, std::shared_ptr<FrontEnd> frontEnd)
        : m_Proxy(std::move(proxy)), m_FrontEnd(std::move(frontEnd))
    {}

    // Values assigned by the scheduler thread itself (reads) never produce a write, and neither
    // do values read from another PLC: a tag served by two communications must not carry a
    // value read from the one into the other.
    void OnChanged()
    {
        if (IsPlcValueThread()) {
            return;
        }
        std::lock_guard lock(m_FrontEndMutex);
        if (!m_FrontEnd) {
            return;
        }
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

    void OnChanged(DataModel::DataAbs&) override { OnChanged(); }

    // From now on changes are not forwarded, and a notification still running has ended: the
    // communication calls it before it lets its scheduler go, whichever data object still
    // holds this observer.
    void Disconnect()
    {
        std::shared_ptr<FrontEnd> frontEnd;
        {
            std::lock_guard lock(m_FrontEndMutex);
            frontEnd.swap(m_FrontEnd);
        }
        // Let go outside the lock: the last reference stops the scheduler thread, which may be
        // storing a value whose observer waits for this lock.
    }

    void SetEnabled(bool enabled) { m_Enabled.store(enabled); }
    bool IsEnabled() const { return m_Enabled.load(); }
    const ProxyPtr& GetProxy() const { return m_Proxy; }

private:
    ProxyPtr m_Proxy;
    std::mutex m_FrontEndMutex;
    std::shared_ptr<FrontEnd> m_FrontEnd;
    std::atomic<bool> m_Enabled{true};
};

} // namespace kc::Scheduler
