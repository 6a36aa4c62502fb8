#include <sf/CommunicationFunctions.h>
#include <sf/SwitchState.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <tags/InternalValues.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <services/SystemMessages.h>
#include <services/TaskQueue.h>

#include <core/command/Commands.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace SF {

namespace {

constexpr std::uint8_t CommunicationSlots = 8;

ConfigurationAbs* ConfigurationOf(const Runtime* runtime)
{
    return runtime != nullptr ? runtime->GetConfiguration() : nullptr;
}

std::uint32_t WithBit(std::uint32_t mask, std::uint8_t bit, bool set)
{
    return set ? mask | (1u << bit) : mask & ~(1u << bit);
}

// The tag switched to the new state; the state read back from it.
bool SwitchTag(Tag::Value& tag, std::uint16_t value)
{
    tag.Set(SwitchStateOnlyOne(tag.AsBool(), value));
    return tag.AsBool();
}

// The command's result, or nothing when the communication threw std::logic_error: an emulated
// communication refuses some command kinds that way, and throws when it cannot find its own
// index. The text is posted, so that neither ends the process.
std::optional<bool> Run(std::uint8_t n, const kc::Core::Command::Abs& command)
{
    try {
        return Tag::PlcAccess::Instance().Execute(n, command);
    } catch (const std::logic_error& error) {
        SystemMessage::PostError(error.what());
        return std::nullopt;
    }
}

// Switches the communication and waits for its scheduler to have done it. A communication that
// hands back no result cannot be waited for and counts as done.
template <typename Command> bool SwitchAndWait(std::uint8_t n, std::uint32_t waitMs)
{
    Command command;
    if (!Run(n, command).value_or(false)) {
        return false;
    }
    if (!command.result) {
        return true;
    }
    bool switched = false;
    return command.result->GetFor(waitMs, switched);
}

} // namespace

bool SetCommunicationOff::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t value,
                                     Caller, SpecialFunctions::Completion&) const
{
    Tag::Value* tag =
        Tag::ValueManager::Instance()->Find(Tag::InternalId::CommunicationActive + communication);
    if (tag == nullptr) {
        return false;
    }
    const bool before = tag->AsBool();
    const bool on = SwitchTag(*tag, value);
    const bool done =
        on ? SwitchAndWait<kc::Core::Command::EnableCommunication>(communication, waitMs)
           : SwitchAndWait<kc::Core::Command::DisableCommunication>(communication, waitMs);
    if (!done) {
        // The tag shows the communication's state; a switch that did not happen leaves it.
        tag->Set(before);
        SystemMessage::PostError("Communication " + std::to_string(communication) +
                                 " could not be switched " + (on ? "on" : "off"));
        return false;
    }
    HalyardLogServer* log = HalyardLogServer::Instance();
    if (mode == 1) {
        if (ConfigurationAbs* configuration = ConfigurationOf(runtime)) {
            configuration->SetCommunicationOff(
                WithBit(configuration->GetCommunicationOff(), communication, !on));
        }
        if (log != nullptr) {
            log->LogPersistentOnOff(communication, on);
        }
    } else if (log != nullptr) {
        log->LogCommunicationOnOff(communication, on);
    }
    return true;
}

bool SetCommunicationQuiet::operator()(std::uint16_t, const Param&, const Param&,
                                       std::uint16_t value, Caller,
                                       SpecialFunctions::Completion&) const
{
    Tag::Value* tag =
        Tag::ValueManager::Instance()->Find(Tag::InternalId::CommunicationQuiet + communication);
    if (tag == nullptr) {
        return false;
    }
    const bool quiet = SwitchTag(*tag, value);
    const std::optional<bool> ran =
        quiet ? Run(communication, kc::Core::Command::DisableErrorReporting{})
              : Run(communication, kc::Core::Command::EnableErrorReporting{});
    if (!ran) {
        return false;
    }
    if (ConfigurationAbs* configuration = ConfigurationOf(runtime)) {
        configuration->SetCommunicationQuiet(
            WithBit(configuration->GetCommunicationQuiet(), communication, !quiet));
    }
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogQuietOnOff(communication, quiet);
    }
    return true;
}

bool ResetCounter::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    return Run(communication, kc::Core::Command::ResetValueCounters{}).has_value();
}

bool StartSync::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                           SpecialFunctions::Completion& completion) const
{
    const std::uint8_t n = static_cast<std::uint8_t>(first.number & 0xFFu);
    // Taken over here so that it runs exactly once: on the GUI thread after the synchronisation,
    // or at once when the start fails; a PLC handshake waits for it.
    struct Done
    {
        SpecialFunctions::Completion completion;
        std::atomic<bool> called{false};
    };
    auto done = std::make_shared<Done>();
    done->completion.swap(completion);
    const auto finish = [done] {
        if (!done->called.exchange(true) && done->completion) {
            done->completion();
        }
    };
    if (n >= CommunicationSlots) {
        finish();
        return false;
    }
    kc::Core::Command::ReadAllRegisteredTags command;
    command.completion = [finish](bool) { Tiller::Utility::TaskQueue::Instance().Post(finish); };
    const bool started = Run(n, command).value_or(false);
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogStartSync(n);
    }
    if (!started) {
        finish();
    }
    return started;
}

} // namespace SF
