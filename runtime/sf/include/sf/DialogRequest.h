// The one confirmation that can be pending in a process: the function that asked the operator,
// its parameters and the operator's answer.
#pragma once

#include <sf/Param.h>

#include <cstdint>

namespace SF::detail {

struct DialogRequest
{
    enum Answer : std::uint32_t
    {
        None = 0,
        Confirmed = 1,
        Cancelled = 2,
    };

    Param first;
    Param second;
    std::uint32_t answer = None;
    // -1: nothing stored.
    std::int32_t function = -1;

    void Forget() { *this = DialogRequest{}; }
};

} // namespace SF::detail
