// Text-to-number conversions of Comm.ini values; failures are BadConversion.
#pragma once

#include <cstdint>
#include <string>

namespace KCJ::detail {

// Sign and decimal digits only, grouped as the global locale allows; "-n" wraps modulo 2^32.
uint32_t ToUnsigned(const std::string& text);
uint8_t ToUInt8(const std::string& text);

} // namespace KCJ::detail
