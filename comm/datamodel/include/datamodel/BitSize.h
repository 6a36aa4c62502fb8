// The size of a value's image in a PLC buffer, counted in bits.
#pragma once

#include <cstdint>

namespace DataModel {

// Signed 32 bits with plain arithmetic: callers add and subtract offsets without range checks.
using BitSize = std::int32_t;

} // namespace DataModel
