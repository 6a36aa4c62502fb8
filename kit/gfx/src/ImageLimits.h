// The size check every decoder runs before it takes pixel memory.
#pragma once

#include <cstdint>

namespace KitGfx {

constexpr uint64_t kMaxImageSide = 65535;

inline bool ImageSizeAllowed(uint64_t width, uint64_t height, uint64_t maxPixels)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= maxPixels;
}

} // namespace KitGfx
