// The bodies that a web-server process has in place of functions that act on the panel itself.
#pragma once

#include <sf/NotSupported.h>
#include <sf/SpecialFunctions.h>

#include <cstdint>

namespace SF {

// 165: posts "Function not supported via remote access"; true.
struct ShowAbout_Remote
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
