// A communication that keeps every tag registered with it and runs the commands of the start-up
// through its own executor, recording each by name; and a creator that makes readable tag
// addresses, so that tests see which address reached which tag.
#pragma once

#include <linkpatchbay/CreatorAbs.h>
#include <linkpatchbay/GfxPlcAddressSymbolic.h>
#include <linkpatchbay/NumericTagAddress.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/CommunicationAbs.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

// Poses as a PLC connection that transfers no data: it stores what is registered, accepts reads
// and writes without touching their values, and notes commands by name. Execute lets the command
// call back the Visit overload for its own type, which records a word and, for a few commands,
// changes the state or fills in an answer. The accessors return copies made under one lock, so a
// test may look while another thread registers or executes.
class RecordingCommunication final : public kc::Core::CommunicationAbs,
                                     private kc::Core::Command::Executor
{
public:
    // Refuses the registrations for which it gives false; accepts all when empty.
    std::function<bool(const kc::Core::AddressedTag&)> accept;
    // The enable and disable commands overwrite this, and both ways of asking, the command and
    // isCommunicationEnabled, report it.
    bool enabled = true;
    // The answer to special tags, whose data objects are recorded.
    bool acceptSpecial = true;
    std::string name = "PLC";

    // Returns a snapshot: later registrations do not show in it. Refused tags are left out.
    std::vector<kc::Core::AddressedTag> Registered() const
    {
        std::lock_guard guard(m_Lock);
        return m_Registered;
    }
    // The pointers are as registered; this class never frees the objects, and a pointer is of use
    // only while its data object lives.
    std::vector<DataModel::DataAbs*> SpecialTags() const
    {
        std::lock_guard guard(m_Lock);
        return m_SpecialData;
    }
    int FinishedCount() const
    {
        std::lock_guard guard(m_Lock);
        return m_Finished;
    }
    std::vector<std::string> Commands() const
    {
        std::lock_guard guard(m_Lock);
        return m_Commands;
    }
    // The callback of the last SetConnectionStateCallback, empty before.
    kc::Core::Completion ConnectionCallback() const
    {
        std::lock_guard guard(m_Lock);
        return m_ConnectionCallback;
    }

    // Accept picks the Visit overload by the command's type, and its result becomes the result
    // here. The executor base is private, so outside code reaches the overloads only this way.
    bool Execute(const kc::Core::Command::Abs& command) override { return command.Accept(*this); }
    bool PriorityReadSync(const kc::Core::DataList&) override { return true; }
    bool PriorityReadAsync(const kc::Core::DataList&, kc::Core::Completion completion) override
    {
        // The completion gets true on the caller's thread, before this function returns, and the
        // data list stays as it was. An empty completion is skipped.
        if (completion) {
            completion(true);
        }
        return true;
    }
    bool PriorityWriteSync(const kc::Core::DataList&) override { return true; }
    bool PriorityWriteAsync(const kc::Core::DataList&, kc::Core::Completion completion) override
    {
        if (completion) {
            completion(true);
        }
        return true;
    }
    int Init(kc::Core::ConnectionProperties&) override { return 0; }
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>&) override {}
    bool RegisterTag(const kc::Core::Tag::Special::Base& tag) override
    {
        std::lock_guard guard(m_Lock);
        // Recorded even when acceptSpecial is false, unlike a refused addressed tag, so a test can
        // see what was offered.
        m_SpecialData.push_back(tag.GetData());
        return acceptSpecial;
    }
    bool RegisterTag(const kc::Core::AddressedTag& tag) override
    {
        std::lock_guard guard(m_Lock);
        // The filter runs with the lock held; the lock is recursive, so the filter may call the
        // accessors from the same thread.
        if (accept && !accept(tag)) {
            return false;
        }
        m_Registered.push_back(tag);
        return true;
    }
    void RegistrationFinished() override
    {
        std::lock_guard guard(m_Lock);
        ++m_Finished;
    }
    // Subscriptions are accepted without a trace and the completion is never called, so a caller
    // must not wait for it.
    bool Subscribe(const kc::Core::DataList&, const kc::Core::DataList&,
                   kc::Core::Completion) override
    {
        return true;
    }
    bool Subscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribe(const kc::Core::DataList&, kc::Core::Completion) override { return true; }
    bool UnSubscribeAll() override { return true; }
    bool isCommunicationEnabled() override
    {
        std::lock_guard guard(m_Lock);
        return enabled;
    }

