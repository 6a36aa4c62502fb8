// A tag's PLC address in numeric form, as the runtime builds it from the project's tag.
#pragma once

#include <cstdint>
#include <string>

namespace KCJ {

struct NumericTagAddress
{
    uint16_t Word1 = 0; // not read by the creators
    uint16_t Word2 = 0;
    uint16_t Word3 = 0;
    uint16_t Word4 = 0;
    uint8_t Bit = 0;
    std::string AreaName;    // one letter for the types that check it
    std::string AddressText; // not read by the creators
};

} // namespace KCJ
