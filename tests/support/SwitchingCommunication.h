// A PLC communication that records the switching commands it is given (on, off, quiet, counter
// reset, data synchronisation) and answers them as the test says, and a record that hands such
// communications out by communication index.
#pragma once

#include <tags/CommunicationRecord.h>

#include <core/command/Commands.h>
#include <manager/CommunicationAbs.h>
#include <manager/Manager.h>
#include <util/Promise.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

// Execute sorts each command by its dynamic type, appends a short word to a log and answers it
// from the public fields the test has set. Switches are answered with a future, while an accepted
// synchronisation leaves its completion in a queue until the test calls FinishSync. One lock
// covers the log and the queue, so commands may come from another thread than the one that
// inspects them. The record below maps communication indexes to these objects and shares their
// ownership with the test.
class SwitchingCommunication final : public kc::Core::CommunicationAbs
{
public:
    // False: an on/off switch is accepted but never reported done.
    bool answerSwitch = true;
    // The result of the synchronisation's start.
    bool acceptSync = true;
    // Not empty: every command throws std::logic_error with this text, as an emulated
    // communication does for a kind it refuses.
    std::string throws;

    // The command arrives const, so a switch's answer travels back through its result member,
    // which can be assigned even then.
    bool Execute(const kc::Core::Command::Abs& command) override
    {
        namespace C = kc::Core::Command;
        std::lock_guard guard(m_Lock);
        // Checked before anything is logged: a command that throws leaves no trace in Commands().
        if (!throws.empty()) {
            throw std::logic_error(throws);
        }
        if (auto* off = dynamic_cast<const C::DisableCommunication*>(&command)) {
            off->result = Switch("off");
        } else if (auto* on = dynamic_cast<const C::EnableCommunication*>(&command)) {
            on->result = Switch("on");
        } else if (dynamic_cast<const C::DisableErrorReporting*>(&command)) {
            // The word names the silence, not the reporting: disabling error reporting logs "quiet
            // on", enabling it "quiet off".
            m_Commands.push_back("quiet on");
        } else if (dynamic_cast<const C::EnableErrorReporting*>(&command)) {
            m_Commands.push_back("quiet off");
        } else if (dynamic_cast<const C::ResetValueCounters*>(&command)) {
            m_Commands.push_back("reset counters");
        } else if (auto* sync = dynamic_cast<const C::ReadAllRegisteredTags*>(&command)) {
            m_Commands.push_back("sync");
            // A refused synchronisation is already in the log, but its completion is not kept, so
            // PendingSyncs does not count it.
            if (!acceptSync) {
                return false;
            }
            m_Syncs.push_back(sync->completion);
        } else {
            // Kinds not listed above are accepted too; the entry lets a test notice that something
            // unexpected came.
            m_Commands.push_back("other");
        }
        return true;
    }

    std::vector<std::string> Commands() const
    {
        std::lock_guard guard(m_Lock);
        return m_Commands;
    }
    std::size_t PendingSyncs() const
    {
        std::lock_guard guard(m_Lock);
        return m_Syncs.size();
    }
    // Ends the oldest synchronisation, on the calling thread as a communication's own would.
    void FinishSync(bool success)
    {
        // Needs a pending synchronisation, since front() on an empty queue is undefined;
        // PendingSyncs tells. The completion is taken out under the lock but called after its
        // release, so other threads can issue commands or read the log while it runs.
        kc::Core::Completion completion;
        {
            std::lock_guard guard(m_Lock);
            completion = m_Syncs.front();
            m_Syncs.pop_front();
        }
        if (completion) {
            completion(success);
        }
    }

    // From here on, requests report success without touching data, and the completions they are
    // handed are not called. A caller that waits for one of them would wait in vain.
    bool PriorityReadSync(const kc::Core::DataList&) override { return true; }
    bool PriorityReadAsync(const kc::Core::DataList&, kc::Core::Completion) override
    {
        return true;
    }
    bool PriorityWriteSync(const kc::Core::DataList&) override { return true; }
    bool PriorityWriteAsync(const kc::Core::DataList&, kc::Core::Completion) override
    {
        return true;
    }
    int Init(kc::Core::ConnectionProperties&) override { return 0; }
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>&) override {}
    bool RegisterTag(const kc::Core::Tag::Special::Base&) override { return true; }
    bool RegisterTag(const kc::Core::AddressedTag&) override { return true; }
    void RegistrationFinished() override {}
    bool Subscribe(const kc::Core::DataList&, const kc::Core::DataList&,
                   kc::Core::Completion) override
    {
        return true;
    }
    bool Subscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribeAll() override { return true; }
    // Stays true even after an "off" command; the log is what shows the switching.
    bool isCommunicationEnabled() override { return true; }

private:
    // Takes no lock itself and relies on Execute holding it. With answerSwitch false the promise
    // goes out of scope without a value, so the caller holds a future that nothing here fulfils.
    kc::Core::Command::BoolFuture Switch(const char* what)
    {
        m_Commands.push_back(what);
        const Tiller::Utility::Promise<bool> promise;
        if (answerSwitch) {
            promise.SetValue(true);
        }
        return promise.GetFuture();
    }

    // Mutable so that the const readers Commands and PendingSyncs can take it.
    mutable std::recursive_mutex m_Lock;
    std::vector<std::string> m_Commands;
    std::deque<kc::Core::Completion> m_Syncs;
};

class SwitchingCommunicationRecord final : public Tag::CommunicationRecordAbs
{
public:
    // A second Add for the same index replaces the entry: the earlier object lives on while the
    // test holds it, but is no longer handed out.
    std::shared_ptr<SwitchingCommunication> Add(std::uint8_t index)
    {
        auto communication = std::make_shared<SwitchingCommunication>();
        m_Entries[index] = communication;
        return communication;
    }
    // The index doubles as the manager number: after Add(3), index 3 gives 3 and index 4 gives
    // NoCommunication.
    int GetManagerNumber(std::uint8_t index) const override
    {
        return m_Entries.count(index) != 0 ? index : kc::detail::Manager::NoCommunication;
    }
    kc::CommunicationProxy GetCommunication(std::uint8_t index) const override
    {
        const auto found = m_Entries.find(index);
        return found == m_Entries.end() ? kc::CommunicationProxy()
                                        : kc::CommunicationProxy(found->second);
    }

private:
    std::map<std::uint8_t, std::shared_ptr<SwitchingCommunication>> m_Entries;
};

} // namespace Halyard::Test
