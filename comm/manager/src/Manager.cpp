/*
 * Puts the public manager in front of two separate objects: communications are handled by the
 * implementation it owns, error messages and observers by the process-wide error manager. The
 * outer Manager class holds the single instance, built on demand and removed by Destroy.
 */
#include "manager/Manager.h"

#include <util/LazyInstance.h>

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
    // The store belongs to the process, not to this object, so the newest message may come from
    // other code than the last failed call here.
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

namespace {
Tiller::Utility::LazyInstance<detail::Manager> g_Instance;
} // namespace

detail::Manager& Manager::Instance()
{
    return g_Instance.Get();
}

void Manager::Destroy()
{
    // References obtained from Instance earlier dangle after this call, so fetch the manager again
    // instead of keeping one across it.
    g_Instance.Destroy();
}

} // namespace kc
