// The fonts and images of the benchmarks' panel screen: fonts 1 (14 px) and 2 (20 px bold), and
// images 3 to 22, 64x64 checkerboards that differ a little so that none is shared.
#pragma once

#include <kit/FntWrap.h>
#include <kit/GfxWrap.h>

#include <cstdint>

namespace Bench {

inline void LoadPanelResources(CFntWrap& font, CGfxWrap& gfx)
{
    font.CreateFont(1, CFntWrap::GetDefaultFontPath(), 14, FNT_NORMAL);
    font.CreateFont(2, CFntWrap::GetDefaultFontPath(), 20, FNT_BOLD);
    gfx.SetNOFImages(32);
    for (ImageResource_t id = 3; id < 23; ++id) {
        CGUIImageData image;
        image.width = image.height = 64;
        image.pixels.resize(64 * 64 * 4);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                image.SetPixel(x, y,
                               ((x / 8 + y / 8) % 2 ? 0xFF2060C0u : 0x80F0F0F0u) +
                                   static_cast<uint32_t>(id));
        gfx.LoadImg(image, id);
    }
}

} // namespace Bench
