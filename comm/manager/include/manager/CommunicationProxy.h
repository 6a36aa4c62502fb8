// The shared and the weak handle through which the runtime calls a communication.
#pragma once

#include <manager/CommunicationAbs.h>
#include <manager/export.h>

#include <memory>

namespace kc {

class CommunicationProxyWeak;

// Takes no lock and adds no thread: every call runs on the caller's thread up to the
// communication. An empty proxy answers false, does nothing, or calls the completion with false
// on the caller's thread before returning.
class KC_MANAGER_EXPORT CommunicationProxy
{
public:
    CommunicationProxy() = default;
    explicit CommunicationProxy(std::shared_ptr<Core::CommunicationAbs> communication)
        : m_Communication(std::move(communication))
    {}
    // Empty when the communication is gone.
    explicit CommunicationProxy(const CommunicationProxyWeak& weak);

    explicit operator bool() const { return m_Communication != nullptr; }
    bool IsEmpty() const { return m_Communication == nullptr; }
    // The communication object; null for an empty proxy.
    Core::CommunicationAbs* Get() const { return m_Communication.get(); }
    bool operator==(const CommunicationProxy& other) const { return Get() == other.Get(); }

    bool Execute(const Core::Command::Abs& command) const;
    bool PriorityReadSync(const Core::DataList& list) const;
    bool PriorityReadAsync(const Core::DataList& list, const Core::Completion& completion) const;
    bool PriorityWriteSync(const Core::DataList& list) const;
    bool PriorityWriteAsync(const Core::DataList& list, const Core::Completion& completion) const;
    bool RegisterTag(const Core::Tag::Special::Base& tag) const;
    bool RegisterTag(const Core::AddressedTag& tag) const;
    void RegistrationFinished() const;
    bool Subscribe(const Core::DataList& subscribe, const Core::DataList& unsubscribe,
                   const Core::Completion& completion) const;
    bool Subscribe(const Core::DataList& list, const Core::Completion& completion) const;
    bool UnSubscribe(const Core::DataList& list, const Core::Completion& completion) const;
    bool UnSubscribeAll() const;
    bool isCommunicationEnabled() const;

private:
    friend class CommunicationProxyWeak;
    std::shared_ptr<Core::CommunicationAbs> m_Communication;
};

// Observes a communication without keeping it alive.
class KC_MANAGER_EXPORT CommunicationProxyWeak
{
public:
    CommunicationProxyWeak() = default;
    explicit CommunicationProxyWeak(const std::shared_ptr<Core::CommunicationAbs>& communication);
    CommunicationProxyWeak(const CommunicationProxy& proxy);
    ~CommunicationProxyWeak();
    CommunicationProxyWeak(const CommunicationProxyWeak&) = default;
    CommunicationProxyWeak& operator=(const CommunicationProxyWeak&) = default;

    // A proxy sharing the communication while it exists, else an empty one; safe against the
    // communication being destroyed at the same time on another thread.
    CommunicationProxy Lock() const;

private:
    std::weak_ptr<Core::CommunicationAbs> m_Communication;
};

} // namespace kc