private:
    // Takes the lock again although some callers already hold it, which works only with a
    // recursive mutex. The constant true makes every recorded command succeed.
    bool Record(const char* what)
    {
        std::lock_guard guard(m_Lock);
        m_Commands.emplace_back(what);
        return true;
    }
    bool Visit(const kc::Core::Command::DisableCommunication&) override
    {
        std::lock_guard guard(m_Lock);
        // State and log change under one lock, so the accessors cannot show another thread the new
        // state without its entry.
        enabled = false;
        return Record("disable");
    }
    bool Visit(const kc::Core::Command::EnableCommunication&) override
    {
        std::lock_guard guard(m_Lock);
        enabled = true;
        return Record("enable");
    }
    bool Visit(const kc::Core::Command::IsCommunicationEnabled& command) override
    {
        std::lock_guard guard(m_Lock);
        // The answer travels back in the command; the return value says only that the command ran.
        command.result = enabled;
        return Record("is enabled");
    }
    bool Visit(const kc::Core::Command::DisableErrorReporting&) override
    {
        return Record("errors off");
    }
    bool Visit(const kc::Core::Command::EnableErrorReporting&) override
    {
        return Record("errors on");
    }
    // Commands that share the word "other" show in number and position, but not in kind.
    bool Visit(const kc::Core::Command::ResetValueCounters&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::OpenLogFile&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::CloseLogFile&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::SetLogLevel&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::ReadAllRegisteredTags&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::EnableErrorLogInFileLogger&) override
    {
        return Record("other");
    }
    bool Visit(const kc::Core::Command::SuspendCommunication&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::ResumeCommunication&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::SetBreakTime&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::RestoreBreakTime&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::TurnOffImplicitWrites&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::TurnOnImplicitWrites&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::RemoveImplicitWrites&) override { return Record("other"); }
    bool Visit(const kc::Core::Command::ChangeImplicitWriteFwdState&) override
    {
        return Record("other");
    }
    bool Visit(const kc::Core::Command::SetConnectionStateCallback& command) override
    {
        std::lock_guard guard(m_Lock);
        // Only kept, never called here: a test fetches it through ConnectionCallback and can call
        // it to play a connection change. A later command replaces it.
        m_ConnectionCallback = command.completion;
        return Record("connection callback");
    }
    bool Visit(const kc::Core::Command::GetCommunicationName& command) override
    {
        std::lock_guard guard(m_Lock);
        command.name = name;
        return Record("name");
    }
    bool Visit(const kc::Core::Command::SetTagHistoryRefreshTime&) override
    {
        return Record("other");
    }
    bool Visit(const kc::Core::Command::GetIOMode&) override { return Record("other"); }
    // Cannot tell: the GUI thread's reads wait their bound as for any PLC.
    bool Visit(const kc::Core::Command::HasAnswered&) override { return false; }

    // Recursive because some Visit overloads hold it while calling Record, and mutable because the
    // const accessors lock it.
    mutable std::recursive_mutex m_Lock;
    std::vector<kc::Core::AddressedTag> m_Registered;
    std::vector<DataModel::DataAbs*> m_SpecialData;
    std::vector<std::string> m_Commands;
    kc::Core::Completion m_ConnectionCallback;
    int m_Finished = 0;
};

// Numeric addresses become {"Area": area name, "Word": fourth word, "Bit": bit}; symbolic ones
// {"Name": tag name, "Index": array index}. A fourth word of 0xDEAD throws, one of 0xBEEF gives
// no address.
class AddressingCreator final : public KCJ::CreatorAbs
{
public:
    bool numeric = true;

    // Ignores the parameters: every call gives a fresh bag with the same library path.
    std::shared_ptr<KCJ::ConnectionProperties>
    CreateConnectionProperties(const KCJ::ConfigFile::CommParameters&) override
    {
        auto bag = std::make_shared<KCJ::ConnectionProperties>();
        bag->Set("LibraryPath", "Recording.dll");
        return bag;
    }
    std::shared_ptr<KCJ::TagAddressProperties>
    CreateSymbolicTagAddress(const KCJ::GfxPlcAddressSymbolic& address) const override
    {
        auto bag = std::make_shared<KCJ::TagAddressProperties>();
        // Tag "Motor" with index 2 gives {"Name": "Motor", "Index": 2}.
        bag->Set("Name", std::string(address.TagName()));
        bag->Set("Index", address.ArrayIndex().Get());
        return bag;
    }
    std::shared_ptr<KCJ::TagAddressProperties>
    CreateNumericTagAddress(const KCJ::NumericTagAddress& address) const override
    {
        // The two special words let a test provoke both ways to fail: an exception, or a null
        // pointer without one. A fourth word of 0x0010 passes both checks and is stored as 16.
        if (address.Word4 == 0xDEAD) {
            throw std::runtime_error("impossible address");
        }
        if (address.Word4 == 0xBEEF) {
            return nullptr;
        }
        auto bag = std::make_shared<KCJ::TagAddressProperties>();
        bag->Set("Area", address.AreaName);
        bag->Set("Word", address.Word4);
        bag->Set("Bit", address.Bit);
        return bag;
    }
    // The flag changes only this answer; both address functions work whatever it says.
    bool IsNumericAddressing() const override { return numeric; }
    std::uint8_t SetSerialInterfaceOverride(std::uint8_t) override { return 0; }
    void SetBuildCount(std::uint32_t) override {}
    void SetStoragePath(const char*) override {}
};

} // namespace Halyard::Test
