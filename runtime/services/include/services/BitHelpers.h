// Bits of a byte buffer (bit 0 is the lowest bit of byte 0) and the plain-RGB colour test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tiller::Utility::Bits {

inline int Test(const std::uint8_t* bytes, std::size_t n)
{
    return (bytes[n / 8] >> (n % 8)) & 1;
}

inline void Set(std::uint8_t* bytes, std::size_t n)
{
    bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] | (1u << (n % 8)));
}

inline void Clear(std::uint8_t* bytes, std::size_t n)
{
    bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] & ~(1u << (n % 8)));
}

inline void Toggle(std::uint8_t* bytes, std::size_t n)
{
    bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] ^ (1u << (n % 8)));
}

} // namespace Tiller::Utility::Bits

namespace Tiller::Utility::Color {

// A colour value with no flag byte above its 24 RGB bits.
constexpr bool IsRgb(std::uint32_t value)
{
    return value < 0x1000000u;
}

} // namespace Tiller::Utility::Color
