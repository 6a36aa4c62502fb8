// Our own BMP reader: every count, offset and row is checked against the file before use.
#include <kit/GUIImageDecoder.h>

#include "ImageLimits.h"

#include <array>
#include <cstdlib>

namespace {

uint16_t LE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t LE32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

constexpr uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// The most pixels an RLE picture may declare whatever its stream paints: 2048 x 2048 (16 MB of
// RGBA), more than a full-HD screen.
constexpr uint64_t SparsePixels = uint64_t{2048} * 2048;

// Extracts the channel under `mask` and scales it to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1u))
            ++shift;
        max = mask >> shift;
    }
    uint8_t Get(uint32_t value, uint8_t absent) const
    {
        if (!mask)
            return absent;
        return static_cast<uint8_t>(uint64_t{(value & mask) >> shift} * 255u / max);
    }
};

// A mask must be one run of set bits, else scaling makes no sense.
bool ContiguousMask(uint32_t mask)
{
    if (mask == 0)
        return true;
    while (!(mask & 1u))
        mask >>= 1;
    return (mask & (mask + 1)) == 0;
}

} // namespace

bool CGUIImageDecoderBMP::CanDecode(const uint8_t* data, size_t size) const
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

ImageDecodeResult CGUIImageDecoderBMP::Decode(const uint8_t* data, size_t size,
                                              CGUIImageData& image, uint64_t maxPixels) const
{
    using R = ImageDecodeResult;
    if (size < 26 || !CanDecode(data, size))
        return R::Damaged;
    const uint32_t pixelOffset = LE32(data + 10);
    const uint32_t headerSize = LE32(data + 14);
    if (headerSize < 12 || uint64_t{14} + headerSize > size)
        return R::Damaged;

    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kRGB, coloursUsed = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) // the old core header: 16-bit sizes, 3-byte palette entries
    {
        width = LE16(data + 18);
        height = static_cast<int16_t>(LE16(data + 20));
        bits = LE16(data + 24);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return R::Damaged;
        width = static_cast<int32_t>(LE32(data + 18));
        height = static_cast<int32_t>(LE32(data + 22));
        bits = LE16(data + 28);
        compression = LE32(data + 30);
        coloursUsed = LE32(data + 46);
    }
    const bool topDown = height < 0;
    const uint64_t w = width < 0 ? 0 : static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(std::llabs(height));
    if (w == 0 || h == 0)
        return R::Damaged;
    if (!KitGfx::ImageSizeAllowed(w, h, maxPixels))
        return R::TooLarge;

    // Channel masks: in the header from version 3 on, else right after a 40-byte header.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t afterHeader = 14 + headerSize;
    const bool fields = compression == kBitFields || compression == kAlphaBitFields;
    if (fields) {
        if (bits != 16 && bits != 32)
            return R::Damaged;
        const size_t count = compression == kAlphaBitFields ? 4 : 3;
        const uint8_t* at = nullptr;
        if (headerSize >= 40 + 4 * count) // version 3 and later headers hold the masks
            at = data + 14 + 40;
        else if (headerSize == 40) {
            if (afterHeader + 4 * count > size)
                return R::Damaged;
            at = data + afterHeader;
            afterHeader += 4 * count;
        } else
            return R::Damaged;
        for (size_t i = 0; i < count; ++i)
            masks[i] = LE32(at + 4 * i);
        if (headerSize >= 56 && compression == kBitFields)
            masks[3] = LE32(data + 14 + 52);
        for (uint32_t mask : masks)
            if (!ContiguousMask(mask))
                return R::Damaged;
    } else if (compression == kRGB) {
        if (bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bits == 24 || bits == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        } else if (bits != 1 && bits != 4 && bits != 8)
            return R::Damaged;
    } else if (compression == kRLE8) {
        if (bits != 8 || topDown)
            return R::Damaged;
    } else if (compression == kRLE4) {
        if (bits != 4 || topDown)
            return R::Damaged;
    } else
        return R::Damaged; // embedded JPEG/PNG and other variants

    std::array<uint32_t, 256> palette{};
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        paletteSize = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        if (afterHeader + uint64_t{paletteSize} * paletteEntry > size)
            return R::Damaged;
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint8_t* e = data + afterHeader + i * paletteEntry;
            palette[i] = 0xFF000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
        }
    }
    if (pixelOffset >= size)
        return R::Damaged;
    const uint8_t* pixels = data + pixelOffset;
    const size_t available = size - pixelOffset;

    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    const auto rowOf = [&](uint64_t fileRow) { return topDown ? fileRow : h - 1 - fileRow; };
    const auto paletteColour = [&](uint32_t index) {
        return index < paletteSize ? palette[index] : 0xFF000000u;
    };

    if (compression == kRLE8 || compression == kRLE4) {
        // Two bytes of the stream paint at most 255 pixels. Deltas, line ends and an early end
        // leave pixels out, so a valid sparse picture can claim far more than its bytes paint;
        // up to SparsePixels that is taken as it stands. Beyond, data that cannot fill the
        // declared size is not this picture (a few bytes must not claim hundreds of megabytes).
        if (w * h > SparsePixels && w * h > uint64_t{available / 2} * 255u)
            return R::Damaged;
        image.pixels.assign(w * h * 4, 0); // pixels the stream skips stay transparent
        uint64_t x = 0, y = 0;             // y counts file rows (bottom-up)
        size_t pos = 0;
        const auto put = [&](uint32_t index) {
            if (x < w && y < h)
                image.SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(rowOf(y)),
                               paletteColour(index));
            ++x;
        };
        while (pos + 1 < available && y < h) {
            const uint8_t count = pixels[pos], value = pixels[pos + 1];
            pos += 2;
            if (count > 0) {
                for (uint32_t i = 0; i < count; ++i)
                    put(compression == kRLE8 ? value : (i & 1u ? value & 0x0Fu : value >> 4));
                continue;
            }
            if (value == 0) // end of line
            {
                x = 0;
                ++y;
            } else if (value == 1) // end of bitmap
                break;
            else if (value == 2) // delta
            {
                if (pos + 1 >= available)
                    return R::Damaged;
                x += pixels[pos];
                y += pixels[pos + 1];
                pos += 2;
            } else // absolute run of `value` pixels, padded to 16 bits
            {
                const size_t bytes = compression == kRLE8 ? value : (value + 1u) / 2u;
                if (pos + bytes > available)
                    return R::Damaged;
                for (uint32_t i = 0; i < value; ++i) {
                    const uint8_t b = pixels[pos + (compression == kRLE8 ? i : i / 2)];
                    put(compression == kRLE8 ? b : (i & 1u ? b & 0x0Fu : b >> 4));
                }
                pos += (bytes + 1) & ~size_t{1};
            }
        }
        return R::Ok;
    }

    const uint64_t stride = ((w * bits + 31) / 32) * 4;
    if (stride * h > available)
        return R::Damaged;
    image.pixels.resize(w * h * 4);

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    // Plain 32-bit files carry no alpha by definition, but many writers put one in the spare
    // byte: use it when any pixel has a non-zero value there.
    bool spareAlpha = false;
    if (bits == 32 && compression == kRGB)
        for (uint64_t r = 0; r < h && !spareAlpha; ++r)
            for (uint64_t c = 0; c < w && !spareAlpha; ++c)
                spareAlpha = pixels[r * stride + c * 4 + 3] != 0;
    const Channel spare(spareAlpha ? 0xFF000000u : 0u);

    for (uint64_t fileRow = 0; fileRow < h; ++fileRow) {
        const uint8_t* row = pixels + fileRow * stride;
        const auto y = static_cast<uint32_t>(rowOf(fileRow));
        for (uint64_t c = 0; c < w; ++c) {
            const auto x = static_cast<uint32_t>(c);
            uint32_t value = 0;
            switch (bits) {
            case 1:
                image.SetPixel(x, y, paletteColour((row[c / 8] >> (7 - c % 8)) & 1u));
                continue;
            case 4:
                image.SetPixel(x, y, paletteColour((row[c / 2] >> (c % 2 ? 0 : 4)) & 0x0Fu));
                continue;
            case 8:
                image.SetPixel(x, y, paletteColour(row[c]));
                continue;
            case 16:
                value = LE16(row + c * 2);
                break;
            case 24:
                value = uint32_t{row[c * 3]} | (uint32_t{row[c * 3 + 1]} << 8) |
                        (uint32_t{row[c * 3 + 2]} << 16);
                break;
            default:
                value = LE32(row + c * 4);
                break;
            }
            const Channel& a = compression == kRGB ? spare : alpha;
            image.SetPixel(x, y,
                           (uint32_t{a.Get(value, 255)} << 24) |
                               (uint32_t{red.Get(value, 0)} << 16) |
                               (uint32_t{green.Get(value, 0)} << 8) | blue.Get(value, 0));
        }
    }
    return R::Ok;
}
