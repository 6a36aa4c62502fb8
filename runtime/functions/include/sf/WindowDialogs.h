// The functions that open the runtime window's dialogs: the About box and the serial-port
// mapping.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <functional>

namespace SF {

// 165: opens the About box; true.
struct ShowAbout_Local
{
    std::function<void()> open;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 2820: opens the serial-port dialog, one choice per communication 0 to 7; true.
struct ShowSerialMapping
{
    std::function<void()> open;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
