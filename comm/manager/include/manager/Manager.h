// The process-wide communication manager: creates communications from their connection
// properties and hands them out by index.
#pragma once

#include <manager/CommunicationProxy.h>
#include <manager/CoreTypes.h>
#include <manager/export.h>

#include <atomic>
#include <memory>

namespace Tiller::Utility {
class Mutex;
}

namespace kc::Error {
class MessageAbs;
class ObserverAbs;
} // namespace kc::Error

namespace kc {

namespace detail {

class ManagerImpl;

class KC_MANAGER_EXPORT Manager
{
public:
    // Returned by CreateCommunication on failure and accepted (and ignored) by the index calls.
    static constexpr int NoCommunication = 2147483647;

    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Loads the driver named by "LibraryPath" (a file name in the driver directory), creates the
    // communication of type "CommunicationID" and initialises it with a copy of the properties.
    // Returns its index, or NoCommunication with the reason as the error store's newest message.
    int CreateCommunication(const Core::ConnectionProperties& properties);
    // Empty for an index without a communication.
    CommunicationProxy GetCommunication(int index) const;
    unsigned int GetNumCommunications() const;
    // Drops the list's reference; the entries behind move down by one. Proxies keep the
    // communication alive until the last one goes.
    void CloseCommunication(int index);
    void CloseCommunication(const CommunicationProxy& proxy);

    // The error store's newest message, taken out of the store when pop is true; empty when none.
    std::shared_ptr<Error::MessageAbs> GetLastErrorMessage(bool pop) const;
    void RegisterErrorObserver(const std::shared_ptr<Error::ObserverAbs>& observer);
    void UnregisterErrorObserver(const std::shared_ptr<Error::ObserverAbs>& observer);
    void UnregisterAllErrorObservers();

    // False leaves every driver library loaded until the process ends (default true).
    void FreeLibrariesOnDestruction(bool free);

private:
    std::shared_ptr<ManagerImpl> m_Impl;
};

} // namespace detail

class KC_MANAGER_EXPORT Manager
{
public:
    // Created on first use; safe from several threads at once.
    static detail::Manager& Instance();
    // Destroys the manager, and with it the error manager; harmless when there is none.
    static void Destroy();
};

} // namespace kc
