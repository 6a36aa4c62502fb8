// The functions that move in list boxes (5632-5639) and page sub-screen containers (4608-4612),
// found by parameter 1's number.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

namespace SF {

class FrontScreenAbs;

// 5632 first, 5633 last, 5634 previous, 5635 next, 5636 page up, 5637 page down, 5638 the index
// of parameter 2's low 16 bits, 5639 the index in the tag whose id is parameter 2 (no tag:
// false). No front screen: false; no list box: message and false.
struct ListBoxScroll
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// The container's own result; no container: false.
struct NextSubScreen
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct PrevSubScreen
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
// The position is parameter 2's low 16 bits.
struct GotoSubScreen
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct FirstSubScreen
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct LastSubScreen
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
