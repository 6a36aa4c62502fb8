// What a web-server process registers for a function that has to act in the daemon (restart,
// reboot, shut down, the clock, the window frame, the PLC communications): the call is sent over
// the link between the processes and the daemon's answer is the result.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <memory>

namespace SF {

// The web-server process's side of the link to the daemon. Execute runs the function there and
// raises the system messages that it raised, in their order; false when the daemon refused it,
// the function failed, the link is gone or no answer came in time.
class RpcClient
{
public:
    virtual ~RpcClient() = default;
    virtual bool Execute(std::uint16_t id, const Param& first, const Param& second,
                         std::uint16_t value, Caller caller) = 0;
};

// One client is shared by every remote entry of a table; without one the call fails.
struct Remote
{
    std::shared_ptr<RpcClient> client;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
