// A decoded image: 8-bit RGBA pixels, rows top to bottom, straight (not premultiplied) alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CGUIImageData
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes: R, G, B, A

    bool IsEmpty() const { return width == 0 || height == 0; }
    // Colour word 0xAARRGGBB of one pixel (no range check).
    uint32_t GetPixel(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    void SetPixel(uint32_t x, uint32_t y, uint32_t argb)
    {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(argb >> 16);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb);
        p[3] = static_cast<uint8_t>(argb >> 24);
    }
};
