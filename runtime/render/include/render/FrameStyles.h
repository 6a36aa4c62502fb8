// The three-dimensional frame styles of the three frame states, from the project's settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Rnd {

// The project's frame settings (widths in pixels, colours 0xAARRGGBB).
struct FrameSettings
{
    uint32_t frameWidth = 0;
    uint32_t bevelWidth = 0;
    uint32_t thirdBevelWidth = 0;
    uint32_t frameColor = 0;
    uint32_t topLeftColor = 0;
    uint32_t bottomRightColor = 0;
    uint32_t secondFrameColor = 0;
    uint32_t secondTopLeftColor = 0;
    uint32_t secondBottomRightColor = 0;
};

struct FrameStyle
{
    float outerWidth = 0;
    float bevelWidth = 0;
    uint32_t outerColor = 0;
    uint32_t topLeftColor = 0;
    uint32_t bottomRightColor = 0;
};

// Index = state: 0 normal, 1 the second colours, 2 no outer ring, the third bevel width and
// state 1's bevel colours exchanged.
std::array<FrameStyle, 3> MakeFrameStyles(const FrameSettings& settings);

// The style a state draws with: 0 and 2 their own, 1 and any other value state 1's.
inline const FrameStyle& FrameStyleOf(const std::array<FrameStyle, 3>& styles, int32_t state)
{
    return state == 0 || state == 2 ? styles[static_cast<size_t>(state)] : styles[1];
}

} // namespace Rnd
