// A PLC communication that answers from the test's script and records every call, and the record
// of the communication creation that hands it out by communication index.
#pragma once

#include <tags/CommunicationRecord.h>

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>
#include <manager/CommunicationAbs.h>
#include <manager/Manager.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Halyard::Test {

// Answers transfers and commands from scripted fields and logs them in two separate lists. Reads
// and writes of all four kinds go through Transfer, which logs the call, runs the hook and takes
// the next scripted result; commands go through Execute, which sorts them by their dynamic type.
// Completions are either called during the request or queued for the test to answer later. One
// recursive lock guards the logs and queues, because hooks and some completions run while it is
// held. FakeCommunicationRecord then finds such fakes by communication index.
class FakeCommunication final : public kc::Core::CommunicationAbs
{
public:
    // Subscribe logs here too, under "subscribe" and with its first list only.
    struct Call
    {
        std::string what; // "read", "write", "read async", "write async"
        kc::Core::DataList list;
    };
    // Which fields are filled depends on the command: data for "hold" and "release", list for
    // "written". A question for the name is logged as "name".
    struct CommandCall
    {
        std::string what; // "sync", "hold", "release", "written", "all off", "all on", "other"
        DataModel::DataAbs* data = nullptr;
        kc::Core::DataList list;
    };

    // Results of the synchronous transfers in order; true once the script is used up.
    std::deque<bool> results;
    // The command's own result.
    bool executeResult = true;
    // The communication's own name.
    std::string name;
    // Data synchronisation: call the completion at once with this, or keep it for later.
    bool syncAnswersAtOnce = false;
    // Used only while syncAnswersAtOnce is set; a kept synchronisation gets its answer from
    // AnswerSync.
    bool syncAnswer = true;
    // Special tags: accepted or refused.
    bool acceptTags = true;
    // isCommunicationEnabled.
    bool enabled = true;
    // Asynchronous reads keep their completion (AnswerRead answers it) instead of answering.
    bool keepReadCompletions = false;
    // What HasAnswered tells; unset, the command is not known (and not recorded).
    std::optional<bool> answered;
    // Runs inside every transfer, before it answers.
    std::function<void(const kc::Core::DataList&)> onTransfer;

    bool Execute(const kc::Core::Command::Abs& command) override
    {
        // Held for the whole command, including a completion called below. That completion may
        // call back into this object on the same thread, but must not wait for another thread that
        // needs the lock.
        std::lock_guard guard(m_Lock);
        // Handled ahead of the rest so that it leaves no entry in commands. With answered set to
        // false the command succeeds and reports false; with answered unset the call itself
        // returns false.
        if (auto* asked = dynamic_cast<const kc::Core::Command::HasAnswered*>(&command)) {
            asked->answered = answered.value_or(false);
            return answered.has_value();
        }
        CommandCall call;
        if (auto* sync = dynamic_cast<const kc::Core::Command::ReadAllRegisteredTags*>(&command)) {
            call.what = "sync";
            // Both conditions are needed for an immediate answer, so a command without a
            // completion is queued even when syncAnswersAtOnce is set.
            if (syncAnswersAtOnce && sync->completion) {
                // This runs before the entry is added below, so commands issued from the
                // completion appear in the log ahead of their "sync".
                sync->completion(syncAnswer);
            } else {
                pendingSyncs.push_back(sync->completion);
            }
        } else if (auto* change =
                       dynamic_cast<const kc::Core::Command::ChangeImplicitWriteFwdState*>(
                           &command)) {
            // Any state other than Disable is logged as "release".
            call.what = change->state == change->Disable ? "hold" : "release";
            call.data = change->data;
        } else if (auto* written =
                       dynamic_cast<const kc::Core::Command::RemoveImplicitWrites*>(&command)) {
            call.what = "written";
            call.list = written->list;
        } else if (dynamic_cast<const kc::Core::Command::TurnOffImplicitWrites*>(&command)) {
            call.what = "all off";
        } else if (dynamic_cast<const kc::Core::Command::TurnOnImplicitWrites*>(&command)) {
            call.what = "all on";
        } else if (auto* asked =
                       dynamic_cast<const kc::Core::Command::GetCommunicationName*>(&command)) {
            call.what = "name";
            // The answer is written into the command object itself, which is how the caller gets
            // it.
            asked->name = name;
        } else {
            call.what = "other";
        }
        commands.push_back(call);
        // The result is the same for each logged command and does not affect logging: with
        // executeResult false the command is still recorded, and a completion may already have
        // been called.
        return executeResult;
    }
    bool PriorityReadSync(const kc::Core::DataList& list) override
    {
        return Transfer("read", list);
    }
    bool PriorityReadAsync(const kc::Core::DataList& list, kc::Core::Completion completion) override
    {
        // The transfer is done on the caller's thread before this method returns, so the hook has
        // run and the result is used up even if the completion is kept.
        const bool result = Transfer("read async", list);
        if (keepReadCompletions) {
            std::lock_guard guard(m_Lock);
            pendingReads.push_back(completion);
            // A kept read reports that it was accepted, whatever the script said. With results
            // holding one false, this returns true and the next transfer no longer sees that
            // false.
            return true;
        }
        // Transfer has released the lock by now, so the completion may start further transfers. An
        // empty completion is allowed.
        if (completion) {
            completion(result);
        }
        return result;
    }
    bool PriorityWriteSync(const kc::Core::DataList& list) override
    {
        return Transfer("write", list);
    }
    bool PriorityWriteAsync(const kc::Core::DataList& list,
                            kc::Core::Completion completion) override
    {
        // Writes answer at once in every case; keepReadCompletions has no effect on them.
        const bool result = Transfer("write async", list);
        if (completion) {
            completion(result);
        }
        return result;
    }
    int Init(kc::Core::ConnectionProperties&) override { return 0; }
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>&) override {}
    bool RegisterTag(const kc::Core::Tag::Special::Base& tag) override
    {
        std::lock_guard guard(m_Lock);
        // Recorded before the answer, so refused tags are listed as well.
        specialTags.push_back({KindOf(tag), tag.GetData()});
        return acceptTags;
    }
    bool RegisterTag(const kc::Core::AddressedTag&) override { return true; }
    void RegistrationFinished() override {}
    bool Subscribe(const kc::Core::DataList& subscribe, const kc::Core::DataList&,
                   kc::Core::Completion) override
    {
        std::lock_guard guard(m_Lock);
        // The completion is neither called nor kept, so a test must not wait for it.
        calls.push_back({"subscribe", subscribe});
        return true;
    }
    bool Subscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribeAll() override { return true; }
    bool isCommunicationEnabled() override { return enabled; }

    std::vector<Call> Calls() const
    {
        // Returns a copy made under the lock, so a test can walk through it while other threads go
        // on transferring. Reading the public vector directly has no such protection.
        std::lock_guard guard(m_Lock);
        return calls;
    }
    std::vector<std::string> CommandNames() const
    {
        std::lock_guard guard(m_Lock);
        std::vector<std::string> names;
        // Names come in the order the entries were added, which makes a whole command sequence
        // comparable in one step.
        for (const CommandCall& call : commands) {
            names.push_back(call.what);
        }
        return names;
    }
    // Answers the oldest kept data synchronisation.
    void AnswerSync(bool success)
    {
        kc::Core::Completion completion;
        {
            // The completion is taken out under the lock but called after its release, so it can
            // issue commands or let other threads in. At least one synchronisation must be pending
            // and its completion must be callable, since neither is checked.
            std::lock_guard guard(m_Lock);
            completion = pendingSyncs.front();
            pendingSyncs.pop_front();
        }
        completion(success);
    }

    std::vector<Call> calls;
    std::vector<CommandCall> commands;
    std::deque<kc::Core::Completion> pendingSyncs;
    std::deque<kc::Core::Completion> pendingReads;
    std::vector<std::pair<std::string, DataModel::DataAbs*>> specialTags;

