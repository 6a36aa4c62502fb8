// Bit-exact copying and shifting of byte buffers, for PLC data packed bit by bit.
#pragma once

#include <core/export.h>

#include <cstdint>
#include <vector>

namespace kc::Core::detail {

// Bit p of a buffer is bit (p mod 8) of byte p / 8, bit 0 the least significant: one bit string
// running little-endian across the bytes. Counts and positions are plain signed 32-bit numbers.
using BitSize = int32_t;
using Bytes = std::vector<unsigned char>;

// Drops the lowest bits of the bit string; the buffer loses the whole bytes that fall out.
KC_CORE_EXPORT void RightShiftBuffer(Bytes& buffer, unsigned int bits);
// Moves the bit string up, filling with zero bits; a partial shift always adds one byte.
KC_CORE_EXPORT void LeftShiftBuffer(Bytes& buffer, unsigned int bits);
// Copies count bits from sourcePosition to destinationPosition, growing the destination with
// zero bytes as needed and leaving its other bits alone. Returns the bits copied: 0 when the
// source position lies beyond the source, fewer than count when the source ends first.
KC_CORE_EXPORT BitSize Copy(BitSize count, const Bytes& source, BitSize sourcePosition,
                            Bytes& destination, BitSize destinationPosition);

} // namespace kc::Core::detail
