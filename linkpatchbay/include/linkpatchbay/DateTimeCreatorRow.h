// What a communication type's driver offers for the PLC date/time special tags.
#pragma once

#include <cstdint>

namespace KCJ {

struct DateTimeCreatorRow
{
    uint32_t TypeId = 0;
    uint8_t NativeDateTime = 0; // 1 when the driver has a native date/time value
    int32_t WordCount = 0;      // PLC words of that value, 0 = any
};

} // namespace KCJ
