// Block checks that serial and Ethernet frames carry at their end.
#pragma once

#include <protocols/export.h>

namespace kc::Protocol::Checksum {

// Each function takes the half-open range [begin, end); an empty range is allowed. The ones with
// reference arguments both compute and verify: the references receive the computed check, and
// the result says whether it equals what they held on entry.

// XOR of all bytes (0 for an empty range).
KC_PROTOCOLS_EXPORT bool Xor(const unsigned char* begin, const unsigned char* end,
                             unsigned char& check);

// Sum of all bytes modulo 256.
KC_PROTOCOLS_EXPORT bool Add(const unsigned char* begin, const unsigned char* end,
                             unsigned char& check);

// LRC of Modbus ASCII frames: the two's complement of the 8-bit sum of all bytes.
KC_PROTOCOLS_EXPORT unsigned char Lrc(const unsigned char* begin, const unsigned char* end);

// CRC-16 of Modbus RTU frames (reflected polynomial 0xA001, no final XOR), continued from the
// register value startHigh * 256 + startLow. RTU sends the low-order byte first.
KC_PROTOCOLS_EXPORT bool Crc16(const unsigned char* begin, const unsigned char* end,
                               unsigned char& high, unsigned char& low, unsigned char startHigh,
                               unsigned char startLow);

} // namespace kc::Protocol::Checksum
