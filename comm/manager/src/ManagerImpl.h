// The communication manager's state: loader, communication list and registrar.
#pragma once

#include "manager/CommunicationProxy.h"
#include "manager/DriverContract.h"

#include <util/Mutex.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kc::Plugin {
class Manager;
}

namespace kc::detail {

class ManagerImpl
{
public:
    ManagerImpl();
    ~ManagerImpl();
    ManagerImpl(const ManagerImpl&) = delete;
    ManagerImpl& operator=(const ManagerImpl&) = delete;

    int CreateCommunication(const Core::ConnectionProperties& properties);
    CommunicationProxy GetCommunication(int index) const;
    unsigned int GetNumCommunications() const;
    void CloseCommunication(int index);
    void CloseCommunication(const CommunicationProxy& proxy);
    void FreeLibrariesOnDestruction(bool free);

private:
    // Destroys the error manager when the manager goes, after the communications and before the
    // libraries: stored messages may have been made by a driver's code.
    struct ErrorManagerGuard
    {
        ErrorManagerGuard() = default;
        ~ErrorManagerGuard();
        ErrorManagerGuard(const ErrorManagerGuard&) = delete;
        ErrorManagerGuard& operator=(const ErrorManagerGuard&) = delete;
    };

    bool LoadDriver(Core::ConnectionProperties& properties);
    int Create(Core::ConnectionProperties& properties);

    // Members go in reverse order: the registrar forgets its creators, the list lets go of the
    // communications, the error manager goes, and last the loader reference.
    std::shared_ptr<Plugin::Manager> m_PluginManager;
    ErrorManagerGuard m_ErrorManagerGuard;
    std::vector<std::shared_ptr<Core::CommunicationAbs>> m_Communications;
    Core::Registrar m_Registrar;

    // Creation runs driver code (Register, creators, Init) that may come back into the manager.
    Tiller::Utility::Mutex m_CreationMutex;
    // Proxies are fetched from several threads while another may close a communication.
    mutable std::mutex m_ListMutex;
};

} // namespace kc::detail
