// The one confirmation that can be pending in a process: the function that asked the operator,
// its parameters and the operator's answer.
#pragma once

#include <sf/Param.h>

#include <cstdint>
#include <functional>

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

namespace SF {

// Confirm-then-run for a caller outside the special functions (a recipe control's name input):
// true means stop now (the dialog was opened, or the operator cancelled), false do the work.
// The keyboard and dialog functions implement it over the pending request.
using DialogConfirmation = std::function<bool(std::uint16_t dialog, std::uint16_t function,
                                              const Param& first, const Param& second)>;

} // namespace SF
