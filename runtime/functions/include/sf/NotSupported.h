// What a web-server process registers for a function that acts on the panel itself: a message
// that names the function, and nothing else.
#pragma once

#include <sf/SpecialFunctions.h>

#include <string>

namespace SF {

// Posts "Function '<name>' is not supported by remote access" and succeeds.
struct NotSupported
{
    std::string name;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
