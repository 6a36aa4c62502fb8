// A communication of the loaded DRV.Modbus plug-in with its communication-state tag, and an error
// observer, for the plug-in's peer suites.
#pragma once

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>

#include <datamodel/Data.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <manager/Manager.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

// Counts the published error messages whose text starts with the prefix.
class ErrorCounter : public kc::Error::ObserverAbs
{
public:
    explicit ErrorCounter(std::string prefix) : m_Prefix(std::move(prefix)) {}
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        // rfind with position 0 can match only at the very start, so "Window" accepts "Window: x"
        // but not "The Window". An empty prefix would match every message, and a null message is
        // skipped.
        if (message && message->GetMessageW().rfind(m_Prefix, 0) == 0) {
            std::lock_guard lock(m_Mutex);
            // The time is taken under the lock, so entries are stored in ascending order and the
            // gap between neighbours is never negative.
            m_Times.push_back(std::chrono::steady_clock::now());
        }
    }
    int Count() const
    {
        std::lock_guard lock(m_Mutex);
        return static_cast<int>(m_Times.size());
    }
    // When each message was published.
    std::vector<std::chrono::steady_clock::time_point> Times() const
    {
        std::lock_guard lock(m_Mutex);
        // The copy is made while the lock is held, so a caller can walk the list while Notify goes
        // on adding to the original.
        return m_Times;
    }

private:
    std::string m_Prefix;
    mutable std::mutex m_Mutex;
    std::vector<std::chrono::steady_clock::time_point> m_Times;
};

// Ties one plug-in communication to the object's lifetime. Call Register for each tag first, then
// Start, which ends registration; Read and Write come after that.
class Communication
{
public:
    // Modbus TCP unless another type is given.
    explicit Communication(kc::Core::ConnectionProperties bag, uint32_t type = 0x100301u)
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        // The bag is taken by value, so these settings replace any the caller put in without
        // changing the caller's own bag.
        bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
        bag.Set("CommunicationID", type);
        m_Index = kc::Manager::Instance().CreateCommunication(bag);
        m_Proxy = kc::Manager::Instance().GetCommunication(m_Index);
        // Without a proxy the state tag is not registered and stays false; operator bool lets a
        // test notice this.
        if (m_Proxy) {
            m_Proxy.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&state));
        }
    }
    ~Communication()
    {
        // The proxy is let go before the manager closes the communication it refers to.
        m_Proxy = {};
        if (m_Index != kc::detail::Manager::NoCommunication) {
            kc::Manager::Instance().CloseCommunication(m_Index);
        }
    }
    const kc::CommunicationProxy& Proxy() const { return m_Proxy; }
    explicit operator bool() const { return static_cast<bool>(m_Proxy); }

    bool Register(const kc::Core::AddressedTag& tag) const { return m_Proxy.RegisterTag(tag); }
    bool Start() const
    {
        m_Proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        // The result is fetched only when Execute returned true, so Start needs both to succeed.
        return m_Proxy.Execute(enable) && enable.result->Get();
    }
    bool Write(std::vector<DataModel::DataAbs*> list) const
    {
        return m_Proxy.PriorityWriteSync(list);
    }
    bool Read(std::vector<DataModel::DataAbs*> list) const
    {
        return m_Proxy.PriorityReadSync(list);
    }

    // Registered by address in the constructor, so it has to outlive the communication; the
    // destructor body closes that before any member is destroyed.
    DataModel::Data<bool> state{false};

private:
    int m_Index = kc::detail::Manager::NoCommunication;
    kc::CommunicationProxy m_Proxy;
};

inline std::string LastError()
{
    auto message = kc::Error::Manager::Instance().GetLastErrorMessage();
    // The leading ": " lets the text be appended directly to a failure message; with no last error
    // nothing is added.
    return message ? ": " + message->GetMessageW() : std::string();
}

} // namespace Halyard::Test
