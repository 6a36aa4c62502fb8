#include "manager/Manager.h"

#include "ManagerImpl.h"

#include <error/Manager.h>

#include <util/Mutex.h>

namespace kc {

namespace detail {

Manager::Manager() : m_Impl(std::make_shared<ManagerImpl>()) {}

Manager::~Manager() = default;

int Manager::CreateCommunication(const Core::ConnectionProperties& properties)
{
    return m_Impl->CreateCommunication(properties);
}

CommunicationProxy Manager::GetCommunication(int index) const
{
    return m_Impl->GetCommunication(index);
}

unsigned int Manager::GetNumCommunications() const
{
    return m_Impl->GetNumCommunications();
}

void Manager::CloseCommunication(int index)
{
    m_Impl->CloseCommunication(index);
}

void Manager::CloseCommunication(const CommunicationProxy& proxy)
{
    m_Impl->CloseCommunication(proxy);
}

std::shared_ptr<Error::MessageAbs> Manager::GetLastErrorMessage(bool pop) const
{
    Error::detail::Manager& errors = Error::Manager::Instance();
    return pop ? errors.GetAndPopLastErrorMessage() : errors.GetLastErrorMessage();
}

void Manager::RegisterErrorObserver(const std::shared_ptr<Error::ObserverAbs>& observer)
{
    Error::Manager::Instance().RegisterObserver(observer);
}

void Manager::UnregisterErrorObserver(const std::shared_ptr<Error::ObserverAbs>& observer)
{
    Error::Manager::Instance().UnregisterObserver(observer);
}

void Manager::UnregisterAllErrorObservers()
{
    Error::Manager::Instance().UnregisterAllErrorObservers();
}

void Manager::FreeLibrariesOnDestruction(bool free)
{
    m_Impl->FreeLibrariesOnDestruction(free);
}

} // namespace detail

std::atomic<detail::Manager*> Manager::Instance_{nullptr};
Tiller::Utility::Mutex Manager::m_Mutex;

detail::Manager& Manager::Instance()
{
    detail::Manager* instance = Instance_.load(std::memory_order_acquire);
    if (instance == nullptr) {
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        instance = Instance_.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = new detail::Manager();
            Instance_.store(instance, std::memory_order_release);
        }
    }
    return *instance;
}

void Manager::Destroy()
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    delete Instance_.exchange(nullptr, std::memory_order_acq_rel);
}

} // namespace kc
