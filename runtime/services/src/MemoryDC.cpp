#include "services/MemoryDC.h"

#include <algorithm>

bool MemoryDC::Create(int width, int height, uint16_t referenceBitsPerPixel)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    const uint16_t bits =
        referenceBitsPerPixel == 16 || referenceBitsPerPixel == 32 ? referenceBitsPerPixel : 24;
    const int rows = std::min<long long>(height, MaxPixels / static_cast<uint32_t>(width));
    if (rows <= 0)
        return false;
    m_BitsPerPixel = bits;
    m_Width = width;
    m_Height = rows;
    m_Pixels.assign(size_t{GetStride()} * static_cast<size_t>(rows), 0);
    return true;
}

void MemoryDC::Destroy()
{
    m_Pixels.clear();
    m_Pixels.shrink_to_fit();
    m_BitsPerPixel = 0;
    m_Width = 0;
    m_Height = 0;
}

uint32_t MemoryDC::GetStride() const
{
    return (static_cast<uint32_t>(m_Width) * m_BitsPerPixel + 31) / 32 * 4;
}

std::array<uint32_t, 3> MemoryDC::GetMasks() const
{
    if (m_BitsPerPixel == 16)
        return {0xF800, 0x07E0, 0x001F};
    if (m_BitsPerPixel == 32)
        return {0x000000FF, 0x0000FF00, 0x00FF0000};
    return {0, 0, 0};
}
