// The bodies that a web-server process has in place of functions that act on the panel itself.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <string>

namespace SF {

// Posts "Function '<name>' is not supported by remote access"; true.
struct NotSupported
{
    std::string name;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 165: posts "Function not supported via remote access"; true.
struct ShowAbout_Remote
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
