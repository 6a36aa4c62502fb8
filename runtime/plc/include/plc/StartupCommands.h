// The start-up commands of the communications: whether each runs at all (the operator's stored
// choice and -commoff), the pause of its error reporting for its start-up delay, and the handler
// that turns a communication off, with a notice, while its connection cannot be established.
#pragma once

#include <manager/CommunicationProxy.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tag {
class Value;
class ValueManager;
} // namespace Tag

namespace Plc {

class CommunicationTable;

// Kept by the driver inside its connection callback; copies share one state.
class TurnOffHandler
{
public:
    // enabled: the communication's enabled value (may be null: nothing to set then).
    TurnOffHandler(kc::CommunicationProxyWeak proxy, const std::string& name, Tag::Value* enabled);

    // Established: enabled again. Not established while enabled: turned off, and the notice goes
    // to the operator once, from the GUI thread. A communication already off, or gone, is left
    // alone. Runs on the driver's thread.
    void OnConnectionResult(bool established) const;
    void Enable() const;
    void Disable() const;

    const std::string& GetNotice() const { return m_State->notice; }

private:
    struct State
    {
        kc::CommunicationProxyWeak proxy;
        std::string notice;
        Tag::Value* enabled;
    };
    std::shared_ptr<const State> m_State;
};

class CommunicationStartup
{
public:
    static constexpr const char* InvalidDelayText = "StartupErrorDisableTime is invalid";

    // values: where the enabled values live; null for the process-wide pool.
    explicit CommunicationStartup(const CommunicationTable& table,
                                  Tag::ValueManager* values = nullptr);

    // Every communication in index order, once per load, before the start-up read.
    void Run();

    // Sets the enabled value of communication i; true when the communication is to run.
    bool UpdateEnabledValue(std::uint8_t i);
    // Seconds of "StartupDelay"; 0 when empty, and, after its report, when not a number.
    std::uint32_t GetStartupDelay(std::uint8_t i);
    // Error reporting off now and on again seconds later (nothing for 0).
    void PauseErrorReporting(const kc::CommunicationProxy& proxy, std::uint32_t seconds);
    void StartEnabled(std::uint8_t i);
    void StartDisabled(std::uint8_t i);
    void InstallTurnOffHandler(std::uint8_t i);

    // The milliseconds of a delay, capped at what the timer can hold.
    static std::uint32_t DelayMs(std::uint32_t seconds);

private:
    Tag::Value* EnabledValue(std::uint8_t i) const;
    void Start(std::uint8_t i, bool enabled);

    const CommunicationTable& m_Table;
    Tag::ValueManager* m_Values;
};

} // namespace Plc
