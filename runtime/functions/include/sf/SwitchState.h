// How the switching functions read their value argument: a button's 0xFFFF toggles the state.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

namespace SF {

// Any other value than 0xFFFF switches on when it is not 0.
inline bool SwitchState(bool current, std::uint16_t value)
{
    return value == SpecialFunctions::ScreenValue ? !current : value != 0;
}

// The stricter form of the communication switches: only 1 means on.
inline bool SwitchStateOnlyOne(bool current, std::uint16_t value)
{
    return value == SpecialFunctions::ScreenValue ? !current : value == 1;
}

} // namespace SF
