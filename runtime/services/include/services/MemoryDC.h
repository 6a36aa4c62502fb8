// Off-screen drawing memory in place of a memory device context with a DIB section, and the
// default appearance record of the message box and list controls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class MemoryDC
{
public:
    // At most this many pixels (512 x 512): a taller request is cut to fit.
    static constexpr uint32_t MaxPixels = 262144;

    MemoryDC() = default;
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // The depth is the reference's: 16 (masks F800/07E0/001F), 24, or 32 (red in the lowest
    // byte); any other depth gives 24. Rows are padded to 4 bytes. False for an empty size.
    bool Create(int width, int height, uint16_t referenceBitsPerPixel);
    void Destroy();
    void Clear() { Destroy(); }

    uint8_t* GetPixels() { return m_Pixels.empty() ? nullptr : m_Pixels.data(); }
    uint16_t GetBitsPerPixel() const { return m_BitsPerPixel; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    uint32_t GetStride() const;
    // Red, green and blue masks; zeros for 24 bits per pixel.
    std::array<uint32_t, 3> GetMasks() const;

private:
    std::vector<uint8_t> m_Pixels;
    uint16_t m_BitsPerPixel = 0;
    int m_Height = 0;
    int m_Width = 0;
};

// Nine colours (alpha, red, green, blue) and six numbers in that order.
struct AppearanceDefaults
{
    std::array<uint32_t, 15> values{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                    0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF00FF00, 2,
                                    1,          1,          1,          3,          3};
};
