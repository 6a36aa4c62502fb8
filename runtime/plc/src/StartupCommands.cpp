/*
 * Brings the communications of a project into their first state, enabled or disabled, and can turn
 * one off when its connection fails. Run goes through the table once: for each index it may
 * install a connection callback, then works out the state, writes it to an internal tag value and
 * sends the matching command. A start-up delay holds back error reporting, not the command itself.
 * Later the callback acts through a TurnOffHandler, which updates the same internal value before
 * it sends its command.
 */
#include <plc/CommBuilder.h>
#include <plc/CommunicationTable.h>
#include <plc/CommunicationsCreator.h>
#include <plc/StartupCommands.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <tags/InternalValues.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <linkpatchbay/Exception.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>
#include <services/TimedFunctionExecuter.h>

#include <core/command/Commands.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <exception>
#include <limits>

namespace Plc {

namespace {

// The set-up library's rule for numbers of Comm.ini: decimal digits with an optional sign. A
// minus is refused here: wrapped modulo 2^32 it would pause error reporting for decades.
std::uint32_t ToSeconds(const std::string& text)
{
    const bool negative = !text.empty() && text.front() == '-';
    // The whole text must be a number: "15" and "+15" give 15, while "15s", " 15" and "4294967296"
    // throw. The handler is empty so that these and a refused minus end in the same BadConversion.
    try {
        if (!negative) {
            return boost::lexical_cast<std::uint32_t>(text);
        }
    } catch (const boost::bad_lexical_cast&) {
    }
    throw KCJ::BadConversion("Conversion of '" + text + "' to numeric type failed");
}

} // namespace

// Copies of the handler share one constant State, so the callback and the posted notice can both
// hold it. Its proxy is weak because the callback is handed to that same communication and must
// not keep it alive.
TurnOffHandler::TurnOffHandler(kc::CommunicationProxyWeak proxy, const std::string& name,
                               Tag::Value* enabled)
    : m_State(std::make_shared<const State>(
          State{std::move(proxy),
                "Communication '" + name +
                    "' will be turned off because the connection could not be established. No "
                    "errors will be reported until a connection could be established",
                enabled}))
{}

void TurnOffHandler::Enable() const
{
    if (m_State->enabled != nullptr) {
        m_State->enabled->Set(true);
    }
    if (const kc::CommunicationProxy proxy = m_State->proxy.Lock()) {
        proxy.Execute(kc::Core::Command::EnableCommunication{});
    }
}

void TurnOffHandler::Disable() const
{
    if (m_State->enabled != nullptr) {
        m_State->enabled->Set(false);
    }
    if (const kc::CommunicationProxy proxy = m_State->proxy.Lock()) {
        proxy.Execute(kc::Core::Command::DisableCommunication{});
    }
}

void TurnOffHandler::OnConnectionResult(bool established) const
{
    if (established) {
        Enable();
        return;
    }
    // Only the first failure of an outage passes this check: it disables the communication, so a
    // further failure finds it disabled and posts no second notice. A later success goes through
    // Enable, which arms the check again.
    kc::Core::Command::IsCommunicationEnabled isEnabled;
    if (const kc::CommunicationProxy proxy = m_State->proxy.Lock()) {
        proxy.Execute(isEnabled);
    }
    if (!isEnabled.result) {
        return;
    }
    Disable();
    std::shared_ptr<const State> state = m_State;
    Tiller::Utility::TaskQueue::Instance().Post(
        [state] { SystemMessage::PostInfo(state->notice); });
}

CommunicationStartup::CommunicationStartup(const CommunicationTable& table,
                                           Tag::ValueManager* values)
    : m_Table(table), m_Values(values != nullptr ? values : Tag::ValueManager::Instance())
{}

void CommunicationStartup::Run()
{
    const ConfigurationAbs* configuration = m_Table.GetRuntime().GetConfiguration();
    const bool turnOff = configuration != nullptr && configuration->GetTurnCommOffOnConnectFail();
    for (std::uint8_t i = 0; i < m_Table.GetNumCommunications(); ++i) {
        if (turnOff) {
            // The callback goes in before the enable command, so that the result of the first
            // connection attempt can reach it.
            InstallTurnOffHandler(i);
        }
        if (UpdateEnabledValue(i)) {
            StartEnabled(i);
        } else {
            StartDisabled(i);
        }
    }
}

Tag::Value* CommunicationStartup::EnabledValue(std::uint8_t i) const
{
    return m_Values->Find(Tag::InternalId::CommunicationActive + i);
}

bool CommunicationStartup::UpdateEnabledValue(std::uint8_t i)
{
    const ConfigurationAbs* configuration = m_Table.GetRuntime().GetConfiguration();
    const std::uint32_t offMask =
        configuration != nullptr ? configuration->GetCommunicationOff() : 0;
    // Bit i of the mask turns communication i off: mask 5 turns off 0 and 2 and leaves 1 on,
    // unless the runtime has all communications off. The test against 32 keeps the shift within
    // the mask's width.
    const bool off = (i < 32 && ((offMask >> i) & 1u) != 0) || m_Table.GetRuntime().IsCommOff();
    if (Tag::Value* enabled = EnabledValue(i)) {
        enabled->Set(!off);
    }
    return !off;
}

std::uint32_t CommunicationStartup::GetStartupDelay(std::uint8_t i)
{
    try {
        const std::string& text = m_Table.GetBuilder().GetParameters(i).StartupDelay;
        return text.empty() ? 0 : ToSeconds(text);
    } catch (const std::exception& error) {
        ReportCommunicationError(i, InvalidDelayText, std::string(error.what()));
    }
    return 0;
}

std::uint32_t CommunicationStartup::DelayMs(std::uint32_t seconds)
{
    // Computed in 64 bits and then capped: 4294967 s gives 4294967000 ms, while 4294968 s no
    // longer fits and becomes 4294967295 ms instead of wrapping to 704 ms.
    const std::uint64_t ms = std::uint64_t{seconds} * 1000u;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

void CommunicationStartup::PauseErrorReporting(const kc::CommunicationProxy& proxy,
                                               std::uint32_t seconds)
{
    if (seconds == 0) {
        return;
    }
    proxy.Execute(kc::Core::Command::DisableErrorReporting{});
    Tiller::Utility::TimedFunctionExecuter::Instance().Start(
        DelayMs(seconds), [proxy] { proxy.Execute(kc::Core::Command::EnableErrorReporting{}); });
}

void CommunicationStartup::Start(std::uint8_t i, bool enabled)
{
    const std::uint32_t seconds = GetStartupDelay(i);
    const kc::CommunicationProxy proxy = m_Table.GetCommunication(i);
    // Reporting must be off before the enable command goes out, or errors of the first connection
    // attempts would be reported despite the delay.
    PauseErrorReporting(proxy, seconds);
    if (enabled) {
        proxy.Execute(kc::Core::Command::EnableCommunication{});
    } else {
        proxy.Execute(kc::Core::Command::DisableCommunication{});
    }
}

void CommunicationStartup::StartEnabled(std::uint8_t i)
{
    Start(i, true);
}

void CommunicationStartup::StartDisabled(std::uint8_t i)
{
    Start(i, false);
}

void CommunicationStartup::InstallTurnOffHandler(std::uint8_t i)
{
    const kc::CommunicationProxy proxy = m_Table.GetCommunication(i);
    kc::Core::Command::GetCommunicationName name;
    proxy.Execute(name);
    const TurnOffHandler handler(kc::CommunicationProxyWeak(proxy), name.name, EnabledValue(i));
    kc::Core::Command::SetConnectionStateCallback callback;
    callback.completion = [handler](bool established) { handler.OnConnectionResult(established); };
    proxy.Execute(callback);
}

} // namespace Plc
