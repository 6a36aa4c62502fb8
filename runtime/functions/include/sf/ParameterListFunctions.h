// The functions on a parameter table of the front screen (parameter 1 is its id and its list's):
// scrolling (3584-3589), sorting (3591-3593) and its help (3590).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

namespace SF {

class FrontScreenAbs;

// 3584 previous, 3585 next, 3586 page up, 3587 page down, 3588 first, 3589 last, each selecting
// the line under the cursor; any other id, or no table: false.
struct ParameterListScroll
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// The sorts change the list that the table shows; without the table nothing is sorted. True.
struct ParameterListSortById
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct ParameterListSortByDescription
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
// The value argument is the descending flag: a button's 0xFFFF toggles, else not 0 descends.
struct ParameterListSortDescend
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 3590: the help of the selected entry's tag, opened in the kit's next command pass. True, also
// without the table.
struct ParameterListHelp
{
    FrontScreenAbs* finder = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
