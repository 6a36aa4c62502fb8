// The registry as the event log reaches it: the user logger starts and stops logging (4096) from
// its writer thread, so the call is checked there and runs on the GUI thread.
#pragma once

#include <sf/SpecialFunctions.h>

#include <eventlog/LogSpecialFunctionsAbs.h>

#include <memory>

namespace SF {

class LogFunctions final : public EventLog::LogSpecialFunctionsAbs
{
public:
    explicit LogFunctions(std::shared_ptr<SpecialFunctions> registry)
        : m_Registry(std::move(registry))
    {}

    bool Execute(std::uint16_t id, int caller, std::int32_t value) override
    {
        return m_Registry && m_Registry->Execute(id, {}, {}, static_cast<Caller>(caller),
                                                 static_cast<std::uint16_t>(value));
    }

private:
    std::shared_ptr<SpecialFunctions> m_Registry;
};

} // namespace SF
