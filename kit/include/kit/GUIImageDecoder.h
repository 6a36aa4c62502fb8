// One image file format: recognises its files by their first bytes and decodes them to RGBA.
#pragma once

#include <kitgfx/export.h>

#include <kit/GUIImageData.h>

#include <cstddef>
#include <cstdint>

enum class ImageDecodeResult
{
    Ok,
    Damaged,     // not a readable file of the format (short, corrupt, unsupported variant)
    TooLarge,    // width x height beyond the loader's limit: nothing allocated
    Unsupported, // no decoder knows the file
};

class KIT_GFX_EXPORT CGUIImageDecoder
{
public:
    virtual ~CGUIImageDecoder() = default;
    virtual const char* GetName() const = 0;
    virtual bool CanDecode(const uint8_t* data, size_t size) const = 0;
    // Decodes the whole file. `maxPixels` bounds width x height (computed in 64 bits) before
    // any pixel memory is taken; the sides are also bounded by 65535.
    virtual ImageDecodeResult Decode(const uint8_t* data, size_t size, CGUIImageData& image,
                                     uint64_t maxPixels) const = 0;
};

// BMP: 1, 4, 8 (palette, also RLE4/RLE8), 16 (555 or bit fields), 24 and 32 bits per pixel,
// bottom-up and top-down.
class KIT_GFX_EXPORT CGUIImageDecoderBMP : public CGUIImageDecoder
{
public:
    const char* GetName() const override { return "BMP"; }
    bool CanDecode(const uint8_t* data, size_t size) const override;
    ImageDecodeResult Decode(const uint8_t* data, size_t size, CGUIImageData& image,
                             uint64_t maxPixels) const override;
};

class KIT_GFX_EXPORT CGUIImageDecoderPNG : public CGUIImageDecoder
{
public:
    const char* GetName() const override { return "PNG"; }
    bool CanDecode(const uint8_t* data, size_t size) const override;
    ImageDecodeResult Decode(const uint8_t* data, size_t size, CGUIImageData& image,
                             uint64_t maxPixels) const override;
};

class KIT_GFX_EXPORT CGUIImageDecoderJPG : public CGUIImageDecoder
{
public:
    const char* GetName() const override { return "JPG"; }
    bool CanDecode(const uint8_t* data, size_t size) const override;
    ImageDecodeResult Decode(const uint8_t* data, size_t size, CGUIImageData& image,
                             uint64_t maxPixels) const override;
};