private:
    // Turns a special tag into a short name by double dispatch: the tag's Accept picks the
    // overload, and that overload stores the name through Is. Kinds without an overload here
    // arrive in VisitOther.
    struct KindVisitor final : kc::Core::Tag::Special::VisitorAbs
    {
        bool Visit(const kc::Core::Tag::Special::ServedValuesTag&) override { return Is("served"); }
        bool Visit(const kc::Core::Tag::Special::FailedValuesTag&) override { return Is("failed"); }
        bool Visit(const kc::Core::Tag::Special::NameTag&) override { return Is("name"); }
        bool Visit(const kc::Core::Tag::Special::CommunicationStateTag&) override
        {
            return Is("state");
        }
        bool VisitOther(const kc::Core::Tag::Special::Base&) override { return Is("other"); }
        bool Is(const char* name)
        {
            kind = name;
            return true;
        }
        std::string kind;
    };
    static std::string KindOf(const kc::Core::Tag::Special::Base& tag)
    {
        KindVisitor visitor;
        // The name is read right after this call; if no overload were reached, it would stay
        // empty.
        tag.Accept(visitor);
        return visitor.kind;
    }

    bool Transfer(const char* what, const kc::Core::DataList& list)
    {
        std::lock_guard guard(m_Lock);
        // Logged before the hook runs, so the hook already finds its own transfer in Calls().
        calls.push_back({what, list});
        // The hook runs with the lock held. It may use this object again on the same thread, and
        // other threads have to wait until it returns.
        if (onTransfer) {
            onTransfer(list);
        }
        // Checked after the hook, so the hook can still push the result for its own transfer. With
        // results holding only false, the first transfer fails and the second succeeds.
        if (results.empty()) {
            return true;
        }
        const bool result = results.front();
        results.pop_front();
        return result;
    }

    // Recursive because hooks and immediate sync completions call back in while it is held; a
    // plain mutex would deadlock there. Mutable so that the const getters can lock it.
    mutable std::recursive_mutex m_Lock;
};

// Communication index -> the fake of that index (and the manager number it would have).
class FakeCommunicationRecord final : public Tag::CommunicationRecordAbs
{
public:
    std::shared_ptr<FakeCommunication> Add(std::uint8_t index, int managerNumber)
    {
        auto communication = std::make_shared<FakeCommunication>();
        // Adding an index again replaces its entry. The earlier fake lives on only as long as
        // somebody else holds it.
        m_Entries[index] = {managerNumber, communication};
        return communication;
    }
    int GetManagerNumber(std::uint8_t index) const override
    {
        // An unknown index gives NoCommunication rather than an exception, and the lookup adds no
        // entry.
        const auto found = m_Entries.find(index);
        return found == m_Entries.end() ? kc::detail::Manager::NoCommunication
                                        : found->second.number;
    }
    kc::CommunicationProxy GetCommunication(std::uint8_t index) const override
    {
        const auto found = m_Entries.find(index);
        // An unknown index gives a default-constructed proxy.
        return found == m_Entries.end() ? kc::CommunicationProxy()
                                        : kc::CommunicationProxy(found->second.communication);
    }

private:
    struct Entry
    {
        int number = kc::detail::Manager::NoCommunication;
        std::shared_ptr<FakeCommunication> communication;
    };
    std::map<std::uint8_t, Entry> m_Entries;
};

} // namespace Halyard::Test
