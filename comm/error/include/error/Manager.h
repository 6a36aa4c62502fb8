// The process-wide error manager: stores messages, hands out their numbers and publishes them.
#pragma once

#include <error/Types.h>
#include <error/detail/EcnCounter.h>
#include <error/detail/MessageStore.h>
#include <error/detail/ReadWriteLock.h>
#include <error/export.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kc::Error {

class MessageAbs;
class ObserverAbs;

namespace detail {

// Every operation is safe from any thread.
class KC_ERROR_EXPORT Manager
{
public:
    using MessagePtr = std::shared_ptr<MessageAbs>;
    using ObserverPtr = std::shared_ptr<ObserverAbs>;

    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Numbers and stores the message; NoECN for an empty pointer, which is not stored.
    int Add(const MessagePtr& message);
    // The stored message, left in the store; a new "Error not resolvable" message when there is
    // none.
    MessagePtr GetErrorMessage(int ecn) const;
    // As GetErrorMessage, but a found message leaves the store.
    MessagePtr GetAndPopErrorMessage(int ecn);
    // The newest stored message, or an empty pointer.
    MessagePtr GetLastErrorMessage() const;
    MessagePtr GetAndPopLastErrorMessage();
    // Takes the message out of the store and hands it to every observer in registration order,
    // on the calling thread.
    void Publish(int ecn);

    // A second registration of the same observer adds a second entry.
    void RegisterObserver(const ObserverPtr& observer);
    // Removes every entry of that observer.
    void UnregisterObserver(const ObserverPtr& observer);
    void UnregisterAllErrorObservers();

    Language::Code GetLanguage() const { return m_Language; }

private:
    const Language::Code m_Language;
    MessageStore m_Store;
    EcnCounter m_LastECN;
    std::vector<ObserverPtr> m_Observers;
    mutable ReadWriteLock m_ObserverLock;
};

} // namespace detail

class KC_ERROR_EXPORT Manager
{
public:
    // Created on first use; safe from several threads at once.
    static detail::Manager& Instance();
    // Drops the manager with its messages and observers; a later Instance makes a new one. Must
    // not run while other threads use the manager. Harmless when there is none.
    static void Destroy();
};

} // namespace kc::Error
