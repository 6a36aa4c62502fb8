// Conversion of the status bytes of a controller's reply into error codes of the stack.
#pragma once

#include <protocols/export.h>

namespace kc::Protocol::CIP {

// The codes have the top bits 0xC111 and are negative: they are 32-bit codes, kept negative
// when widened to a 64-bit long.

// Low nibble n != 0: 0xC1110012 + n; else high nibble m != 0: 0xC111001A + m; 0: 0xC111002A.
KC_PROTOCOLS_EXPORT long Convert_STS_To_ErrorCode(unsigned char status);

// 0xC111002B + the extended status byte.
KC_PROTOCOLS_EXPORT long Convert_EXT_STS_To_ErrorCode(unsigned char extendedStatus);

} // namespace kc::Protocol::CIP
