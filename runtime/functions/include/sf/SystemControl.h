// The functions that end the runtime: restart with an optional custom command (98), end for a
// reboot (99) and shut down (100), each logged first; and the fault beep (180).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

namespace SF {

// 98: parameter 2 text is the custom command that runs from the project's "custom/" folder once
// this instance has ended; the restart's result.
struct RestartHalyard
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct Reboot
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct ShutDown
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct BeepFault
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
